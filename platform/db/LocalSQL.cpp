#include "LocalSQL.h"
#include "FilePaths.h"

#include "AliasInfo.h"
#include "Driver.h"
#include "Exception.h"
#include "FileTable.h"
#include "KindVerification.h"
#include "LongWork.h"
#include "SQLLexer.h"
#include "SQLiteCursor.h"
#include "SortedCursor.h"
#include "TableCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <set>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvoquery;

namespace {

// The detail of each step of SQLite's plan for Sql; empty when it cannot
// be prepared.
QStringList PlanDetails(sqlite3* db, const QString& sql)
{
    QStringList details;
    sqlite3_stmt* plan = nullptr;
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &plan, nullptr) == SQLITE_OK) {
        while (sqlite3_step(plan) == SQLITE_ROW)
            details.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3))));
    }
    sqlite3_finalize(plan);
    return details;
}

// Each database's page cache may grow to 256 MB (a negative size is KiB).
const int kPageCacheKiB = -262144;
// How much of a background copy's database file is read through a mapping.
const qint64 kCopyMappingBytes = qint64(1) << 30;

// A quoted path of a table file picked from a folder: a file that the
// driver of its folder reads.
bool IsFileReference(const TDatabaseResolver& session, const QString& name)
{
    if (!QDir::isAbsolutePath(name))
        return false;
    const QFileInfo file(name);
    if (!file.absoluteDir().exists())
        return false;
    const TDriver* driver = FindDriver(session.ResolveDatabase(file.absolutePath() + u'/').Driver);
    return driver && driver->IsTableFileName(name);
}

// The engines of the program, for stopping their copies when it ends.
std::mutex GEnginesLock;
std::set<TLocalSQL*>& Engines()
{
    static auto* engines = new std::set<TLocalSQL*>; // outlives every engine
    return *engines;
}

} // namespace

QList<TSQLReference> orvoquery::ScanSQLReferences(const QString& sql, bool brackets)
{
    const QList<TSQLToken> tokens = LexSQL(sql, brackets);
    // What each depth of parentheses is at: whether it holds a SELECT,
    // whether its FROM clause goes on, whether a table comes next.
    struct TLevel {
        bool Select = false;
        bool From = false;
        bool TableNext = false;
    };
    QList<TLevel> levels(1);
    const auto level = [&levels](int depth) -> TLevel& {
        while (levels.size() <= depth)
            levels.append(TLevel());
        return levels[depth];
    };
    // What a word does to the FROM clause of its depth. Most words are
    // aliases and field names: told by their length first, they cost a
    // comparison or none.
    enum class TWord { Other, Select, From, Join, EndsFrom };
    const auto wordOf = [&sql](const TSQLToken& token) {
        const QStringView text = token.Text(sql);
        const auto is = [text](const char* word) {
            return text.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
        };
        switch (text.size()) {
        case 3: return is("FOR") ? TWord::EndsFrom : TWord::Other;
        case 4: return is("FROM") ? TWord::From : is("JOIN") ? TWord::Join : TWord::Other;
        case 5:
            return is("WHERE") || is("GROUP") || is("ORDER") || is("LIMIT") || is("UNION") || is("FETCH")
                       ? TWord::EndsFrom
                       : TWord::Other;
        case 6:
            if (is("SELECT"))
                return TWord::Select;
            return is("HAVING") || is("OFFSET") || is("EXCEPT") || is("WINDOW") ? TWord::EndsFrom : TWord::Other;
        case 9: return is("INTERSECT") ? TWord::EndsFrom : TWord::Other;
        default: return TWord::Other;
        }
    };
    // Words after a table that are no alias of it.
    static const QLatin1StringView kNoAlias[] = {
        QLatin1StringView("LEFT"),  QLatin1StringView("RIGHT"), QLatin1StringView("INNER"),
        QLatin1StringView("OUTER"), QLatin1StringView("JOIN"),  QLatin1StringView("ON"),
        QLatin1StringView("WHERE"), QLatin1StringView("GROUP"), QLatin1StringView("ORDER"),
        QLatin1StringView("AS"),    QLatin1StringView("FULL"),  QLatin1StringView("CROSS")};
    const auto isOneOf = [&sql](const TSQLToken& token, const auto& words) {
        return std::any_of(std::begin(words), std::end(words),
                           [&](QLatin1StringView word) { return IsSQLWord(sql, token, word); });
    };
    const auto nextSignificant = [&tokens](qsizetype i) {
        while (i < tokens.size() && tokens.at(i).IsSpace())
            ++i;
        return i;
    };

    QList<TSQLReference> refs;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const TSQLToken& token = tokens.at(i);
        if (token.IsSpace())
            continue;
        TLevel& here = level(token.Depth);
        const bool tableNext = here.TableNext;
        here.TableNext = false;
        const QStringView text = token.Text(sql);
        if (token.Kind == TSQLTokenKind::Operator) {
            if (text == u"(") {
                // A parenthesised join or subquery in FROM: a table or a
                // SELECT of its own comes first.
                level(token.Depth + 1) = {false, tableNext, tableNext};
            } else if (text == u")") {
                level(token.Depth + 1) = TLevel();
            } else if (text == u"," && here.From) {
                here.TableNext = true;
            }
            continue;
        }
        if (token.Kind == TSQLTokenKind::Name) {
            switch (wordOf(token)) {
            case TWord::Select: here = {true, false, false}; break;
            case TWord::From:
                // EXTRACT(YEAR FROM x) and TRIM('a' FROM x) read no table;
                // the statement's own FROM does, whatever comes before it
                // (a DELETE is refused by the database that runs it).
                if (here.Select || token.Depth == 0)
                    here.From = here.TableNext = true;
                break;
            case TWord::Join: here.TableNext = here.From; break;
            case TWord::EndsFrom: here.From = false; break;
            case TWord::Other: break;
            }
            continue;
        }
        const bool bracketed = token.Kind == TSQLTokenKind::QuotedName && text.startsWith(u'[');
        if (token.Kind != TSQLTokenKind::String && !bracketed)
            continue;
        // Written twice, the closing character is part of the name:
        // 'Bob''s', [it]]s].
        TSQLReference ref;
        ref.Name = SQLTokenValue(sql, token);
        ref.Bracketed = bracketed;
        ref.Qualified =
            i > 0 && tokens.at(i - 1).Kind == TSQLTokenKind::Operator && tokens.at(i - 1).Text(sql) == u".";
        ref.Table = tableNext;
        ref.Start = token.Start;
        ref.End = token.End;
        qsizetype after = nextSignificant(i + 1);
        if (ref.Table && after < tokens.size() && IsSQLWord(sql, tokens.at(after), QLatin1StringView("AS")))
            after = nextSignificant(after + 1);
        else if (after < tokens.size() && isOneOf(tokens.at(after), kNoAlias))
            after = tokens.size();
        if (after < tokens.size() && tokens.at(after).Kind == TSQLTokenKind::Name)
            ref.Alias = tokens.at(after).Text(sql).toString();
        refs.append(ref);
    }
    return refs;
}

