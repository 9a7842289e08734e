/*
 * Keeps a session's aliases and routes table and SQL work to the engines behind them. Aliases come
 * from an INI alias file, with DBDEMOS always present, and the file is read again when its stamp
 * changes; aliases added at run time are kept across that reload. A database name, either an alias
 * or a directory path, resolves to a TAliasInfo whose driver does the table work; SQL text goes to
 * a TLocalSQL that is made on first use. Each of these calls holds a TLongWork while it runs.
 * Session() gives every thread its own session, and the file also locates the installed sample
 * data from the binary's folder.
 */
#include "Session.h"

#include "AliasFile.h"
#include "Driver.h"
#include "Exception.h"
#include "FilePaths.h"
#include "LocalSQL.h"
#include "LongWork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>

#include <dlfcn.h>

#include <memory>
#include <thread>

using namespace orvoquery;

namespace {

// LoadAliasFile appends this alias whenever the file does not define one of this name.
const QString kSampleAlias = QStringLiteral("DBDEMOS");

// The thread that loaded the library: the program's main thread.
const std::thread::id GLoadingThread = std::this_thread::get_id();

// Both separators count, so "C:\data\" and "/data/" name folders, while "/data" is read as an
// alias name.
bool IsDirectoryPath(const QString& database)
{
    return database.endsWith(u'/') || database.endsWith(u'\\');
}

// SampleDataPath() is read at each call, so ORVOQUERY_SAMPLE_DATA takes effect for sessions and
// loads made after it is set.
TAliasInfo SampleAlias()
{
    return {kSampleAlias, QStringLiteral("STANDARD"), {{QStringLiteral("path"), SampleDataPath()}}};
}

} // namespace

// Until LoadAliasFile runs, a session knows DBDEMOS only.
TSession::TSession()
{
    FAliases.append(SampleAlias());
}

TSession::~TSession() = default;

QString TSession::DefaultAliasFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/orvoquery/aliases.ini");
}

