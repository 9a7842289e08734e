#pragma once

#include "Driver.h"

// POSTGRESQL: a database on a PostgreSQL server, named by the alias's host,
// port, database and user. The password comes from libpq's own sources
// (the password file, PGPASSFILE, PGPASSWORD), never from the alias. The
// session only reads: every transaction on the server is read-only.
//
// Tables outside the default schemas are named schema.table. Rows are read
// through a server-side cursor, a batch at a time. A statement whose
// tables all come from one such alias runs on the server.
class TPostgresDriver : public TDriver {
public:
    QStringList TableNames(const TAliasInfo& database, bool extensions, bool systemTables) override;
    // Views marked, tables the role may not read marked, and never the
    // server's catalogs (pg_catalog, information_schema), which hold
    // hundreds of relations no query of the user's is about.
    QList<TTableEntry> TableEntries(const TAliasInfo& database, bool extensions, bool systemTables) override;
    std::unique_ptr<TCursor> OpenTable(const TAliasInfo& database, const QString& tableName) override;
    // From a statement that the server plans and answers with no row: no
    // cursor, no transaction left open, no lock kept.
    QList<TFieldDef> TableFieldDefs(const TAliasInfo& database, const QString& tableName) override;
    // From the catalog's constraints and unique indexes; a referenced table
    // is named as TableNames names it.
    TTableKeys TableKeys(const TAliasInfo& database, const QString& tableName) override;
    // Raises: the server's tables are read on the server, never loaded.
    QString PrepareForSQL(TLocalSQL& engine, const TAliasInfo& database,
                          const QString& tableName) override;

    bool RunsSQL() const override { return true; }
    std::unique_ptr<TCursor> ExecuteOnServer(const TAliasInfo& database, const QString& sql) override;
    // Prepares the statement inside a read-only transaction: the server
    // parses and plans it (names, types, grouping) and reads no row.
    void CheckOnServer(const TAliasInfo& database, const QString& sql) override;
    QString StatementOnServer(const TAliasInfo& database, const QString& sql) override;

    // The statement text the server runs for Sql: ':ALIAS:TABLE' of Database
    // becomes the server's quoted table name, X.'Field' and X.[Field] become
    // X."Field", [TABLE] a table of the server; other literals stay.
    // QuoteName quotes a field name as the server does (by default in
    // double quotes, as PostgreSQL and standard SQL do).
    static QString TranslateSQL(const TAliasInfo& database, const QString& sql,
                                const std::function<QString(const QString&)>& serverTable,
                                const std::function<QString(const QString&)>& quoteName = nullptr);
};
