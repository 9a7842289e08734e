#pragma once

#include "Cursor.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

struct sqlite3;
class TDatabaseResolver;

// The engine's local SQL: one embedded, in-memory SQLite connection that
// runs the generated SQL text. Tables come to it through their drivers:
// SQLite databases are attached read-only, desktop table files are loaded
// into tables of the connection once and reused while the file is
// unchanged. Each table reference of a statement (':ALIAS:TABLE', a quoted
// file path, or [TABLE] of the query's database) becomes a view of that
// very name, so the text runs as it stands.
class TLocalSQL {
public:
    TLocalSQL();
    ~TLocalSQL();
    TLocalSQL(const TLocalSQL&) = delete;
    TLocalSQL& operator=(const TLocalSQL&) = delete;

    std::unique_ptr<TCursor> Execute(const TDatabaseResolver& session, const QString& sql,
                                     const QString& databaseName);

    sqlite3* Connection() const { return FDb; }

    // Attaches a SQLite database file read-only, once; returns its schema.
    QString AttachDatabase(const QString& fileName);

    // Loads the rows of Open() into a table of the connection, unless the
    // table was loaded for the same Stamp before; returns the table's SQL
    // name. Key names the source (a file's absolute path).
    using TOpenProc = std::function<std::unique_ptr<TCursor>()>;
    QString LoadTable(const QString& key, const QDateTime& stamp, qint64 size, const TOpenProc& open);

    // Runs SQL that returns no rows; raises the engine's error.
    void Exec(const QString& sql);

private:
    struct TLoaded {
        QString Name;
        QDateTime Stamp;
        qint64 Size = 0;
        QString Key; // the column held as the row key, if any
        QSet<QString> Indexed;
    };

    // Creates table Name and fills it from Cursor; with Keyed the first
    // column is the row key. False when Keyed and the column is no key.
    bool FillTable(const QString& name, const QString& key, const QList<TFieldDef>& defs,
                   TCursor& cursor, bool keyed);
    // Runs Sql on a database server when its tables all come from one
    // server alias (null when they do not); raises when it mixes them with
    // other databases.
    std::unique_ptr<TCursor> ExecuteOnServer(const TDatabaseResolver& session, const QString& sql, const QString& databaseName);
    void PrepareTables(const TDatabaseResolver& session, const QString& sql, const QString& databaseName);
    void EnsureView(const QString& viewName, const QString& source);
    void AddJoinIndexes(const QString& sql);

    sqlite3* FDb = nullptr;
    QHash<QString, QString> FAttached;  // file -> schema
    QHash<QString, TLoaded> FLoaded;    // key -> table
    QHash<QString, QString> FViews;     // view name -> source
    QHash<QString, QString> FAliasTables; // query alias -> loaded key, for the last statement
};

// An SQL name in double quotes, inner quotes doubled.
QString QuoteSQLName(const QString& name);

// Sql with every bracketed name that holds a "]" ([it]]s]) written in double
// quotes, as SQLite can read it; unchanged unless Brackets.
QString QuoteBracketedNames(const QString& sql, bool brackets);

// A quoted literal or bracketed name of SQL text: a table reference
// (':ALIAS:TABLE', a file path, [TABLE]), a field (X.'Field', X.[Field]) or
// a plain value ('US').
struct TSQLReference {
    QString Name;           // the text inside, doubled quotes made single
    QString Alias;          // the identifier right after it, if any
    bool Bracketed = false; // [...] rather than '...'
    bool Qualified = false; // right after a "." : a field of a table alias
    qsizetype Start = 0;    // the opening quote or bracket
    qsizetype End = 0;      // just after the closing one
};

// Every quoted literal ('...', quotes doubled inside) and, when asked,
// every bracketed name ([...]) of Sql, in order. Double-quoted names and
// comments are skipped so that their content is not taken for a literal.
QList<TSQLReference> ScanSQLReferences(const QString& sql, bool brackets);
