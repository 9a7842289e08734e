#pragma once

// What the fuzz targets share: the Qt application object, a private folder
// for the files a reader wants by path, and a session that never runs SQL.

#include "Session.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace orvoquery {
class Exception;
}
class TCursor;

// Makes the one QCoreApplication of the process; call from
// LLVMFuzzerInitialize.
void InitFuzzTarget();

// An input split into a file and the files that go beside it. The bytes
// after a line "#OQFUZZ:.suffix" up to the next such line are the
// companion file of that suffix (a memo file, a code page file); everything
// before the first one is the main file. A suffix not in Allowed is kept
// with the bytes before it, so every input is still read as a table.
struct TFuzzBundle {
    QByteArray Main;
    QMap<QString, QByteArray> Companions;
};
TFuzzBundle SplitFuzzBundle(const uint8_t* data, size_t size, const QStringList& allowed);

// A folder of its own for the files of one run, on a memory file system
// when there is one. Write replaces the folder's content with the given
// files ("t" + suffix each) and returns the main file's path.
class TFuzzFolder {
public:
    TFuzzFolder();
    ~TFuzzFolder();
    QString Write(const QString& mainSuffix, const TFuzzBundle& bundle);
    QString Write(const QString& name, const QByteArray& bytes);

private:
    void Empty();
    QString FPath;
};

// The process's folder, removed at exit.
TFuzzFolder& FuzzFolder();

// The session the model targets give their query: it knows an Access alias
// (so that SQL generation takes its bracket path too) and refuses to run
// SQL, so that a stored "Active = true" cannot make a fuzz input execute
// statements or touch files.
class TFuzzSession : public TSession {
public:
    TFuzzSession();
    std::unique_ptr<TCursor> ExecuteSQL(const QString& sql, const QString& databaseName, TRowReading reading) override;
};

// Reads every row of Cursor, at most MaxRows; a row whose value count
// differs from the field count is a fault (trap).
void ReadAllRows(TCursor& cursor, qint64 maxRows = -1);

// An input the reader refused, as it should refuse damaged data; printed
// when OQFUZZ_VERBOSE is set, to see how far a seed gets.
void Rejected(const orvoquery::Exception& error);
// Other progress, printed likewise.
void Note(const QString& text);