QString orvoquery::QuoteBracketedNames(const QString& sql, bool brackets)
{
    // SQLite reads [name] but knows no way to write a "]" inside it: such a
    // name goes to it in double quotes instead. Other names stay as written.
    if (!brackets)
        return sql;
    QString text;
    qsizetype done = 0;
    for (const TSQLReference& ref : ScanSQLReferences(sql, true)) {
        if (!ref.Bracketed || !ref.Name.contains(u']'))
            continue;
        text += QStringView(sql).mid(done, ref.Start - done);
        text += QuoteSQLName(ref.Name);
        done = ref.End;
    }
    text += QStringView(sql).mid(done);
    return text;
}

QString orvoquery::QuoteSQLName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

void orvoquery::RemoveAbandonedCopyFolders(const QString& tempPath)
{
    // Only folders of our own making, by their name, ours (not another
    // user's) and real folders (not a link somebody put there), whose
    // process is gone: a process that still runs, or that we may not
    // signal, keeps its folder.
    static const QRegularExpression name(QStringLiteral("^orvoquery-(\\d+)-[A-Za-z0-9]{6}$"));
    const QDir folder(tempPath);
    for (const QString& entry : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const auto match = name.match(entry);
        if (!match.hasMatch())
            continue;
        const QString path = folder.filePath(entry);
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_uid != ::getuid())
            continue;
        bool ok = false;
        const qint64 pid = match.captured(1).toLongLong(&ok);
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == QCoreApplication::applicationPid())
            continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        QDir(path).removeRecursively();
    }
}

TLocalSQL::TLocalSQL()
{
    // Copies left by a program that was killed are tens of megabytes each.
    static std::once_flag cleaned;
    std::call_once(cleaned, [] { RemoveAbandonedCopyFolders(QDir::tempPath()); });
    // The main thread's session lives as long as the program and is never
    // destroyed: when the program ends, its copies stop (no thread goes on
    // writing while the program is taken down) and their folder goes.
    static std::once_flag stopping;
    std::call_once(stopping, [] {
        std::atexit([] {
            const std::lock_guard lock(GEnginesLock);
            for (TLocalSQL* engine : Engines())
                engine->StopCopies();
        });
    });
    {
        const std::lock_guard lock(GEnginesLock);
        Engines().insert(this);
    }
    // The connection is used from one thread only: no locking on every
    // call that reads a value.
    if (sqlite3_open_v2(":memory:", &FDb,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) !=
        SQLITE_OK)
        RaiseSQLiteError(FDb, QStringLiteral("Cannot start the local SQL engine"));
    static std::once_flag limited;
    std::call_once(limited, [] { SetSQLiteMemoryLimit(SQLiteMemoryLimit()); });
    WatchSQLiteConnection(FDb);
    // Each copy of a large table file is a database of its own: allow as
    // many as the library was built for.
    sqlite3_limit(FDb, SQLITE_LIMIT_ATTACHED, 125);
    FFileTables = std::make_unique<TFileTables>(FDb);
    // Nothing the engine holds must outlive the program: keep temporary
    // data in memory too.
    Exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    // Large sorts (ORDER BY, DISTINCT over a million rows) use a second
    // core, and the page cache is big enough to hold loaded tables.
    Exec(QStringLiteral("PRAGMA threads = 2"));
    Exec(QStringLiteral("PRAGMA cache_size = %1").arg(kPageCacheKiB));
}

