#include "TableCopy.h"

#include "Exception.h"
#include "FieldType.h"
#include "FileTable.h"
#include "LongWork.h"
#include "LocalSQL.h"
#include "SQLiteCursor.h"

#include <QFile>

#include <chrono>
#include <thread>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace orvoquery;

namespace {

// A cursor of the copy's source that waits, between stretches of rows,
// while the engine works for the user on another thread: the copy takes
// no processor, memory bandwidth or disk from a statement being run.
class TYieldingCursor : public TCursor {
public:
    TYieldingCursor(std::unique_ptr<TCursor> inner, const std::atomic<bool>& stop)
        : FInner(std::move(inner)), FStop(stop)
    {
    }

    QList<TFieldDef> FieldDefs() const override { return FInner->FieldDefs(); }
    bool Next(QVariantList& row) override
    {
        Yield();
        return FInner->Next(row);
    }
    bool Step() override
    {
        Yield();
        return FInner->Step();
    }
    QVariant Value(int column) override { return FInner->Value(column); }
    bool HasRawValues() const override { return FInner->HasRawValues(); }
    TRawValue RawValue(int column) override { return FInner->RawValue(column); }
    QVariant ValueOf(const TRawValue& raw, int column) const override { return FInner->ValueOf(raw, column); }
    bool StoredColumn(int column, TRawValue& raw) override { return FInner->StoredColumn(column, raw); }
    bool CanSeek() const override { return FInner->CanSeek(); }
    qint64 RowCountEstimate() const override { return FInner->RowCountEstimate(); }
    void Rewind() override { FInner->Rewind(); }
    qint64 RowPosition() const override { return FInner->RowPosition(); }
    void SeekRow(qint64 position) override { FInner->SeekRow(position); }
    void PrefetchRow(qint64 position) const override { FInner->PrefetchRow(position); }

private:
    void Yield()
    {
        if ((++FRows & 0xfff) == 0) {
            while (TLongWork::AnyRunning() && !FStop.load(std::memory_order_acquire))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A copy that is to stop ends its statement here, with an error.
        if (FStop.load(std::memory_order_relaxed))
            throw EDatabaseError(QStringLiteral("The copy was stopped"));
    }

    std::unique_ptr<TCursor> FInner;
    const std::atomic<bool>& FStop;
    qint64 FRows = 0;
};

} // namespace

void orvoquery::WriteTableCopy(sqlite3* db, const QString& schema, const QString& name, const QString& from,
                               const QList<TFieldDef>& defs, const QList<QString>& indexed, bool& keyed)
{
    const QString table = schema + u'.' + QuoteSQLName(name);
    QStringList columns;
    QStringList values;
    for (const TFieldDef& def : defs) {
        columns.append(QuoteSQLName(def.Name) + u' ' + DeclTypeOfFieldDef(def));
        values.append(QuoteSQLName(def.Name));
    }
    // As for a table copied at once, an integer first column becomes the
    // row key when it is one. A NULL would be given a number by SQLite:
    // it is made a text, which no key takes.
    keyed = IsIntegerKind(defs.first().DataType);
    if (keyed) {
        QStringList keyColumns = columns;
        QStringList keyValues = values;
        keyColumns.first() = QuoteSQLName(defs.first().Name) + QStringLiteral(" INTEGER PRIMARY KEY");
        keyValues.first() = QStringLiteral("CASE WHEN %1 IS NULL THEN 'no key' ELSE %1 END").arg(values.first());
        ExecSQLite(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(table, keyColumns.join(u',')));
        const QByteArray copy =
            QStringLiteral("INSERT INTO %1 SELECT %2 FROM %3").arg(table, keyValues.join(u','), from).toUtf8();
        if (sqlite3_exec(db, copy.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            // Only a value that is no key may fail here; a file that cannot
            // be read fails the copy below again, with its own message.
            ExecSQLite(db, QStringLiteral("DROP TABLE %1").arg(table));
            keyed = false;
        }
    }
    if (!keyed) {
        ExecSQLite(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(u',')));
        ExecSQLite(db, QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(table, from));
    }
    // The columns earlier statements looked rows up by get their index now,
    // while the copy is written.
    for (const QString& column : indexed) {
        if (keyed && column.compare(defs.first().Name, Qt::CaseInsensitive) == 0)
            continue;
        ExecSQLite(db, QStringLiteral("CREATE INDEX %1.%2 ON %3 (%4)")
                       .arg(schema, QuoteSQLName(name + u':' + column), QuoteSQLName(name), QuoteSQLName(column)));
    }
}

TTableCopy::TTableCopy(QString key, QString file, QString name, QList<TFieldDef> defs, QList<QString> indexed,
                       TOpenProc open)
    : FKey(std::move(key)), FFile(std::move(file)), FName(std::move(name)), FDefs(std::move(defs)), FIndexed(std::move(indexed)),
      FOpen(std::move(open))
{
    FThread = std::thread([this] { Run(); });
}

TTableCopy::~TTableCopy()
{
    FStop.store(true, std::memory_order_release);
    {
        const std::lock_guard lock(FConnectionLock);
        if (FDb)
            sqlite3_interrupt(FDb);
    }
    if (FThread.joinable())
        FThread.join();
    if (!FTaken)
        QFile::remove(FFile);
}

void TTableCopy::Wait()
{
    if (FThread.joinable())
        FThread.join();
}

void TTableCopy::Run()
{
    // Only what a core has left over goes to the copy: the statements the
    // user waits for keep both cores.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 19);
    sqlite3* db = nullptr;
    try {
        QFile::remove(FFile);
        const int rc = sqlite3_open_v2(QFile::encodeName(FFile).constData(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        {
            const std::lock_guard lock(FConnectionLock);
            FDb = db;
        }
        if (rc != SQLITE_OK)
            RaiseSQLiteError(db, QStringLiteral("Cannot create %1").arg(FFile));
        if (FStop.load(std::memory_order_acquire))
            throw EDatabaseError(QStringLiteral("The copy was stopped"));
        // An interrupt that comes between two statements is lost; the
        // stop is asked for by every statement as it runs instead (the
        // index sorts at the end read no rows of the file).
        sqlite3_progress_handler(
            db, 1000, [](void* stop) { return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0; }, &FStop);
        // Nothing of a copy needs to survive a crash, and one that fails
        // is thrown away whole; the journal in memory only rolls back the
        // keyed attempt when its key turns out not to be one.
        ExecSQLite(db, QStringLiteral("PRAGMA journal_mode = MEMORY"));
        ExecSQLite(db, QStringLiteral("PRAGMA synchronous = OFF"));
        ExecSQLite(db, QStringLiteral("PRAGMA temp_store = MEMORY"));
        // Rows are read between the user's statements only.
        const TOpenProc open = [this] { return std::make_unique<TYieldingCursor>(FOpen(), FStop); };
        TFileTables tables(db);
        tables.Create(QStringLiteral("temp.source"), std::make_shared<TFileTableSource>(FKey, open, open()));
        WriteTableCopy(db, QStringLiteral("main"), FName, QStringLiteral("temp.source"), FDefs, FIndexed, FKeyed);
        ExecSQLite(db, QStringLiteral("DROP TABLE temp.source"));
        FSucceeded = true;
    } catch (const std::exception& e) {
        FError = QString::fromUtf8(e.what());
        FSucceeded = false;
    }
    {
        const std::lock_guard lock(FConnectionLock);
        FDb = nullptr;
    }
    sqlite3_close_v2(db);
    FFinished.store(true, std::memory_order_release);
}
