#pragma once

// The table a server's value cases are kept in: one column a case, of the
// case's type, and one row of the cases' literals. Its name comes from
// the cases, so a change of them makes a new table rather than meet the
// rows of the old ones.

#include <QCryptographicHash>
#include <QString>
#include <QStringList>

#include <iterator>

struct TValuesTable {
    QString Name;
    QStringList Columns; // "v0 TYPE", ...
    QStringList Literals;
};

template <typename TCase, size_t N>
TValuesTable ValuesTableOf(const TCase (&cases)[N])
{
    TValuesTable table;
    for (size_t i = 0; i < N; ++i) {
        table.Columns.append(QStringLiteral("v%1 %2").arg(i).arg(QLatin1String(cases[i].Type)));
        table.Literals.append(QLatin1String(cases[i].Literal));
    }
    const QByteArray definition = (table.Columns.join(u',') + table.Literals.join(u',')).toUtf8();
    table.Name = QStringLiteral("oq_values_") +
                 QString::fromLatin1(QCryptographicHash::hash(definition, QCryptographicHash::Md5).toHex().left(12));
    return table;
}