QString TSession::AliasNameProblem(const QString& name)
{
    // Checks run in this order: empty, then too long, then a forbidden character. Length is
    // counted in QString units.
    if (name.isEmpty())
        return QStringLiteral("an alias needs a name");
    if (name.size() > kMaxAliasName)
        return QStringLiteral("an alias name has at most %1 characters").arg(kMaxAliasName);
    // A query names an alias's table as ":ALIAS:TABLE", and a name ending
    // in a slash is read as a folder: these would make another reference.
    for (const QChar c : name) {
        if (c == u':' || c == u'[' || c == u']' || c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return QStringLiteral("the alias name %1 holds '%2', which an alias name cannot hold")
                .arg(name, c.category() == QChar::Other_Control ? QStringLiteral("a control character") : QString(c));
    }
    return QString();
}

// Everything is parsed into local lists before any member changes, so a throw on a faulty line
// leaves the session's aliases as they were.
void TSession::LoadAliasFile(const QString& fileName, bool required)
{
    QList<TAliasInfo> aliases;
    QHash<QString, int> sectionLines;
    QFile file(fileName);
    const QString missing = PathProblem(fileName);
    if (missing.isEmpty()) {
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            throw EDatabaseError(FormatMessage("Cannot read the alias file %s: %s", {fileName, file.errorString()}));
        const QDir folder = QFileInfo(fileName).absoluteDir();
        const auto fault = [&](int line, const QString& what) {
            return EDatabaseError(QStringLiteral("%1, line %2: %3").arg(fileName).arg(line).arg(what));
        };
        int lineNumber = 0;
        while (!file.atEnd()) {
            ++lineNumber;
            // Lines are trimmed, so indented sections and keys are accepted.
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || TAliasFile::IsComment(line))
                continue;
            if (QString name; TAliasFile::IsSection(line, name)) {
                if (const QString problem = AliasNameProblem(name); !problem.isEmpty())
                    throw fault(lineNumber, problem);
                // A second section of a name would leave one of them unused
                // without a word; which one the user meant is theirs to say.
                if (const auto first = sectionLines.constFind(name); first != sectionLines.cend())
                    throw fault(lineNumber, QStringLiteral("alias %1 is already defined on line %2").arg(name).arg(*first));
                // Names are compared with exact case, so [Sales] and [SALES] make two aliases. The
                // first line number is kept for the duplicate message.
                sectionLines.insert(name, lineNumber);
                aliases.append({name, QString(), {}});
                continue;
            }
            const qsizetype equals = line.indexOf(u'=');
            // A line with no '=', with an empty key ("=x"), or coming before any section is a
            // fault.
            if (equals <= 0 || aliases.isEmpty())
                throw fault(lineNumber, QStringLiteral("expected [ALIAS] or key=value"));
            // Keys are lower-cased, so "Path=" and "PATH=" are one key. A later line replaces an
            // earlier value of the same key.
            const QString key = line.left(equals).trimmed().toLower();
            QString value = line.mid(equals + 1).trimmed();
            // Passwords belong in the server's own password file, never here.
            if (key == QLatin1String("password"))
                throw fault(lineNumber, QStringLiteral("passwords are not kept in the alias file"));
            // The driver name is upper-cased and kept apart from Params.
            if (key == QLatin1String("driver"))
                aliases.last().Driver = value.toUpper();
            else {
                // Example: the file is /home/u/cfg/aliases.ini and holds path=../data/. The result
                // is /home/u/data/. The slash that cleanPath drops is put back so the value is
                // still read as a folder.
                if (key == QLatin1String("path") && !value.isEmpty() && QDir::isRelativePath(value)) {
                    const bool directory = IsDirectoryPath(value);
                    value = QDir::cleanPath(folder.absoluteFilePath(value)) +
                            (directory ? QStringLiteral("/") : QString());
                }
                aliases.last().Params.insert(key, value);
            }
        }
    } else if (required || !PathIsMissing(fileName)) {
        // A file that was asked for by name, or one that is there but out
        // of reach, is an error: its aliases would silently be missing.
        throw EDatabaseError(FormatMessage("Cannot read the alias file %s: %s", {fileName, missing}));
    }
    // When the file defines DBDEMOS, that definition replaces the built-in one; otherwise the
    // built-in one goes last.
    const bool hasSample = std::any_of(aliases.cbegin(), aliases.cend(),
                                       [](const TAliasInfo& a) { return a.Name == kSampleAlias; });
    if (!hasSample)
        aliases.append(SampleAlias());
    FFileAliasNames.clear();
    for (const TAliasInfo& alias : std::as_const(aliases))
        FFileAliasNames.append(alias.Name);
    FAliases = aliases;
    FAliasFile = fileName;
    // The stamp is stored only after a successful load, so RefreshAliasFile compares against the
    // file that was actually read.
    FAliasFileStamp = FileStampOf(fileName);
}

bool TSession::RefreshAliasFile()
{
    // An empty FAliasFile means no file has been loaded yet.
    if (FAliasFile.isEmpty() || FileStampOf(FAliasFile) == FAliasFileStamp)
        return false;
    // Aliases whose names the file did not give are taken to be run-time additions. An AddAlias
    // that replaced a file alias keeps the file's name, so the reload brings back the file's
    // definition.
    QList<TAliasInfo> added;
    for (const TAliasInfo& alias : std::as_const(FAliases)) {
        if (!FFileAliasNames.contains(alias.Name))
            added.append(alias);
    }
    // When this throws, FAliases and the stamp stay unchanged, so the next refresh reads the file
    // again.
    LoadAliasFile(FAliasFile);
    for (const TAliasInfo& alias : std::as_const(added)) {
        // A run-time alias whose name the file now defines gives way to the file's definition.
        if (!IsAlias(alias.Name))
            FAliases.append(alias);
    }
    return true;
}

void TSession::AddAlias(const QString& name, const QString& driver,
                        const QMap<QString, QString>& params)
{
    // Names are matched with exact case; a replaced alias keeps its place in the list.
    for (TAliasInfo& alias : FAliases) {
        if (alias.Name == name) {
            alias.Driver = driver;
            alias.Params = params;
            return;
        }
    }
    FAliases.append({name, driver, params});
}

QStringList TSession::GetAliasNames() const
{
    QStringList names;
    for (const TAliasInfo& alias : FAliases)
        names.append(alias.Name);
    return names;
}

bool TSession::IsAlias(const QString& name) const
{
    return std::any_of(FAliases.cbegin(), FAliases.cend(),
                       [&](const TAliasInfo& a) { return a.Name == name; });
}

QString TSession::GetAliasDriverName(const QString& alias) const
{
    return GetAliasInfo(alias).Driver;
}

