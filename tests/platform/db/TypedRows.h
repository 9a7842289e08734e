#pragma once

#include "Field.h"
#include "Query.h"
#include "Session.h"

#include <QStringList>

// The rows of Sql run in Session, every value with its Qt type, so that 5
// and 5.0 and "5" differ. Read once (UniDirectional), the engine is told
// the rows are read front to back. A double is compared to 15 digits: a
// SUM adds in the order the plan reads the rows, and two plans may differ
// in the last bits.
inline QStringList TypedRows(TSession& session, const QStringList& sql, bool once = false)
{
    TQuery query;
    query.UniDirectional = once;
    query.SetDBSession(&session);
    query.SQL().Assign(sql);
    query.Open();
    QStringList rows;
    for (; !query.Eof(); query.Next()) {
        QStringList values;
        for (int i = 0; i < query.FieldCount(); ++i) {
            const QVariant value = query.Fields(i)->Value();
            const QString text = value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15)
                                                                      : query.Fields(i)->AsString();
            values.append(QString::fromLatin1(value.typeName()) + u':' + text);
        }
        rows.append(values.join(u'|'));
    }
    return rows;
}
