#pragma once

#include "Driver.h"

// MSACCESS: an Access database file (.mdb, .accdb) named by the alias's
// path, read through mdbtools, never written. Table names are matched
// letter case ignored, as Access itself does.
class TAccessDriver : public TDriver {
public:
    QStringList TableNames(const TAliasInfo& database, bool extensions, bool systemTables) override;
    std::unique_ptr<TCursor> OpenTable(const TAliasInfo& database, const QString& tableName) override;
    // The primary key and unique indexes from the table's definition, the
    // foreign keys from the relationships the file keeps.
    TTableKeys TableKeys(const TAliasInfo& database, const QString& tableName) override;
    QString PrepareForSQL(TLocalSQL& engine, const TAliasInfo& database,
                          const QString& tableName) override;
};