// The copy carries the password provider so the driver can ask for a password when it connects;
// the stored aliases hold none.
TAliasInfo TSession::GetAliasInfo(const QString& alias) const
{
    for (const TAliasInfo& known : FAliases) {
        if (known.Name == alias) {
            TAliasInfo info = known;
            info.Password = FPasswordProvider;
            return info;
        }
    }
    throw EDatabaseError(FormatMessage("Invalid alias name %s", {alias}));
}

TAliasInfo TSession::ResolveDatabase(const QString& database) const
{
    // A folder path yields a STANDARD alias that is named by the path itself and is never stored.
    if (IsDirectoryPath(database))
        return {database, QStringLiteral("STANDARD"), {{QStringLiteral("path"), database}}};
    return GetAliasInfo(database);
}

namespace {

TDriver& DriverOf(const TAliasInfo& database)
{
    // An alias may name a driver the program does not have; that case raises here instead of
    // failing later.
    TDriver* driver = FindDriver(database.Driver);
    if (!driver)
        throw EDatabaseError(
            QStringLiteral("Unknown driver %1 of alias %2").arg(database.Driver, database.Name));
    return *driver;
}

// Pattern's wildcards (* and ?) over a whole name, letter case ignored.
QRegularExpression TableNamePattern(const QString& pattern)
{
    // The wildcard is converted unanchored and then anchored by hand so the pattern must match the
    // whole name. For example, "CUST*" matches "customer" but not "oldcustomer". An empty pattern
    // matches every name.
    return QRegularExpression(
        QRegularExpression::wildcardToRegularExpression(pattern.isEmpty() ? QStringLiteral("*") : pattern,
                                                        QRegularExpression::UnanchoredWildcardConversion)
            .prepend(u'^')
            .append(u'$'),
        QRegularExpression::CaseInsensitiveOption);
}

} // namespace

