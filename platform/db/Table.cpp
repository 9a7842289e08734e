/*
 * Holds a table name, caches that table's field definitions, and opens its rows through the
 * session's OpenTable.
 */
#include "Table.h"

#include "Exception.h"
#include "Session.h"

using namespace orvoquery;

void TTable::SetTableName(const QString& name)
{
    if (name == FTableName)
        return;
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    FTableName = name;
    // Clearing the list and the flag makes the next Structure call read the new table's fields.
    FStructure.clear();
    FStructureRead = false;
}

const QList<TFieldDef>& TTable::Structure()
{
    if (!FStructureRead) {
        if (Active()) {
            // Once read, the list stays until the name changes, even across opening and closing.
            for (int i = 0; i < FieldCount(); ++i)
                FStructure.append(Fields(i)->Def());
        } else {
            FStructure = DBSession()->GetTableFieldDefs(DatabaseName(), FTableName);
        }
        FStructureRead = true;
    }
    return FStructure;
}

QStringList TTable::FieldNames()
{
    // Opens first so FieldCount and Fields describe an open table.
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
