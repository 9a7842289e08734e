#pragma once

#include "Cursor.h"

#include <QString>
#include <QStringList>

#include <memory>

struct TAliasInfo;
class TLocalSQL;

// How long one statement of an alias may work: its timeout= (seconds) in
// the alias file. A cursor applies it again each time it is asked for rows,
// so it limits each stretch of work the program waits for (opening, or the
// next rows a grid or a file export asks for), not the time a result stays
// open.
struct TStatementLimit {
    qint64 Ms = 0; // 0: none
    QString Message;

    // Limits the current work of the engine (see TLongWork).
    void Apply() const;
    // The tightest of Databases' timeouts.
    static TStatementLimit Of(const QList<TAliasInfo>& databases);
};

// A table as a list for choosing one shows it.
struct TTableEntry {
    QString Name;   // as TableNames gives it (schema.table outside the search path)
    QString Schema; // the schema it is listed under; empty for the database's own
    bool View = false;
    bool Readable = true; // false: the user may not read it
};

// A table's keys as its database declares them. Drivers of databases that
// declare none (table files without an index) give none.
struct TForeignKey {
    QStringList Fields;    // of the table itself, in key order
    QString RefTable;      // the table they refer to, as the database names it
    QStringList RefFields; // its fields, in the same order
};

struct TTableKeys {
    QStringList PrimaryKey; // in key order; empty when there is none
    QList<TForeignKey> ForeignKeys;
    // Other sets of fields whose values the database keeps unique (unique
    // constraints and indexes over plain columns, without a condition).
    QList<QStringList> UniqueKeys;

    // Whether the table declares anything that tells which fields are
    // unique: without it, nothing can be said of a field.
    bool KnowsUniqueness() const { return !PrimaryKey.isEmpty() || !UniqueKeys.isEmpty(); }
    // Whether rows with equal values in Fields (any letter case of their
    // names) are one row: Fields hold the primary key or a unique key.
    bool IsUnique(const QStringList& fields) const;
};

// What the engine needs of each kind of database: its table names, a table
// opened for reading, and a table made available to the local SQL engine.
class TDriver {
public:
    virtual ~TDriver() = default;

    // The tables of Database, in the driver's order.
    virtual QStringList TableNames(const TAliasInfo& database, bool extensions,
                                   bool systemTables) = 0;
    // The tables of Database as a list for choosing one shows them: by
    // default TableNames, all readable tables. A server tells views from
    // tables and which ones the user may read, and leaves out its own
    // catalogs, which are no tables of the user's.
    virtual QList<TTableEntry> TableEntries(const TAliasInfo& database, bool extensions, bool systemTables);
    // The fields of a table, without reading its rows where the database
    // can tell them otherwise (by default the table is opened and closed
    // again). Raises as OpenTable does.
    virtual QList<TFieldDef> TableFieldDefs(const TAliasInfo& database, const QString& tableName);
    // The keys the database declares for the table; by default none.
    // Raises as OpenTable does.
    virtual TTableKeys TableKeys(const TAliasInfo& database, const QString& tableName);
    // Raises EDatabaseError naming the table when there is none.
    virtual std::unique_ptr<TCursor> OpenTable(const TAliasInfo& database,
                                               const QString& tableName) = 0;
    // Makes the table readable by Engine's connection and returns the SQL
    // that names it there ("main"."file:/data/customer.db", "db1"."ORDERS").
    virtual QString PrepareForSQL(TLocalSQL& engine, const TAliasInfo& database,
                                  const QString& tableName) = 0;

    // A database server runs statements itself: the local engine hands it
    // each statement whose tables all come from one of its aliases, and
    // refuses statements that mix them with other databases.
    virtual bool RunsSQL() const { return false; }
    // Runs Sql, written in the engine's dialect (':ALIAS:TABLE', X.'Field'),
    // on the server of Database, translated to the server's quoting.
    virtual std::unique_ptr<TCursor> ExecuteOnServer(const TAliasInfo& database, const QString& sql);
    // Has the server check Sql as ExecuteOnServer would run it, without
    // reading a row; raises the server's error. A driver that cannot ask
    // for a check opens the statement and closes it again.
    virtual void CheckOnServer(const TAliasInfo& database, const QString& sql);
    // The text ExecuteOnServer would send for Sql, in the server's own
    // dialect, ready to be run there by hand.
    virtual QString StatementOnServer(const TAliasInfo& database, const QString& sql);

    // Whether FileName is a table file this driver reads from a folder, so
    // that SQL may name the table by the file's quoted path.
    virtual bool IsTableFileName(const QString& fileName) const;
};

namespace orvoquery {

// The drivers the engine knows, by name. The engine itself comes with none:
// the drivers sit in a layer above it and register themselves
// (RegisterBuiltInDrivers), so the engine never depends on them. A driver
// registered under a known name replaces the earlier one; the registry does
// not own it. Any thread may register and find drivers; a driver serves
// several threads at once.
void RegisterDriver(const QString& name, TDriver* driver);
// The driver of that name (STANDARD, SQLITE, ...); null when there is none.
TDriver* FindDriver(const QString& name);

} // namespace orvoquery
