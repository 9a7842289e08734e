#pragma once

#include "DataSet.h"

// One table of a database, read-only: DatabaseName is an alias, a directory
// (ending in "/" or "\"), or empty with a full file path as TableName.
class TTable : public TDataSet {
public:
    QString ClassName() const override { return QStringLiteral("TTable"); }

    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& name);

    // The table's field names in field order; opens the table if needed.
    QStringList FieldNames();
    // The table's fields, read once without opening the table (a server
    // reads no row for them); those of the open table when it is open.
    const QList<TFieldDef>& Structure();

protected:
    std::unique_ptr<TCursor> CreateCursor() override;

private:
    QString FTableName;
    QList<TFieldDef> FStructure;
    bool FStructureRead = false;
};
