#pragma once

#include "Cursor.h"
#include "FilePaths.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

struct TAliasInfo;
class TDriver;
class TDatabaseResolver;
class TFileTables;
class TKindVerification;
class TTableCopy;
struct TStatementLimit;

// The engine's local SQL: one embedded, in-memory SQLite connection that
// runs the generated SQL text. Tables come to it through their drivers:
// SQLite databases are attached read-only; a large desktop table file is
// read where it lies, through a virtual table, and when a second statement
// reads it, a copy into a database file of its own is made in the
// background; statements read the copy once it is there. Smaller tables
// are copied at once. A copy is reused while the file is unchanged. Each table reference of a statement (':ALIAS:TABLE', a quoted
// file path, or [TABLE] of the query's database) becomes a view of that
// very name, so the text runs as it stands.
class TLocalSQL {
public:
    TLocalSQL();
    ~TLocalSQL();
    TLocalSQL(const TLocalSQL&) = delete;
    TLocalSQL& operator=(const TLocalSQL&) = delete;

    // Over tables the engine loaded, a statement that sorts its rows
    // (ORDER BY, DISTINCT) is sorted by the engine itself where SQLite
    // would sort them too, or where they are read front to back; a grid
    // otherwise gets SQLite's first rows as soon as its plan gives them.
    std::unique_ptr<TCursor> Execute(const TDatabaseResolver& session, const QString& sql,
                                     const QString& databaseName,
                                     TRowReading reading = TRowReading::FirstRowsSoon);
    // Whether Sql could run as Execute would run it: the engine that would
    // run it prepares it (a server checks it itself) and no row is read.
    // Raises the engine's error when it could not.
    void Check(const TDatabaseResolver& session, const QString& sql, const QString& databaseName);
    // The text that Execute hands to the engine that runs Sql: a server's
    // own dialect with its tables' names, or the local engine's text.
    QString StatementAsSent(const TDatabaseResolver& session, const QString& sql, const QString& databaseName);

    sqlite3* Connection() const { return FDb; }

    // Attaches a SQLite database file read-only, once; returns its schema.
    QString AttachDatabase(const QString& fileName);

    // Makes the rows of Open() a table of the connection, unless that was
    // done for the same Stamp before; returns the table's SQL name. Key
    // names the source (a file's absolute path). Open is kept and called
    // again while the table is read where it lies, also on the thread that
    // copies it when its cursors can seek.
    using TOpenProc = std::function<std::unique_ptr<TCursor>()>;
    QString LoadTable(const QString& key, const TFileStamp& stamp, const TOpenProc& open);

    // Waits until the copies being made in the background are finished;
    // the next statement that reads such a table reads its copy. Not for
    // use inside the engine's work (a TLongWork), which the copies wait
    // for.
    void WaitForCopies();
    // Stops the copies being made and the checks of kinds, and removes the
    // copies' folder: for the end of the program.
    void StopCopies();

    // Tables of more rows than this whose cursors can go back are read
    // where they lie by the first statement that reads them.
    qint64 DirectReadRows = 50000;
    // Whether a statement over loaded tables is sorted (ORDER BY, DISTINCT)
    // by the engine itself rather than by SQLite, where it can be.
    bool SortsItself = true;

    // Runs SQL that returns no rows; raises the engine's error.
    void Exec(const QString& sql);

private:
    struct TLoaded {
        QString Name;
        TFileStamp Stamp;
        QString Key; // the column held as the row key, if any
        QSet<QString> Indexed;
        QSet<QString> Wanted; // columns statements looked rows up by, for its copy
        int FileTableId = 0;   // of the virtual table, when read where it lies
        int LastStatement = 0; // the last statement that read the table
        QString Schema = QStringLiteral("main"); // the copy's database, or main
        QString CopyFile;        // the copy's database file, if any
        qint64 Rows = -1;        // as far as known
        bool CopyFailed = false; // a copy could not be made: read where it lies
        // Of kinds taken from the file's first rows, until they are found
        // to hold for all of them.
        std::shared_ptr<TKindVerification> Verification;
    };
    // A table no longer used, dropped as soon as nothing reads it.
    struct TUnused {
        QString Schema;
        QString Name;
        int FileTableId = 0;
        QString CopyFile; // the database of a copy, detached and removed
    };

