#include "Table.h"

#include "Exception.h"
#include "Session.h"

void TTable::SetTableName(const QString& name)
{
    if (name == FTableName)
        return;
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    FTableName = name;
}

QStringList TTable::FieldNames()
{
    Open();
    QStringList names;
    for (int i = 0; i < FieldCount(); ++i)
        names.append(Fields(i)->FieldName());
    return names;
}

std::unique_ptr<TCursor> TTable::CreateCursor()
{
    return DBSession()->OpenTable(DatabaseName(), FTableName);
}
