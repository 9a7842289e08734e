#pragma once

#include "Cursor.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

// A copy of a table file's rows into a SQLite database file of its own,
// made on a thread of its own at the lowest priority, reading the file
// only while the engine runs no statement for the user (meanwhile the
// statements read the file where it lies). The engine takes the finished
// file into its connection between statements; until then nothing waits
// for it, so no statement is slowed by the copy.
class TTableCopy {
public:
    using TOpenProc = std::function<std::unique_ptr<TCursor>()>;

    // Starts copying the rows of Open() (called on the copy's thread) into
    // table Name of the new database File, with an index on each field of
    // Indexed. Open must give cursors that may be read on any thread; Key
    // names the source (a file's path).
    TTableCopy(QString key, QString file, QString name, QList<TFieldDef> defs, QList<QString> indexed,
               TOpenProc open);
    // Stops a copy still running and waits for its thread; removes the file
    // unless it was taken.
    ~TTableCopy();
    TTableCopy(const TTableCopy&) = delete;
    TTableCopy& operator=(const TTableCopy&) = delete;

    bool Finished() const { return FFinished.load(std::memory_order_acquire); }
    void Wait();
    // After Finished: whether the file holds the whole table, and whether
    // its first field became the row key.
    bool Succeeded() const { return FSucceeded; }
    bool Keyed() const { return FKeyed; }
    const QString& Error() const { return FError; }

    const QString& File() const { return FFile; }
    const QString& Name() const { return FName; }
    const QList<TFieldDef>& FieldDefs() const { return FDefs; }
    const QList<QString>& Indexed() const { return FIndexed; }
    // The file is the engine's now: it outlives this copy.
    void Take() { FTaken = true; }

private:
    void Run();

    QString FKey;
    QString FFile;
    QString FName;
    QList<TFieldDef> FDefs;
    QList<QString> FIndexed;
    TOpenProc FOpen;
    bool FSucceeded = false;
    bool FKeyed = false;
    bool FTaken = false;
    QString FError;
    std::mutex FConnectionLock; // guards FDb against an interrupt as it closes
    sqlite3* FDb = nullptr;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FFinished{false};
    std::thread FThread;
};

namespace orvoquery {

// Writes table Schema.Name on Db from the rows of the table From, with
// columns of Defs and an index on each field of Indexed. An integer first
// field becomes the row key when it is one (Keyed says whether it did).
// Raises the engine's error.
void WriteTableCopy(sqlite3* db, const QString& schema, const QString& name, const QString& from,
                    const QList<TFieldDef>& defs, const QList<QString>& indexed, bool& keyed);

} // namespace orvoquery
