#include "SQLiteDriver.h"
#include "FilePaths.h"

#include "AliasInfo.h"
#include "Exception.h"
#include "LocalSQL.h"
#include "SQLiteCursor.h"

#include <QFileInfo>
#include <QMap>

#include <sqlite3.h>

using namespace orvoquery;

namespace {

// A read-only connection to the alias's file; never creates one.
sqlite3* OpenReadOnly(const TAliasInfo& database)
{
    const QString path = database.Path();
    // Both checks run before sqlite3_open_v2, so a missing or unreadable file raises a message
    // naming the alias instead of SQLite's own. Opening with SQLITE_OPEN_READONLY and no
    // SQLITE_OPEN_CREATE never makes a file.
    if (PathIsMissing(path))
        throw EDatabaseError(FormatMessage("Database file %s of alias %s does not exist", {path, database.Name}));
    if (const QString problem = ReadProblem(path, TPathKind::File); !problem.isEmpty())
        throw EDatabaseError(FormatMessage("Cannot read database file %s: %s", {path, problem}));
    sqlite3* db = nullptr;
    // SQLite may hand back a handle even when opening fails. The message is taken from it before
    // sqlite3_close, because closing frees the text it points to.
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
    // A schema name cannot be bound as a parameter, so it is written into the text; the table name
    // is bound. COLLATE NOCASE lets "orders" find "Orders". Only the first row is read, and an
    // empty result means no such table or view.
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
    // The statement is finalized before any raise, so an error never leaves it open.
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
    // The guard closes the connection on every way out, including a raise from RaiseSQLiteError.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
    sqlite3_stmt* statement = nullptr;
    // sqlite_master does not list itself, so with system tables it is added as a row that is no
    // view. Without them, names starting with "sqlite_" are dropped; the underscore is escaped
    // because it is a LIKE wildcard. The comparison type = 'view' yields 1 or 0.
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

namespace {

// The rows of a pragma that takes a table's name, each as its texts.
QList<QStringList> PragmaRows(sqlite3* db, const char* pragma, const QString& table, int columns)
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = QStringLiteral("SELECT * FROM pragma_%1(?)").arg(QLatin1String(pragma)).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        RaiseSQLiteError(db);
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(statement, 1, name.constData(), -1, SQLITE_TRANSIENT);
    QList<QStringList> rows;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            // A NULL column gives a null QString. Callers rely on this to spot a foreign key's
            // missing "to" column and an index column that is an expression.
            row.append(text ? QString::fromUtf8(text) : QString());
        }
        rows.append(row);
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        RaiseSQLiteError(db);
    return rows;
}

QStringList PrimaryKeyOf(sqlite3* db, const QString& table)
{
    // table_info: cid, name, type, notnull, dflt_value, pk (position in
    // the key from 1, 0 outside it).
    QMap<int, QString> key;
    // The QMap is ordered by position in the key, so values() follows key order. For PRIMARY
    // KEY(b, a), b is at 1 and a at 2, giving {b, a}. A table with no declared key gives an empty
    // list.
    for (const QStringList& row : PragmaRows(db, "table_info", table, 6)) {
        if (const int position = row.at(5).toInt(); position > 0)
            key.insert(position, row.at(1));
    }
    return key.values();
}

} // namespace

TTableKeys TSQLiteDriver::TableKeys(const TAliasInfo& database, const QString& tableName)
{
    sqlite3* db = OpenReadOnly(database);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
    const QString stored = StoredTableName(db, QStringLiteral("main"), tableName);
    if (stored.isEmpty())
        throw EDatabaseError(FormatMessage("Table %s does not exist in database %s", {tableName, database.Name}));
    TTableKeys keys;
    keys.PrimaryKey = PrimaryKeyOf(db, stored);
    // foreign_key_list: id, seq, table, from, to, ...; a key's columns
    // share its id, in seq order; "to" is empty for the other table's
    // primary key.
    QMap<int, TForeignKey> foreign;
    for (const QStringList& row : PragmaRows(db, "foreign_key_list", stored, 5)) {
        // The first row of a key id creates its entry; the later rows of a key with several
        // columns append to it.
        TForeignKey& key = foreign[row.at(0).toInt()];
        key.RefTable = row.at(2);
        key.Fields.append(row.at(3));
        key.RefFields.append(row.at(4));
    }
    for (TForeignKey& key : foreign) {
        // When the reference names no columns, the referenced table's primary key stands in. If
        // that table does not exist, the list is left empty.
        if (key.RefFields.contains(QString())) {
            const QString referenced = StoredTableName(db, QStringLiteral("main"), key.RefTable);
            key.RefFields = referenced.isEmpty() ? QStringList() : PrimaryKeyOf(db, referenced);
        }
        // A key whose two column lists differ in length is dropped. For example, one column that
        // refers to a table with a two-column primary key, or to a missing table, is not added.
        if (key.RefFields.size() == key.Fields.size())
            keys.ForeignKeys.append(key);
    }
    // index_list: seq, name, unique, origin ("pk" for the primary key),
    // partial; index_info: seqno, cid, name (none for an expression).
    for (const QStringList& index : PragmaRows(db, "index_list", stored, 5)) {
        // Only unique, full indexes are kept. Any whose origin is "pk" is skipped, since that is
        // the primary key already taken above.
        if (index.at(2) != QLatin1String("1") || index.at(3) == QLatin1String("pk") || index.at(4) != QLatin1String("0"))
            continue;
        QStringList fields;
        for (const QStringList& column : PragmaRows(db, "index_info", index.at(1), 3))
            fields.append(column.at(2));
        // One expression column makes the whole index no usable key.
        if (!fields.isEmpty() && !fields.contains(QString()))
            keys.UniqueKeys.append(fields);
    }
    return keys;
}

std::unique_ptr<TCursor> TSQLiteDriver::OpenTable(const TAliasInfo& database, const QString& tableName)
{
    sqlite3* db = OpenReadOnly(database);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
    const QString stored = StoredTableName(db, QStringLiteral("main"), tableName);
    if (stored.isEmpty())
        throw EDatabaseError(FormatMessage("Table %s does not exist in database %s", {tableName, database.Name}));
    sqlite3_stmt* statement = nullptr;
    // The table is read through the main schema with its stored spelling quoted.
    const QByteArray sql = (QStringLiteral("SELECT * FROM main.") + QuoteSQLName(stored)).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        RaiseSQLiteError(db);
    // Ownership passes only after prepare succeeds. If prepare fails, the guard still closes the
    // connection.
    guard.release();
    return std::make_unique<TSQLiteCursor>(db, statement, true);
}

QString TSQLiteDriver::PrepareForSQL(TLocalSQL& engine, const TAliasInfo& database,
                                     const QString& tableName)
{
    // The file is attached to the engine's connection, and the table is looked up in the schema it
    // was attached under. This connection belongs to the engine and is not closed here.
    const QString schema = engine.AttachDatabase(database.Path());
    const QString stored = StoredTableName(engine.Connection(), schema, tableName);
    if (stored.isEmpty())
        throw EDatabaseError(FormatMessage("Table %s does not exist in database %s", {tableName, database.Name}));
    return schema + u'.' + QuoteSQLName(stored);
}