QStringList TSession::GetTableNames(const QString& database, const QString& pattern,
                                    bool extensions, bool systemTables) const
{
    const TAliasInfo info = ResolveDatabase(database);
    const QRegularExpression match = TableNamePattern(pattern);
    QStringList names;
    // The TLongWork lives through the driver's listing, so a cancel or time limit can interrupt
    // it.
    const TLongWork work;
    for (const QString& name : DriverOf(info).TableNames(info, extensions, systemTables)) {
        if (match.match(name).hasMatch())
            names.append(name);
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

QList<TTableEntry> TSession::GetTableEntries(const QString& database, const QString& pattern, bool extensions,
                                             bool systemTables) const
{
    const TAliasInfo info = ResolveDatabase(database);
    const QRegularExpression match = TableNamePattern(pattern);
    QList<TTableEntry> entries;
    const TLongWork work;
    for (const TTableEntry& entry : DriverOf(info).TableEntries(info, extensions, systemTables)) {
        if (match.match(entry.Name).hasMatch())
            entries.append(entry);
    }
    // Entries without a schema come first, then entries by schema, then by name, all ignoring
    // case. The stable sort keeps the driver's order among equal entries.
    std::stable_sort(entries.begin(), entries.end(), [](const TTableEntry& a, const TTableEntry& b) {
        if (a.Schema.isEmpty() != b.Schema.isEmpty())
            return a.Schema.isEmpty();
        if (const int bySchema = a.Schema.compare(b.Schema, Qt::CaseInsensitive); bySchema != 0)
            return bySchema < 0;
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

QString TSession::ResolveTable(const QString& database, const QString& tableName, TAliasInfo& info) const
{
    if (database.isEmpty()) {
        // A full file path as table name: its folder is the database.
        const QFileInfo file(tableName);
        // Example: "/data/x/customer.db" gives database "/data/x/" and table "customer.db". A
        // relative path is taken from the current folder.
        info = ResolveDatabase(file.absolutePath() + u'/');
        return file.fileName();
    }
    info = ResolveDatabase(database);
    return tableName;
}

std::unique_ptr<TCursor> TSession::OpenTable(const QString& database, const QString& tableName)
{
    // The TLongWork covers resolving the name as well as opening the table.
    const TLongWork work;
    TAliasInfo info;
    const QString table = ResolveTable(database, tableName, info);
    return DriverOf(info).OpenTable(info, table);
}

QList<TFieldDef> TSession::GetTableFieldDefs(const QString& database, const QString& tableName)
{
    const TLongWork work;
    TAliasInfo info;
    const QString table = ResolveTable(database, tableName, info);
    return DriverOf(info).TableFieldDefs(info, table);
}

TTableKeys TSession::GetTableKeys(const QString& database, const QString& tableName)
{
    const TLongWork work;
    TAliasInfo info;
    const QString table = ResolveTable(database, tableName, info);
    return DriverOf(info).TableKeys(info, table);
}

std::unique_ptr<TCursor> TSession::ExecuteSQL(const QString& sql, const QString& databaseName, TRowReading reading)
{
    const TLongWork work;
    return LocalSQL().Execute(*this, sql, databaseName, reading);
}

void TSession::CheckSQL(const QString& sql, const QString& databaseName)
{
    const TLongWork work;
    LocalSQL().Check(*this, sql, databaseName);
}

QString TSession::StatementAsSent(const QString& sql, const QString& databaseName)
{
    const TLongWork work;
    return LocalSQL().StatementAsSent(*this, sql, databaseName);
}

// The engine is built on first use and owned by the session, so a session that never runs SQL
// never makes one.
TLocalSQL& TSession::LocalSQL()
{
    if (!FLocalSQL)
        FLocalSQL = std::make_unique<TLocalSQL>();
    return *FLocalSQL;
}

TSession& orvoquery::Session()
{
    // A session's engine is one connection used by one thread at a time:
    // each thread has its own default session, over the same aliases. The
    // main thread's lives as long as the program (data sets of static
    // objects may use it to the end); another thread's goes with it.
    static TSession* mainSession = nullptr;
    // A thread's own session is destroyed when that thread exits.
    thread_local std::unique_ptr<TSession> own;
    const auto make = [] {
        auto s = std::make_unique<TSession>();
        // When the default alias file cannot be read this raises, no session is kept, and the next
        // call tries again.
        s->LoadAliasFile(TSession::DefaultAliasFile());
        return s;
    };
    // GLoadingThread is taken during static initialisation, on the thread that loaded this code.
    if (std::this_thread::get_id() == GLoadingThread) {
        // The released pointer is never deleted, so the main thread's session outlives static
        // destructors that may still use it.
        if (!mainSession)
            mainSession = make().release();
        return *mainSession;
    }
    if (!own)
        own = make();
    return *own;
}

QString orvoquery::InstalledDataPath()
{
    // The file that holds this code: the shared library, or the program a
    // static library was linked into. Both lie in the installed tree's
    // library or program folder, from which the data folder is a known
    // step away; an installation moved as a whole still finds its data.
    static const QString path = [] {
        // dladdr on this function's own address gives the path of the module holding it, whether
        // that is a library or the program.
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void*>(&InstalledDataPath), &info) || !info.dli_fname)
            return QString();
        const QDir binaryFolder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir();
        // The library-relative step is tried first; the first candidate that holds a dbdemos
        // folder wins.
        for (const char* step : {OQ_DATA_FROM_LIBDIR, OQ_DATA_FROM_BINDIR}) {
            const QString candidate = QDir::cleanPath(binaryFolder.filePath(QString::fromUtf8(step)));
            if (QFileInfo(candidate + QStringLiteral("/dbdemos")).isDir())
                return candidate + u'/';
        }
        // A program of its own elsewhere, linked to a library installed
        // where it was meant to go.
        const QString configured = QStringLiteral(OQ_INSTALL_FULL_DATADIR);
        // The configured folder is used only when the build's sample folder is gone. A build tree
        // that still has its own data goes on to the final fallback.
        if (QFileInfo(configured + QStringLiteral("/dbdemos")).isDir() &&
            !QFileInfo(QStringLiteral(OQ_SAMPLE_DATA_DIR)).isDir())
            return configured + u'/';
        return QString();
    }();
    // The lambda runs once per process; later calls return the stored path.
    return path;
}

QString orvoquery::SampleDataPath()
{
    const QString chosen = qEnvironmentVariable("ORVOQUERY_SAMPLE_DATA");
    // A trailing slash is added so callers can append file names directly.
    if (!chosen.isEmpty())
        return chosen.endsWith(u'/') ? chosen : chosen + u'/';
    const QString installed = InstalledDataPath();
    if (!installed.isEmpty())
        return installed + QStringLiteral("dbdemos/");
    // The folder of the build that made the library is the last fallback.
    return QStringLiteral(OQ_SAMPLE_DATA_DIR);
}