    // Creates table Name and fills it from Cursor; with Keyed the first
    // column is the row key. False when Keyed and the column is no key.
    bool FillTable(const QString& name, const QString& key, const QList<TFieldDef>& defs,
                   TCursor& cursor, bool keyed);
    // Starts copying a table read where it lies in the background, or
    // switches to its copy once that is finished.
    void CopyFileTable(const QString& key, TLoaded& loaded, const TOpenProc& open);
    void TakeCopy(TLoaded& loaded, TTableCopy& copy);
    // Drops a table no longer used, or keeps it for later when a statement
    // still reads it.
    void DropTable(const TLoaded& loaded);
    void DropUnusedTables();
    static QString QualifiedName(const TLoaded& loaded);
    // Attaches the database Uri (or file name) as Schema with the engine's
    // page cache; What prefixes the error when it cannot be opened.
    void Attach(const QString& uri, const QString& schema, const QString& what = QString());
    // A table name of the connection for a new copy of Key's rows.
    static QString NewTableName(const QString& key);
    // The driver of the database server that runs Sql, with its alias in
    // Runs Sql over the engine's own tables (not a server's).
    std::unique_ptr<TCursor> ExecuteLocally(const TDatabaseResolver& session, const QString& sql,
                                            const QString& databaseName, TRowReading reading,
                                            const TStatementLimit& limit);
    // Waits for the checks of the kinds of the tables the last statement
    // read; the key of one whose kinds do not hold for all its rows, or
    // empty.
    QString KindsHold();
    // The checks of kinds still running, or finished, for the tables the
    // last statement read.
    QList<std::shared_ptr<TKindVerification>> KindChecks() const;
    // Whether the check of Loaded's kinds is finished and found that they
    // do not hold (or could not read the file to its end).
    static bool KindsFailed(TLoaded& loaded);
    // Server, when its tables all come from one server alias (null when they
    // do not); raises when it mixes them with other databases. Limit is
    // the tightest timeout of the databases it reads, applied already.
    TDriver* FindServer(const TDatabaseResolver& session, const QString& sql, const QString& databaseName,
                        TAliasInfo& server, TStatementLimit& limit);
    // Raises when Sql holds a NUL character.
    static void RefuseNul(const QString& sql);
    // Sql prepared on the connection: one statement that only reads.
    sqlite3_stmt* PrepareStatement(const QString& sql, const QString& databaseName);
    void PrepareTables(const TDatabaseResolver& session, const QString& sql, const QString& databaseName);
    void EnsureView(const QString& viewName, const QString& source);
    // Indexes for the links of Sql and those its Plan builds for itself;
    // whether any was made.
    bool AddJoinIndexes(const QString& sql, const QStringList& plan);
    // Sql with the largest loaded table it reads joined first, when SQLite
    // would read a smaller one through first and look the large one up.
    // Rows: the largest table's rows, 0 when the statement reads none of
    // the engine's large tables.
    QString LargestTableFirst(const QString& sql, qint64& rows);
    qint64 CountRows(const QString& table);
    // Whether SQLite's Plan sorts or de-duplicates rows in a temporary
    // B-tree, rather than meeting them in order.
    static bool SQLiteSorts(const QStringList& plan);
    // Whether the last prepared statement reads tables the engine loaded.
    bool ReadsLoadedTables() const;
    // The rows of Sql sorted by the engine itself; null when SQLite must
    // sort them.
    std::unique_ptr<TCursor> SortItself(const QString& sql, const QString& databaseName);

    sqlite3* FDb = nullptr;
    std::unique_ptr<TFileTables> FFileTables;
    int FStatement = 0;                       // counts the statements run
    bool FChecking = false;                   // tables prepared for a check
    QList<TUnused> FUnused;
    std::unique_ptr<QTemporaryDir> FCopyFolder; // the copies' database files
    int FCopyFiles = 0;
    // Copies being made, by key; declared after their folder, so that
    // they stop before it is removed.
    std::map<QString, std::unique_ptr<TTableCopy>> FCopies;
    QHash<QString, QString> FAttached;  // file -> schema
    QHash<QString, TLoaded> FLoaded;    // key -> table
    QHash<QString, QString> FViews;     // view name -> source
    QHash<QString, QString> FAliasTables; // query alias -> loaded key, for the last statement
    QSet<QString> FReadTables;            // the sources the last statement reads
    QSet<QString> FSQLiteSorts; // statements SQLite sorts (rows that tie, a result too large)
};

namespace orvoquery {

// Removes the folders of copies under TempPath that programs which are no
// longer running left behind (killed before they could remove them). The
// engine does it once per program, when its first connection starts.
void RemoveAbandonedCopyFolders(const QString& tempPath);

// An SQL name in double quotes, inner quotes doubled.
QString QuoteSQLName(const QString& name);

// Sql with every bracketed name that holds a "]" ([it]]s]) written in double
// quotes, as SQLite can read it; unchanged unless Brackets.
QString QuoteBracketedNames(const QString& sql, bool brackets);

} // namespace orvoquery

// A quoted literal or bracketed name of SQL text: a table reference
// (':ALIAS:TABLE', a file path, [TABLE]), a field (X.'Field', X.[Field]) or
// a plain value ('US').
struct TSQLReference {
    QString Name;           // the text inside, doubled quotes made single
    QString Alias;          // the identifier right after it, if any
    bool Bracketed = false; // [...] rather than '...'
    bool Qualified = false; // right after a "." : a field of a table alias
    bool Table = false;     // in a FROM position: a table the statement reads
    qsizetype Start = 0;    // the opening quote or bracket
    qsizetype End = 0;      // just after the closing one
};

namespace orvoquery {

// Every quoted literal ('...', quotes doubled inside) and, when asked,
// every bracketed name ([...]) of Sql, in order. Double-quoted names and
// comments are skipped so that their content is not taken for a literal.
// Only those marked Table name tables: right after FROM, after a comma of
// a FROM list, after JOIN, in subqueries too; a value such as
// '/tmp/x.csv' or ':A:T' in a condition is a text.
QList<TSQLReference> ScanSQLReferences(const QString& sql, bool brackets);

} // namespace orvoquery
