#include "SQLiteDriver.h"
#include "FilePaths.h"

#include "AliasInfo.h"
#include "Exception.h"
#include "LocalSQL.h"
#include "SQLiteCursor.h"

#include <QFileInfo>

#include <sqlite3.h>

using namespace orvoquery;

namespace {

// A read-only connection to the alias's file; never creates one.
sqlite3* OpenReadOnly(const TAliasInfo& database)
{
    const QString path = database.Path();
    if (PathIsMissing(path))
        throw EDatabaseError(FormatMessage("Database file %s of alias %s does not exist", {path, database.Name}));
    if (const QString problem = ReadProblem(path, TPathKind::File); !problem.isEmpty())
        throw EDatabaseError(FormatMessage("Cannot read database file %s: %s", {path, problem}));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw EDatabaseError(FormatMessage("Cannot open database %s: %s", {path, message}));
    }
    WatchSQLiteConnection(db);
    return db;
}

// The table's name as the database spells it, letter case ignored.
QString StoredTableName(sqlite3* db, const QString& schema, const QString& tableName)
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type IN ('table','view') "
                                          "AND name = ? COLLATE NOCASE")
                               .arg(schema)
                               .toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        RaiseSQLiteError(db);
    const QByteArray name = tableName.toUtf8();
    sqlite3_bind_text(statement, 1, name.constData(), -1, SQLITE_TRANSIENT);
    QString stored;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        stored = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        RaiseSQLiteError(db);
    return stored;
}

} // namespace

namespace {

// The tables and views of Database, each with whether it is a view.
QList<QPair<QString, bool>> ListTables(const TAliasInfo& database, bool systemTables)
{
    sqlite3* db = OpenReadOnly(database);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
    sqlite3_stmt* statement = nullptr;
    const char* sql = systemTables
                          ? "SELECT name, type = 'view' FROM sqlite_master WHERE type IN ('table','view') "
                            "UNION ALL SELECT 'sqlite_master', 0 ORDER BY 1"
                          : "SELECT name, type = 'view' FROM sqlite_master WHERE type IN ('table','view') "
                            "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY 1";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        RaiseSQLiteError(db, FormatMessage("Cannot read database %s", {database.Path()}));
    QList<QPair<QString, bool>> tables;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        tables.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
                       sqlite3_column_int(statement, 1) != 0});
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        RaiseSQLiteError(db, FormatMessage("Cannot read database %s", {database.Path()}));
    return tables;
}

} // namespace

QStringList TSQLiteDriver::TableNames(const TAliasInfo& database, bool, bool systemTables)
{
    QStringList names;
    for (const auto& [name, view] : ListTables(database, systemTables))
        names.append(name);
    return names;
}

QList<TTableEntry> TSQLiteDriver::TableEntries(const TAliasInfo& database, bool, bool systemTables)
{
    QList<TTableEntry> entries;
    for (const auto& [name, view] : ListTables(database, systemTables))
        entries.append({name, QString(), view, true});
    return entries;
}

std::unique_ptr<TCursor> TSQLiteDriver::OpenTable(const TAliasInfo& database, const QString& tableName)
{
    sqlite3* db = OpenReadOnly(database);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
    const QString stored = StoredTableName(db, QStringLiteral("main"), tableName);
    if (stored.isEmpty())
        throw EDatabaseError(FormatMessage("Table %s does not exist in database %s", {tableName, database.Name}));
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = (QStringLiteral("SELECT * FROM main.") + QuoteSQLName(stored)).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        RaiseSQLiteError(db);
    guard.release();
    return std::make_unique<TSQLiteCursor>(db, statement, true);
}

QString TSQLiteDriver::PrepareForSQL(TLocalSQL& engine, const TAliasInfo& database,
                                     const QString& tableName)
{
    const QString schema = engine.AttachDatabase(database.Path());
    const QString stored = StoredTableName(engine.Connection(), schema, tableName);
    if (stored.isEmpty())
        throw EDatabaseError(FormatMessage("Table %s does not exist in database %s", {tableName, database.Name}));
    return schema + u'.' + QuoteSQLName(stored);
}