TLocalSQL::~TLocalSQL()
{
    {
        const std::lock_guard lock(GEnginesLock);
        Engines().erase(this);
    }
    FCopies.clear();
    sqlite3_close_v2(FDb);
}

void TLocalSQL::Exec(const QString& sql)
{
    ExecSQLite(FDb, sql);
}

QString TLocalSQL::AttachDatabase(const QString& fileName)
{
    const QString path = QFileInfo(fileName).absoluteFilePath();
    if (const auto it = FAttached.constFind(path); it != FAttached.cend())
        return *it;
    if (PathIsMissing(path))
        throw EDatabaseError(FormatMessage("Database file %s does not exist", {path}));
    if (const QString problem = ReadProblem(path, TPathKind::File); !problem.isEmpty())
        throw EDatabaseError(FormatMessage("Cannot read database file %s: %s", {path, problem}));
    const QString schema = QStringLiteral("db%1").arg(FAttached.size() + 1);
    // Read-only through the URI: the builder never writes to a user's data.
    Attach(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro"), schema,
           FormatMessage("Cannot open database %s", {path}));
    FAttached.insert(path, schema);
    return schema;
}

namespace {

// Raised inside a load when the first column turns out not to be a key.
struct TNotAKey {};

} // namespace

bool TLocalSQL::FillTable(const QString& name, const QString& key, const QList<TFieldDef>& defs,
                          TCursor& cursor, bool keyed)
{
    QStringList columns;
    QStringList marks;
    for (const TFieldDef& def : defs) {
        columns.append(QuoteSQLName(def.Name) + u' ' + DeclTypeOfFieldDef(def));
        marks.append(QStringLiteral("?"));
    }
    if (keyed)
        columns.first() = QuoteSQLName(defs.first().Name) + QStringLiteral(" INTEGER PRIMARY KEY");
    Exec(QStringLiteral("CREATE TABLE main.%1 (%2)").arg(QuoteSQLName(name), columns.join(u',')));
    try {
        Exec(QStringLiteral("BEGIN"));
        sqlite3_stmt* insert = nullptr;
        const QByteArray sql =
            QStringLiteral("INSERT INTO main.%1 VALUES (%2)").arg(QuoteSQLName(name), marks.join(u',')).toUtf8();
        if (sqlite3_prepare_v2(FDb, sql.constData(), -1, &insert, nullptr) != SQLITE_OK)
            RaiseSQLiteError(FDb);
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(insert, sqlite3_finalize);
        QVariantList row;
        qint64 rows = 0;
        while (cursor.Next(row)) {
            if ((++rows & 0x3ff) == 0)
                TLongWork::Poll();
            // A key column must not invent numbers for NULLs.
            if (keyed && row.value(0).isNull())
                throw TNotAKey();
            for (int i = 0; i < defs.size(); ++i)
                BindSQLiteValue(insert, i + 1, defs.at(i).DataType, row.value(i));
            const int rc = sqlite3_step(insert);
            if (keyed && rc == SQLITE_CONSTRAINT)
                throw TNotAKey();
            if (rc != SQLITE_DONE)
                RaiseSQLiteError(FDb, FormatMessage("Cannot load table %s", {key}));
            sqlite3_reset(insert);
        }
        guard.reset();
        Exec(QStringLiteral("COMMIT"));
        return true;
    } catch (...) {
        sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
        // Dropped now, or as soon as no other result is read any more.
        FUnused.append({QStringLiteral("main"), name, 0, QString()});
        DropUnusedTables();
        try {
            throw;
        } catch (const TNotAKey&) {
            return false;
        }
    }
}

