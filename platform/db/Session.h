#pragma once

#include "AliasInfo.h"
#include "Cursor.h"
#include "Driver.h"
#include "FilePaths.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class TLocalSQL;

// A session of the database engine: the aliases it knows, the tables of
// their databases, and the running of SQL text.
//
// Aliases come from an alias file, INI text with one section per alias in
// file order:
//
//   [SALES]
//   driver=SQLITE
//   path=/srv/data/sales.sqlite
//
// A relative path is taken from the alias file's folder. The sample alias
// DBDEMOS is always known; the file may point it elsewhere.
class TSession : public TDatabaseResolver {
public:
    TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;
    virtual ~TSession();

    // The alias file of the user's configuration folder.
    static QString DefaultAliasFile();
    // Replaces the aliases by those of FileName (plus DBDEMOS). A missing
    // file holds no aliases unless Required; a file that is there but
    // cannot be read raises, as does one with a faulty line (naming it).
    void LoadAliasFile(const QString& fileName, bool required = false);
    // Why Name cannot be an alias's name (empty, too long, or holding a
    // character that a query's reference to it cannot carry); empty when
    // it can.
    static QString AliasNameProblem(const QString& name);
    static constexpr int kMaxAliasName = 255;
    const QString& AliasFile() const { return FAliasFile; }
    // Reads the alias file again when it changed since it was read (another
    // window or oqtool edited it), keeping the aliases added at run time;
    // true when it did. A file that now holds a fault raises and leaves the
    // aliases as they were.
    bool RefreshAliasFile();

    // Adds an alias, or replaces the one of that name.
    void AddAlias(const QString& name, const QString& driver,
                  const QMap<QString, QString>& params = {});
    QStringList GetAliasNames() const;

    // Asked for a server alias's password each time a connection is made
    // (a host program's keyring, a login dialog); the engine keeps and logs
    // none of it. Empty: the server's own sources (libpq's password file).
    using TPasswordProvider = std::function<QByteArray(const QString& alias)>;
    void SetPasswordProvider(TPasswordProvider provider) { FPasswordProvider = std::move(provider); }
    bool IsAlias(const QString& name) const;
    // Raises EDatabaseError "Invalid alias name %s" for a name that is no
    // alias, a directory path included.
    virtual QString GetAliasDriverName(const QString& alias) const;
    TAliasInfo GetAliasInfo(const QString& alias) const override;

    // The database Database names: an alias, or a directory path (ending in
    // "/" or "\"), which is read by the STANDARD driver.
    TAliasInfo ResolveDatabase(const QString& database) const override;

    // The tables of Database whose names match Pattern (wildcards * and ?,
    // letter case ignored), sorted; file names with or without their
    // extensions; system tables only when asked.
    QStringList GetTableNames(const QString& database, const QString& pattern = QStringLiteral("*"),
                              bool extensions = false, bool systemTables = false) const;

    // The same as entries that tell views and tables the user may not read,
    // sorted as a user looks for them: the database's own tables first,
    // then those of each other schema in turn.
    QList<TTableEntry> GetTableEntries(const QString& database, const QString& pattern = QStringLiteral("*"),
                                       bool extensions = false, bool systemTables = false) const;

    // Opens a table: Database as above, or empty with a full file path as
    // TableName. Raises an error naming the table or database it misses.
    virtual std::unique_ptr<TCursor> OpenTable(const QString& database, const QString& tableName);
    // The fields of that table, its rows not read where the database can
    // tell them otherwise (a server's catalog). Raises as OpenTable does.
    QList<TFieldDef> GetTableFieldDefs(const QString& database, const QString& tableName);
    // The keys the table's database declares (none for a table file).
    TTableKeys GetTableKeys(const QString& database, const QString& tableName);

    // Runs SQL text on the session's local SQL engine; DatabaseName is the
    // database that names without an alias refer to. Reading says how the
    // rows will be read, which may choose how they are made.
    virtual std::unique_ptr<TCursor> ExecuteSQL(const QString& sql, const QString& databaseName,
                                                TRowReading reading = TRowReading::FirstRowsSoon);
    // Whether ExecuteSQL could run Sql, asked of the engine that would run
    // it without reading a row; raises that engine's error when not.
    virtual void CheckSQL(const QString& sql, const QString& databaseName);
    // The text ExecuteSQL would hand to the engine that runs Sql (a
    // server's own dialect), for a user to read or run by hand.
    QString StatementAsSent(const QString& sql, const QString& databaseName);

    TLocalSQL& LocalSQL();

private:
    // The database and the name in it of a table named as OpenTable takes it.
    QString ResolveTable(const QString& database, const QString& tableName, TAliasInfo& info) const;

    QList<TAliasInfo> FAliases;
    TPasswordProvider FPasswordProvider;
    QString FAliasFile;
    // The alias file as it was read.
    TFileStamp FAliasFileStamp;
    QStringList FFileAliasNames;
    std::unique_ptr<TLocalSQL> FLocalSQL;
};

namespace orvoquery {

// The default session of the calling thread, reading the user's alias
// file. A session, and the data sets that use it, serve one thread at a
// time: each thread has its own default session, so queries may run in
// several threads at once as long as each uses its own session.
TSession& Session();

// The folder of the installed Orvo Query data (share/orvoquery: the demo
// queries, and the sample tables in its dbdemos folder), found relative to
// the library or program that holds this code; empty when this is no
// installed copy.
QString InstalledDataPath();

// The folder of the generated sample data that DBDEMOS names by default,
// ending in a slash: ORVOQUERY_SAMPLE_DATA when set, else the installed
// copy's dbdemos folder, else the one of the build that made the library.
QString SampleDataPath();

} // namespace orvoquery
