#pragma once

#include "Cursor.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

struct sqlite3;
class TSession;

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

    std::unique_ptr<TCursor> Execute(TSession& session, const QString& sql,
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
    void PrepareTables(TSession& session, const QString& sql, const QString& databaseName);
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