QString TLocalSQL::LoadTable(const QString& key, const TFileStamp& stamp, const TOpenProc& open)
{
    auto it = FLoaded.find(key);
    // A table whose kinds turned out not to hold for all its rows is
    // loaded again: the file's reader then knows the kinds of all cells.
    if (it != FLoaded.end() && it->Stamp == stamp && !KindsFailed(*it)) {
        // Read where it lies by an earlier statement: this one reads it
        // again, and so will others, at the speed of a table of the
        // connection. Copying costs about what one more scan costs.
        if (FChecking)
            return QualifiedName(*it);
        if (it->FileTableId && !it->CopyFailed && it->LastStatement != FStatement)
            CopyFileTable(key, *it, open);
        it->LastStatement = FStatement;
        return QualifiedName(*it);
    }

    // A copy of the file as it was is of no use any more.
    FCopies.erase(key);
    std::unique_ptr<TCursor> cursor = open();
    // A large file's first query reads it where it lies, with no wait for a
    // copy and no second copy of its rows in memory.
    const bool direct = cursor->CanSeek() && cursor->RowCountEstimate() > DirectReadRows;
    TCursor::TKindsCheck check = cursor->KindsCheck();
    if (check && !direct) {
        // Copied into the engine, the rows need the kinds of all cells
        // first; opened again, the reader has them.
        std::atomic<bool> stop = false;
        check(stop);
        cursor = open();
        check = {};
    }
    const QList<TFieldDef> defs = cursor->FieldDefs();
    if (defs.isEmpty())
        throw EDatabaseError(FormatMessage("Table %s has no fields", {key}));
    // A new name per load: a statement still reading the old rows keeps
    // them, and the views are pointed at the new table.
    QString name = NewTableName(key);
    TLoaded loaded;
    loaded.Name = name;
    loaded.Stamp = stamp;
    // Loaded for a check, the table counts as first read by the statement
    // that runs next.
    loaded.LastStatement = FChecking ? FStatement + 1 : FStatement;
    if (direct) {
        // The rest of the file is checked for the kinds of its first rows
        // while the statement runs.
        if (check)
            loaded.Verification = std::make_shared<TKindVerification>(std::move(check));
        auto source = std::make_shared<TFileTableSource>(key, open, std::move(cursor));
        loaded.Rows = source->RowCountEstimate();
        loaded.FileTableId = FFileTables->Create(QStringLiteral("main.") + QuoteSQLName(name), std::move(source));
    } else {
        // Desktop tables usually start with their key (CustNo, OrderNo).
        // Held as SQLite's row key it orders a scan and joins like an index
        // would, so sorting by it costs nothing. When it is not unique
        // after all, the table is read again as it is.
        bool keyed = IsIntegerKind(defs.first().DataType);
        if (!keyed || !FillTable(name, key, defs, *cursor, true)) {
            if (keyed) {
                cursor = open();
                // The first attempt's table may still stand, waiting to be
                // dropped: the rows go to a table of their own.
                name = NewTableName(key);
                loaded.Name = name;
            }
            keyed = false;
            FillTable(name, key, defs, *cursor, false);
        }
        loaded.Key = keyed ? defs.first().Name : QString();
        // Without statistics SQLite takes every table for a million rows;
        // told that this one is small, it starts a join with it and looks
        // the rows of a large table up, instead of sorting them all.
        Exec(QStringLiteral("ANALYZE main.%1").arg(QuoteSQLName(name)));
        loaded.Rows = CountRows(QStringLiteral("main.") + QuoteSQLName(name));
    }
    if (it != FLoaded.end())
        DropTable(*it);
    FLoaded.insert(key, loaded);
    return QualifiedName(loaded);
}

void TLocalSQL::CopyFileTable(const QString& key, TLoaded& loaded, const TOpenProc& open)
{
    // A copy holds values of the kinds it was made with: not before they
    // are known to hold.
    if (loaded.Verification)
        return;
    const auto running = FCopies.find(key);
    if (running != FCopies.end()) {
        // Until the copy is finished the table is read where it lies, as
        // fast as the first statement read it.
        TTableCopy& copy = *running->second;
        if (!copy.Finished())
            return;
        if (copy.Succeeded())
            TakeCopy(loaded, copy);
        else
            loaded.CopyFailed = true; // a full disk, or a file that cannot be read to its end
        FCopies.erase(running);
        return;
    }
    // Each copy goes to a database file of its own in a private folder,
    // removed at the end. Taken into the connection when it is finished,
    // its pages come into memory in the order the queries read them,
    // which makes lookups through an index about a tenth faster than over
    // a copy built in memory.
    if (!FCopyFolder) {
        // The folder names the process that owns it, so that a later
        // program can tell it was left behind by one that was killed.
        FCopyFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvoquery-%1-XXXXXX")
                                                                               .arg(QCoreApplication::applicationPid()));
        if (!FCopyFolder->isValid()) {
            FCopyFolder.reset();
            loaded.CopyFailed = true;
            return;
        }
    }
    const std::shared_ptr<TFileTableSource> source = FFileTables->Source(loaded.FileTableId);
    QList<QString> indexed;
    for (int column : source->IndexedColumns())
        indexed.append(source->FieldDefs().at(column).Name);
    for (const TFieldDef& def : source->FieldDefs()) {
        if (loaded.Wanted.contains(def.Name) && !indexed.contains(def.Name))
            indexed.append(def.Name);
    }
    const QString file = FCopyFolder->filePath(QStringLiteral("copy%1.sqlite").arg(++FCopyFiles));
    FCopies[key] = std::make_unique<TTableCopy>(key, file, NewTableName(key), source->FieldDefs(), indexed, open);
}

void TLocalSQL::TakeCopy(TLoaded& loaded, TTableCopy& copy)
{
    const QString schema = QStringLiteral("copy%1").arg(QFileInfo(copy.File()).baseName().mid(4));
    try {
        Attach(copy.File(), schema);
        // Read through a mapping, the copy's pages, just written and still
        // in the system's cache, need no read into the engine's page cache:
        // the first statement over the copy took half as long again as the
        // next (a million orders: 2.0 s against 1.4 s), now they are even.
        // Nothing but this engine writes the file, in its private folder.
        Exec(QStringLiteral("PRAGMA %1.mmap_size = %2").arg(schema).arg(kCopyMappingBytes));
    } catch (const EDatabaseError&) {
        // No more databases can be attached (or the file is gone): the
        // table stays where it lies.
        loaded.CopyFailed = true;
        return;
    }
    copy.Take();
    DropTable(loaded);
    loaded.Schema = schema;
    loaded.Name = copy.Name();
    loaded.CopyFile = copy.File();
    loaded.Key = copy.Keyed() ? copy.FieldDefs().first().Name : QString();
    loaded.Indexed.clear();
    for (const QString& column : copy.Indexed())
        loaded.Indexed.insert(column);
    loaded.FileTableId = 0;
}

