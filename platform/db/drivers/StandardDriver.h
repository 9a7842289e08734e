#pragma once

#include "Driver.h"

// STANDARD: a folder of desktop table files (Paradox, xBase, CSV). A table
// is named by its file name and found by it with or without its extension,
// letter case ignored.
class TStandardDriver : public TDriver {
public:
    QStringList TableNames(const TAliasInfo& database, bool extensions, bool systemTables) override;
    std::unique_ptr<TCursor> OpenTable(const TAliasInfo& database, const QString& tableName) override;
    // A keyed Paradox table's primary key; other table files declare none.
    TTableKeys TableKeys(const TAliasInfo& database, const QString& tableName) override;
    QString PrepareForSQL(TLocalSQL& engine, const TAliasInfo& database,
                          const QString& tableName) override;
    bool IsTableFileName(const QString& fileName) const override;

    // The file of TableName in Database's folder; raises EDatabaseError
    // naming both when there is none.
    static QString TableFilePath(const TAliasInfo& database, const QString& tableName);
};
