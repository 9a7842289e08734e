/*
 * Shared support for the fuzz targets: one QCoreApplication built on the first call, the splitting
 * of an input into a main file and companion files at marker lines, a private temporary folder
 * those files are written into, a session whose ExecuteSQL always throws, and a row reader that
 * checks each row's width and then seeks back to sampled rows. A target calls InitFuzzTarget
 * first, then SplitFuzzBundle, then the bundle Write, whose Empty step clears the previous input's
 * files. Rejected and Note print only when OQFUZZ_VERBOSE is set.
 */
#include "FuzzSupport.h"

#include "Cursor.h"
#include "Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace orvoquery;

namespace {

const QByteArray kMarker = QByteArrayLiteral("#OQFUZZ:");

} // namespace

void InitFuzzTarget()
{
    // Static because QCoreApplication keeps references to argc and argv, which must outlive it;
    // the static app is also built only once however often this is called.
    static int argc = 1;
    static char name[] = "oqfuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

TFuzzBundle SplitFuzzBundle(const uint8_t* data, size_t size, const QStringList& allowed)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    TFuzzBundle bundle;
    QByteArray* target = &bundle.Main;
    qsizetype at = 0; // where the current file's bytes start
    qsizetype search = 0;
    for (;;) {
        const qsizetype next = input.indexOf(kMarker, search);
        if (next < 0)
            break;
        search = next + 1;
        // A marker counts only at the start of the input or of a line.
        if (next > 0 && input.at(next - 1) != '\n')
            continue;
        const qsizetype lineEnd = input.indexOf('\n', next);
        // A marker line with no line break after it ends the split, and its bytes stay in the
        // current file.
        if (lineEnd < 0)
            break;
        const QString suffix =
            QString::fromLatin1(input.mid(next + kMarker.size(), lineEnd - next - kMarker.size()));
        // A suffix that is not allowed is skipped, so its marker line stays inside the current
        // file's bytes.
        if (!allowed.contains(suffix))
            continue;
        // The line break before the marker belongs to the marker.
        target->append(input.mid(at, (next > at ? next - 1 : next) - at));
        // Example: "abc\n#OQFUZZ:.mb\nxyz" gives Main "abc" and companion ".mb" "xyz"; a repeated
        // suffix appends to the same entry.
        target = &bundle.Companions[suffix];
        at = lineEnd + 1;
        search = at;
    }
    target->append(input.mid(at));
    return bundle;
}

TFuzzFolder::TFuzzFolder()
{
    // /dev/shm keeps the file writes of millions of runs off the disk.
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                             : QDir::tempPath();
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("/oqfuzz-XXXXXX"));
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's name; if it
    // fails, the run aborts.
    if (!mkdtemp(pattern.data()))
        std::abort();
    FPath = QFile::decodeName(pattern);
}

TFuzzFolder::~TFuzzFolder()
{
    QDir(FPath).removeRecursively();
}

void TFuzzFolder::Empty()
{
    const QDir folder(FPath);
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(entry));
}

QString TFuzzFolder::Write(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(FPath).filePath(name);
    QFile file(path);
    // A failed open or a short write aborts, because a partial file would be read as if it were
    // the input.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

QString TFuzzFolder::Write(const QString& mainSuffix, const TFuzzBundle& bundle)
{
    // Clearing first keeps the previous input's companion files from being read beside this one.
    Empty();
    for (auto it = bundle.Companions.cbegin(); it != bundle.Companions.cend(); ++it)
        Write(QStringLiteral("t") + it.key(), it.value());
    return Write(QStringLiteral("t") + mainSuffix, bundle.Main);
}

TFuzzFolder& FuzzFolder()
{
    static TFuzzFolder folder;
    return folder;
}

TFuzzSession::TFuzzSession()
{
    AddAlias(QStringLiteral("NWIND"), QStringLiteral("MSACCESS"),
             {{QStringLiteral("path"), QStringLiteral("/nonexistent/nwind.mdb")}});
}

std::unique_ptr<TCursor> TFuzzSession::ExecuteSQL(const QString&, const QString&, TRowReading)
{
    // Every call throws, so a query bound to this session gets only as far as running its SQL.
    throw EDatabaseError(QStringLiteral("The fuzz session runs no SQL"));
}

void ReadAllRows(TCursor& cursor, qint64 maxRows)
{
    const QList<TFieldDef> defs = cursor.FieldDefs();
    QVariantList row;
    // Rows to go back to: a cursor that can seek must give them again as
    // it gave them the first time.
    QList<QPair<qint64, QVariantList>> seen;
    for (qint64 n = 0; maxRows < 0 || n < maxRows; ++n) {
        if (!cursor.Next(row)) {
            Note(QStringLiteral("%1 rows of %2 fields").arg(n).arg(defs.size()));
            break;
        }
        if (row.size() != defs.size())
            __builtin_trap();
        // Every value is turned into text, as the grid shows it.
        for (const QVariant& value : std::as_const(row))
            (void)value.toString();
        // Keeps rows 0 to 7 and then every seventh row, at most 32, with their positions, and only
        // when the cursor can seek.
        if (cursor.CanSeek() && (n < 8 || n % 7 == 0) && seen.size() < 32)
            seen.append({cursor.RowPosition(), row});
    }
    if (seen.isEmpty())
        return;
    try {
        // Rewind then Step must land on row 0, which is always the first sample.
        cursor.Rewind();
        if (!cursor.Step())
            __builtin_trap();
        for (int i = 0; i < defs.size(); ++i) {
            if (cursor.Value(i) != seen.first().second.at(i))
                __builtin_trap();
        }
        // Going through the samples in reverse order makes the seeks move backward.
        for (auto it = seen.crbegin(); it != seen.crend(); ++it) {
            cursor.SeekRow(it->first);
            for (int i = 0; i < defs.size(); ++i) {
                if (cursor.Value(i) != it->second.at(i))
                    __builtin_trap();
            }
        }
    } catch (const Exception&) {
        // A row read once is read again: going back never fails.
        __builtin_trap();
    }
}

namespace {

bool Verbose()
{
    // Read once per process, so later changes to the variable are not seen.
    static const bool verbose = qEnvironmentVariableIsSet("OQFUZZ_VERBOSE");
    return verbose;
}

} // namespace

void Rejected(const Exception& error)
{
    if (Verbose())
        fprintf(stderr, "rejected: %s\n", error.what());
}

void Note(const QString& text)
{
    if (Verbose())
        fprintf(stderr, "%s\n", qPrintable(text));
}
