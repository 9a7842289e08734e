#pragma once

#include "DataSet.h"

#include <QStringList>

// The rows of a data set from its first, values joined by "|", NULL shown
// as "-": a whole result compared in one expectation.
inline QStringList DataSetRows(TDataSet& data)
{
    QStringList rows;
    for (data.First(); !data.Eof(); data.Next()) {
        QStringList values;
        for (int i = 0; i < data.FieldCount(); ++i)
            values.append(data.Fields(i)->IsNull() ? QStringLiteral("-") : data.Fields(i)->AsString());
        rows.append(values.join(u'|'));
    }
    return rows;
}