void TLocalSQL::StopCopies()
{
    for (TLoaded& loaded : FLoaded) {
        if (loaded.Verification)
            loaded.Verification->Stop();
    }
    FCopies.clear();
    // The copies taken into the connection go with their folder; the
    // connection keeps the open files until it closes.
    FCopyFolder.reset();
}

void TLocalSQL::WaitForCopies()
{
    for (auto& [key, copy] : FCopies)
        copy->Wait();
}

void TLocalSQL::Attach(const QString& uri, const QString& schema, const QString& what)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(FDb, "ATTACH DATABASE ? AS ?", -1, &statement, nullptr) != SQLITE_OK)
        RaiseSQLiteError(FDb);
    const QByteArray uriBytes = uri.toUtf8();
    const QByteArray schemaBytes = schema.toUtf8();
    sqlite3_bind_text(statement, 1, uriBytes.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, schemaBytes.constData(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        RaiseSQLiteError(FDb, what);
    // The same page cache as the engine's own tables: with SQLite's default
    // of 2 MB a join that looks rows up by key through an index reads the
    // same pages from the file again and again (a third of the time of
    // the demonstration query over a million orders).
    Exec(QStringLiteral("PRAGMA %1.cache_size = %2").arg(schema).arg(kPageCacheKiB));
}

qint64 TLocalSQL::CountRows(const QString& table)
{
    sqlite3_stmt* count = nullptr;
    qint64 rows = -1;
    const QByteArray text = QStringLiteral("SELECT count(*) FROM %1").arg(table).toUtf8();
    if (sqlite3_prepare_v2(FDb, text.constData(), -1, &count, nullptr) == SQLITE_OK && sqlite3_step(count) == SQLITE_ROW)
        rows = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    return rows;
}

QString TLocalSQL::QualifiedName(const TLoaded& loaded)
{
    return loaded.Schema + u'.' + QuoteSQLName(loaded.Name);
}

QString TLocalSQL::NewTableName(const QString& key)
{
    static std::atomic<int> generation = 0;
    return QStringLiteral("t%1:%2").arg(++generation).arg(QFileInfo(key).fileName());
}

void TLocalSQL::DropTable(const TLoaded& loaded)
{
    FUnused.append({loaded.Schema, loaded.Name, loaded.FileTableId, loaded.CopyFile});
    DropUnusedTables();
}

void TLocalSQL::DropUnusedTables()
{
    // A table a statement still reads cannot be dropped yet ("database
    // table is locked"); it stays until a later try.
    for (qsizetype i = 0; i < FUnused.size();) {
        const TUnused& unused = FUnused.at(i);
        // A copy has its database to itself: it goes whole, and its file
        // with it.
        const QString drop = unused.CopyFile.isEmpty()
                                 ? QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(unused.Schema, QuoteSQLName(unused.Name))
                                 : QStringLiteral("DETACH DATABASE %1").arg(unused.Schema);
        if (sqlite3_exec(FDb, drop.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            ++i;
            continue;
        }
        if (unused.FileTableId)
            FFileTables->Forget(unused.FileTableId);
        if (!unused.CopyFile.isEmpty())
            QFile::remove(unused.CopyFile);
        FUnused.removeAt(i);
    }
}

void TLocalSQL::EnsureView(const QString& viewName, const QString& source)
{
    if (FViews.value(viewName) == source)
        return;
    if (FViews.contains(viewName))
        Exec(QStringLiteral("DROP VIEW IF EXISTS temp.%1").arg(QuoteSQLName(viewName)));
    Exec(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2").arg(QuoteSQLName(viewName), source));
    FViews.insert(viewName, source);
}

void TLocalSQL::PrepareTables(const TDatabaseResolver& session, const QString& sql, const QString& databaseName)
{
    static const QRegularExpression aliasPath(QStringLiteral("^:([^:]+):(.+)$"));
    FAliasTables.clear();
    FReadTables.clear();
    TAliasInfo database;
    TDriver* databaseDriver = nullptr;
    QStringList databaseTables;
    if (!databaseName.isEmpty()) {
        database = session.ResolveDatabase(databaseName);
        databaseDriver = FindDriver(database.Driver);
        if (databaseDriver)
            databaseTables = databaseDriver->TableNames(database, true, false) +
                             databaseDriver->TableNames(database, false, false);
    }
    struct TReferenced {
        TSQLReference Ref;
        TAliasInfo Info;
        QString Table;
    };
    QList<TReferenced> referenced;
    for (const TSQLReference& ref : ScanSQLReferences(sql, databaseDriver != nullptr)) {
        if (!ref.Table)
            continue;
        TAliasInfo info;
        QString table;
        if (ref.Bracketed) {
            if (!databaseTables.contains(ref.Name, Qt::CaseInsensitive))
                continue;
            info = database;
            table = ref.Name;
        } else if (const auto match = aliasPath.match(ref.Name); match.hasMatch()) {
            info = session.GetAliasInfo(match.captured(1));
            table = match.captured(2);
        } else if (IsFileReference(session, ref.Name)) {
            // A file picked from a folder; the driver finds it letter case
            // ignored, as it does for alias tables.
            const QFileInfo file(ref.Name);
            info = session.ResolveDatabase(file.absolutePath() + u'/');
            table = file.fileName();
        } else {
            continue;
        }
        referenced.append({ref, info, table});
    }
    // A bracketed name is a table of the statement's own database, named
    // without it, as Access writes its tables. Beside a table of another
    // database it may as well have been meant for that one (a definition
    // of several databases written in Access's dialect reads so), which
    // the engine cannot tell: such a statement is refused rather than run
    // over tables it may not name.
    if (std::any_of(referenced.cbegin(), referenced.cend(), [](const TReferenced& r) { return r.Ref.Bracketed; })) {
        for (const TReferenced& other : std::as_const(referenced)) {
            if (other.Info.Name != database.Name)
                throw EDatabaseError(QStringLiteral("The tables in brackets are those of %1, which cannot be joined "
                                                   "with tables of %2 in one statement")
                                         .arg(database.Name, other.Info.Name));
        }
    }
    for (const auto& [ref, info, table] : std::as_const(referenced)) {
        TDriver* driver = FindDriver(info.Driver);
        if (!driver)
            throw EDatabaseError(QStringLiteral("Unknown driver %1 of alias %2").arg(info.Driver, info.Name));
        const QString source = driver->PrepareForSQL(*this, info, table);
        EnsureView(ref.Name, source);
        FReadTables.insert(source);
        if (!ref.Alias.isEmpty())
            FAliasTables.insert(ref.Alias, source);
    }
}

bool TLocalSQL::AddJoinIndexes(const QString& sql, const QStringList& plan)
{
    // SQLite joins unindexed tables through an automatic index that it
    // builds again for every run, or scans one table and sorts. For tables
    // the engine loaded itself, the columns of link conditions
    // (A.'F' = B.'G') and those SQLite wants automatic indexes on get a
    // lasting index, so a repeated query over large desktop files costs no
    // more than over an indexed database.
    static const QRegularExpression link(QStringLiteral(
        "(\\w+)\\.(?:'([^']+)'|\\[([^\\]]+)\\])\\s*=\\s*(\\w+)\\.(?:'([^']+)'|\\[([^\\]]+)\\])"));
    static const QRegularExpression automatic(
        QStringLiteral("^SEARCH (.+) USING AUTOMATIC (?:PARTIAL )?(?:COVERING )?INDEX \\(([^=<>]+)[=<>]"));
    if (plan.isEmpty())
        return false;
    QList<QPair<QString, QString>> wanted;
    for (auto it = link.globalMatch(sql); it.hasNext();) {
        const auto match = it.next();
        wanted.append({match.captured(1), match.captured(2) + match.captured(3)});
        wanted.append({match.captured(4), match.captured(5) + match.captured(6)});
    }
    for (const QString& detail : plan) {
        const auto match = automatic.match(detail);
        if (match.hasMatch())
            wanted.append({match.captured(1), match.captured(2)});
    }
    bool created = false;
    // The plan names a table through a view by the table itself
    // ("main.t1:orders.db"), otherwise by the statement's alias for it.
    for (const auto& [table, column] : wanted) {
        const QString source = FAliasTables.value(table);
        for (TLoaded& loaded : FLoaded) {
            const bool named = table == loaded.Schema + u'.' + loaded.Name || source == QualifiedName(loaded);
            if (!named || loaded.Indexed.contains(column) || column.compare(loaded.Key, Qt::CaseInsensitive) == 0)
                continue;
            // A table read where it lies builds its own indexes; its copy,
            // made in the background, gets the index already.
            if (loaded.FileTableId) {
                loaded.Wanted.insert(column);
                continue;
            }
            Exec(QStringLiteral("CREATE INDEX %1.%2 ON %3 (%4)")
                     .arg(loaded.Schema, QuoteSQLName(loaded.Name + u':' + column), QuoteSQLName(loaded.Name),
                          QuoteSQLName(column)));
            loaded.Indexed.insert(column);
            created = true;
        }
    }
    return created;
}

QString TLocalSQL::LargestTableFirst(const QString& sql, qint64& rows)
{
    // SQLite starts a join with a small table and looks the rows of a large
    // one up through an index, to have them in the order asked for; without
    // an order to keep, reading the large table front to back and looking
    // up the small one is several times faster, and touches each page of
    // the large table once.
    QString largest;
    qint64 largestRows = DirectReadRows;
    for (auto it = FAliasTables.cbegin(); it != FAliasTables.cend(); ++it) {
        for (const TLoaded& loaded : FLoaded) {
            if (QualifiedName(loaded) == it.value() && loaded.Rows > largestRows) {
                largest = it.key();
                largestRows = loaded.Rows;
            }
        }
    }
    rows = largest.isEmpty() ? 0 : largestRows;
    if (largest.isEmpty())
        return sql;
    // Only when SQLite would read another table through to its end first:
    // a first table it searches (WHERE CustNo = 1234) keeps its plan.
    static const QRegularExpression scan(QStringLiteral("^SCAN (\\S+)( VIRTUAL TABLE INDEX 0:)?$"));
    const QStringList plan = PlanDetails(FDb, sql);
    const auto match = scan.match(plan.value(0));
    if (!match.hasMatch() || match.captured(1).compare(largest, Qt::CaseInsensitive) == 0)
        return sql;
    const QString reordered = JoinFirst(sql, largest);
    return reordered.isEmpty() ? sql : reordered;
}

bool TLocalSQL::SQLiteSorts(const QStringList& plan)
{
    return std::any_of(plan.cbegin(), plan.cend(),
                       [](const QString& detail) { return detail.startsWith(QLatin1String("USE TEMP B-TREE")); });
}

bool TLocalSQL::ReadsLoadedTables() const
{
    return std::any_of(FReadTables.cbegin(), FReadTables.cend(), [this](const QString& source) {
        return std::any_of(FLoaded.cbegin(), FLoaded.cend(),
                           [&source](const TLoaded& loaded) { return QualifiedName(loaded) == source; });
    });
}

std::unique_ptr<TCursor> TLocalSQL::SortItself(const QString& sql, const QString& databaseName)
{
    std::optional<TOwnSort> sort = PlanOwnSort(QuoteBracketedNames(sql, !databaseName.isEmpty()));
    if (!sort)
        return nullptr;
    sqlite3_stmt* inner = nullptr;
    sort->Inner = LargestTableFirst(sort->Inner, sort->ExpectedRows);
    try {
        inner = PrepareStatement(sort->Inner, databaseName);
    } catch (const EDatabaseError&) {
        return nullptr;
    }
    if (!TSortedCursor::CanSort(FDb, inner, *sort)) {
        sqlite3_finalize(inner);
        return nullptr;
    }
    std::unique_ptr<TCursor> sorted = TSortedCursor::Sort(FDb, inner, *sort);
    if (!sorted)
        FSQLiteSorts.insert(sql);
    return sorted;
}

void TLocalSQL::RefuseNul(const QString& sql)
{
    // The engines take a statement as a C string: everything after a NUL
    // would be dropped without a word (the criteria after it, the ORDER BY)
    // and the rows would be wrong.
    if (sql.contains(QChar(0)))
        throw EDatabaseError(QStringLiteral("The statement holds a NUL character (code 0), which no database "
                                           "takes; it cannot run"));
}

TDriver* TLocalSQL::FindServer(const TDatabaseResolver& session, const QString& sql, const QString& databaseName,
                               TAliasInfo& server, TStatementLimit& limit)
{
    // The databases the statement reads: the alias of each ':ALIAS:TABLE',
    // the folder of each quoted file path, and the query's database when
    // the statement names tables in brackets or names none at all.
    static const QRegularExpression aliasPath(QStringLiteral("^:([^:]+):(.+)$"));
    QList<TAliasInfo> databases;
    const auto note = [&databases](const TAliasInfo& info) {
        if (std::none_of(databases.cbegin(), databases.cend(), [&](const TAliasInfo& d) { return d.Name == info.Name; }))
            databases.append(info);
    };
    bool bracketed = false;
    for (const TSQLReference& ref : ScanSQLReferences(sql, !databaseName.isEmpty())) {
        if (!ref.Table)
            continue;
        if (ref.Bracketed)
            bracketed = true;
        else if (const auto match = aliasPath.match(ref.Name); match.hasMatch())
            note(session.GetAliasInfo(match.captured(1)));
        else if (IsFileReference(session, ref.Name))
            note(session.ResolveDatabase(QFileInfo(ref.Name).absolutePath() + u'/'));
    }
    if (!databaseName.isEmpty() && (bracketed || databases.isEmpty()))
        note(session.ResolveDatabase(databaseName));
    limit = TStatementLimit::Of(databases);
    limit.Apply();

    for (const TAliasInfo& database : databases) {
        TDriver* driver = FindDriver(database.Driver);
        if (!driver || !driver->RunsSQL())
            continue;
        // A server's tables never come into the local engine, so they
        // cannot be joined with anything there.
        for (const TAliasInfo& other : databases) {
            if (other.Name != database.Name)
                throw EDatabaseError(QStringLiteral("Tables of the database server %1 cannot be joined with "
                                                   "tables of %2 in one statement")
                                         .arg(database.Name, other.Name));
        }
        server = database;
        return driver;
    }
    return nullptr;
}

sqlite3_stmt* TLocalSQL::PrepareStatement(const QString& sql, const QString& databaseName)
{
    const QByteArray text = QuoteBracketedNames(sql, !databaseName.isEmpty()).toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(FDb, text.constData(), int(text.size()), &statement, &tail) != SQLITE_OK)
        RaiseSQLiteError(FDb);
    if (!statement)
        throw EDatabaseError(QStringLiteral("No SQL statement available"));
    if (!QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(statement);
        throw EDatabaseError(QStringLiteral("Only one SQL statement can be run at a time"));
    }
    if (!sqlite3_stmt_readonly(statement)) {
        sqlite3_finalize(statement);
        throw EDatabaseError(QStringLiteral("Only queries that read data can be run"));
    }
    return statement;
}

std::unique_ptr<TCursor> TLocalSQL::Execute(const TDatabaseResolver& session, const QString& sql,
                                            const QString& databaseName, TRowReading reading)
{
    RefuseNul(sql);
    ++FStatement;
    DropUnusedTables();
    // A statement over the tables of one database server runs there.
    TAliasInfo server;
    TStatementLimit limit;
    if (TDriver* driver = FindServer(session, sql, databaseName, server, limit))
        return driver->ExecuteOnServer(server, sql);
    std::unique_ptr<TCursor> cursor = ExecuteLocally(session, sql, databaseName, reading, limit);
    // A grid shows the rows at once and reads them again should the check
    // find other kinds.
    if (reading == TRowReading::FirstRowsAtOnce) {
        QList<std::shared_ptr<TKindVerification>> checks = KindChecks();
        return checks.isEmpty() ? std::move(cursor) : CursorBeforeKindChecks(std::move(cursor), std::move(checks));
    }
    // Otherwise the rows of a table whose kinds came from its first rows
    // wait for the check of the rest, which ran while the statement was
    // prepared (and, sorted by the engine, read). Where they do not hold,
    // the statement runs again over the table loaded with the kinds of all
    // cells.
    if (!KindsHold().isEmpty()) {
        cursor.reset();
        cursor = ExecuteLocally(session, sql, databaseName, reading, limit);
        // Loaded again, its reader knows the kinds of every cell, unless
        // the file changed in the meantime.
        if (const QString changed = KindsHold(); !changed.isEmpty())
            RaiseTableChanged(changed);
    }
    return cursor;
}

bool TLocalSQL::KindsFailed(TLoaded& loaded)
{
    if (!loaded.Verification)
        return false;
    // A check that raised counts as Wrong: loaded again, the file raises
    // its error where it is read.
    const TKindsState state = loaded.Verification->State();
    if (state == TKindsState::Known)
        loaded.Verification.reset();
    return state == TKindsState::Wrong;
}

QList<std::shared_ptr<TKindVerification>> TLocalSQL::KindChecks() const
{
    QList<std::shared_ptr<TKindVerification>> checks;
    for (const TLoaded& loaded : FLoaded) {
        if (loaded.Verification && FReadTables.contains(QualifiedName(loaded)))
            checks.append(loaded.Verification);
    }
    return checks;
}

QString TLocalSQL::KindsHold()
{
    QString failed;
    for (auto it = FLoaded.begin(); it != FLoaded.end(); ++it) {
        if (!it->Verification || !FReadTables.contains(QualifiedName(*it)))
            continue;
        if (it->Verification->Holds())
            it->Verification.reset();
        else if (failed.isEmpty())
            failed = it.key();
    }
    return failed;
}

std::unique_ptr<TCursor> TLocalSQL::ExecuteLocally(const TDatabaseResolver& session, const QString& sql,
                                                   const QString& databaseName, TRowReading reading,
                                                   const TStatementLimit& limit)
{
    PrepareTables(session, sql, databaseName);
    // Only tables the engine loaded get indexes or its own sort: a
    // statement over databases alone goes straight to running.
    const QString quoted = QuoteBracketedNames(sql, !databaseName.isEmpty());
    const bool loaded = ReadsLoadedTables();
    QStringList plan = loaded ? PlanDetails(FDb, quoted) : QStringList();
    if (AddJoinIndexes(sql, plan))
        plan = PlanDetails(FDb, quoted); // the new indexes may spare a sort
    sqlite3_stmt* statement = PrepareStatement(sql, databaseName);
    // Over tables loaded from files SQLite sorts a large join row by row
    // through B-trees, or looks rows up in key order to avoid the sort;
    // reading the rows as they come and sorting them in memory is several
    // times faster. The second way gives its first rows at once, though,
    // which a grid is waiting for: it is kept unless the rows are read
    // front to back. A result whose rows tie is sorted by SQLite after
    // all, and so is every later run of the same statement.
    if (SortsItself && loaded && !FSQLiteSorts.contains(sql) &&
        (reading == TRowReading::FrontToBack || SQLiteSorts(plan))) {
        try {
            if (std::unique_ptr<TCursor> sorted = SortItself(sql, databaseName)) {
                sqlite3_finalize(statement);
                return sorted;
            }
        } catch (...) {
            sqlite3_finalize(statement);
            throw;
        }
    }
    auto cursor = std::make_unique<TSQLiteCursor>(FDb, statement, false);
    cursor->SetLimit(limit);
    return cursor;
}

QString TLocalSQL::StatementAsSent(const TDatabaseResolver& session, const QString& sql, const QString& databaseName)
{
    RefuseNul(sql);
    TAliasInfo server;
    TStatementLimit limit;
    if (TDriver* driver = FindServer(session, sql, databaseName, server, limit))
        return driver->StatementOnServer(server, sql);
    return QuoteBracketedNames(sql, !databaseName.isEmpty());
}

void TLocalSQL::Check(const TDatabaseResolver& session, const QString& sql, const QString& databaseName)
{
    RefuseNul(sql);
    TAliasInfo server;
    TStatementLimit limit;
    if (TDriver* driver = FindServer(session, sql, databaseName, server, limit)) {
        driver->CheckOnServer(server, sql);
        return;
    }
    // The tables are made readable as for running, but a check is no
    // statement that reads them: a large file stays where it lies until
    // the statement itself reads it, and no copy is made for the check.
    {
        FChecking = true;
        const auto checked = qScopeGuard([this] { FChecking = false; });
        PrepareTables(session, sql, databaseName);
    }
    sqlite3_finalize(PrepareStatement(sql, databaseName));
}
