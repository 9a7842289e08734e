#pragma once

#include "Driver.h"

// SQLITE: a SQLite database file, always opened read-only.
class TSQLiteDriver : public TDriver {
public:
    QStringList TableNames(const TAliasInfo& database, bool extensions, bool systemTables) override;
    // Views marked.
    QList<TTableEntry> TableEntries(const TAliasInfo& database, bool extensions, bool systemTables) override;
    // The primary key and foreign keys of the table's declaration.
    TTableKeys TableKeys(const TAliasInfo& database, const QString& tableName) override;
    std::unique_ptr<TCursor> OpenTable(const TAliasInfo& database, const QString& tableName) override;
    QString PrepareForSQL(TLocalSQL& engine, const TAliasInfo& database,
                          const QString& tableName) override;
};
