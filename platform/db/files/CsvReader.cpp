#include "CsvReader.h"

#include "Exception.h"
#include "FilePaths.h"
#include "LongWork.h"
#include "TableFileSupport.h"

#include <QDate>
#include <QHash>
#include <QMutex>
#include <QDateTime>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <future>
#include <optional>
#include <array>
#include <cmath>
#include <cstring>

using namespace orvoquery;

// The kinds are inferred from every cell: a column of whole numbers with
// one "n/a" in its last row must read as text, or that row's value would
// be lost. A reader that takes them from the first records is trusted only
// once its KindsCheck has read the rest. The scan only classifies bytes;
// rows are decoded one by one as Next() asks for them.

namespace {

constexpr qsizetype ChunkSize = 64 * 1024;

// Digits with an optional sign. A leading zero ("007", "02134") marks a
// code rather than a number, so such cells stay text and keep their zeros.
bool IsWholeNumber(const QByteArray& cell)
{
    qsizetype i = (cell.startsWith('-') || cell.startsWith('+')) ? 1 : 0;
    if (i == cell.size())
        return false;
    if (cell[i] == '0' && i + 1 < cell.size())
        return false;
    for (; i < cell.size(); ++i) {
        if (cell[i] < '0' || cell[i] > '9')
            return false;
    }
    return true;
}

// A decimal number: sign, digits with at most one point, an optional
// exponent. Spelled-out specials ("nan", "inf") are text.
bool IsDecimalNumber(const QByteArray& cell)
{
    qsizetype i = (cell.startsWith('-') || cell.startsWith('+')) ? 1 : 0;
    const qsizetype start = i;
    int digits = 0;
    bool point = false;
    for (; i < cell.size(); ++i) {
        const char c = cell[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (cell[start] == '0' && start + 1 < cell.size() && cell[start + 1] >= '0' && cell[start + 1] <= '9')
        return false;
    if (i < cell.size() && (cell[i] == 'e' || cell[i] == 'E')) {
        ++i;
        if (i < cell.size() && (cell[i] == '-' || cell[i] == '+'))
            ++i;
        const qsizetype exponent = i;
        while (i < cell.size() && cell[i] >= '0' && cell[i] <= '9')
            ++i;
        if (i == exponent)
            return false;
    }
    return i == cell.size();
}

// "yyyy-MM-dd", digits only; checked without making a QString, since the
// scan at open checks every cell of a column of dates.
QDate ParseDate(const QByteArray& cell)
{
    if (cell.size() != 10 || cell[4] != '-' || cell[7] != '-')
        return QDate();
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int part = 0; part < 3; ++part) {
        for (int i = starts[part]; i < starts[part] + lengths[part]; ++i) {
            if (cell[i] < '0' || cell[i] > '9')
                return QDate();
            parts[part] = parts[part] * 10 + (cell[i] - '0');
        }
    }
    return QDate(parts[0], parts[1], parts[2]);
}

// "yyyy-MM-ddTHH:mm[:ss[.zzz]]", a blank allowed in place of the T, with an
// optional "Z" or UTC offset. Without a zone the wall clock time is kept as
// UTC, so no local daylight saving rule can move or reject it.
QDateTime ParseDateTime(const QByteArray& cell)
{
    if (cell.size() < 16 || (cell[10] != 'T' && cell[10] != ' '))
        return QDateTime();
    const QDate date = ParseDate(cell.left(10));
    if (!date.isValid())
        return QDateTime();
    const QByteArray clock = cell.mid(11);
    const bool zoned = clock.endsWith('Z') || clock.lastIndexOf('+') > 0 || clock.lastIndexOf('-') > 0;
    if (zoned) {
        QByteArray text = cell;
        text[10] = 'T';
        const QDateTime moment = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
        return moment.isValid() ? moment.toUTC() : QDateTime();
    }
    if (clock.size() < 5 || clock[2] != ':')
        return QDateTime();
    const QTime time = QTime::fromString(QString::fromLatin1(clock), Qt::ISODateWithMs);
    if (!time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

bool ParseBoolean(const QByteArray& cell, bool& value)
{
    if (cell.compare("true", Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (cell.compare("false", Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    return false;
}

bool IsAscii(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (quint8(c) >= 0x80)
            return false;
    }
    return true;
}

// What the cells of one column seen so far allow it to be.
struct TColumnGuess {
    bool Seen = false;
    bool Int32 = true;
    bool Int64 = true;
    bool Number = true;
    bool Date = true;
    bool DateOrDateTime = true;
    bool Boolean = true;
    qsizetype MaxLength = 0;

    void Observe(const QByteArray& cell)
    {
        if (cell.isEmpty())
            return;
        Seen = true;
        MaxLength = qMax(MaxLength, cell.size());
        if (Int64 || Int32) {
            bool ok = false;
            const qint64 value = IsWholeNumber(cell) ? cell.toLongLong(&ok) : 0;
            Int64 = Int64 && ok;
            Int32 = Int32 && ok && value >= std::numeric_limits<qint32>::min()
                    && value <= std::numeric_limits<qint32>::max();
        }
        if (Number) {
            // A short number is finite whatever its digits; only a long
            // one, or one with an exponent, is converted to be sure.
            const bool plain = cell.size() < 300 && !cell.contains('e') && !cell.contains('E');
            bool ok = IsDecimalNumber(cell);
            if (ok && !plain) {
                const double value = cell.toDouble(&ok);
                ok = ok && std::isfinite(value);
            }
            Number = ok;
        }
        if (Date || DateOrDateTime) {
            const bool date = ParseDate(cell).isValid();
            Date = Date && date;
            DateOrDateTime = DateOrDateTime && (date || ParseDateTime(cell).isValid());
        }
        if (Boolean) {
            bool value = false;
            Boolean = ParseBoolean(cell, value);
        }
    }

    void Merge(const TColumnGuess& other)
    {
        Seen = Seen || other.Seen;
        Int32 = Int32 && other.Int32;
        Int64 = Int64 && other.Int64;
        Number = Number && other.Number;
        Date = Date && other.Date;
        DateOrDateTime = DateOrDateTime && other.DateOrDateTime;
        Boolean = Boolean && other.Boolean;
        MaxLength = qMax(MaxLength, other.MaxLength);
    }

    TFieldType Kind() const
    {
        if (!Seen)
            return TFieldType::ftString;
        if (Int32)
            return TFieldType::ftInteger;
        if (Int64)
            return TFieldType::ftLargeint;
        if (Number)
            return TFieldType::ftFloat;
        if (Date)
            return TFieldType::ftDate;
        if (DateOrDateTime)
            return TFieldType::ftDateTime;
        if (Boolean)
            return TFieldType::ftBoolean;
        return TFieldType::ftString;
    }
};

// What a scan of all cells of a file found, for the file as it was then.
struct TKnownKinds {
    TFileStamp Stamp;
    QList<TFieldDef> Fields;
    bool Utf8 = false;
    qint64 Records = 0;
};

// By path. A handful of files is all a session reads at once; the few
// bytes each takes are dropped together when there are many.
QMutex KnownKindsLock;
QHash<QString, TKnownKinds> KnownKinds;
constexpr qsizetype MaxKnownKinds = 256;

} // namespace

void TCsvReader::ForgetKnownKinds()
{
    const QMutexLocker locker(&KnownKindsLock);
    KnownKinds.clear();
}

// What the scan at open found out about the cells.
struct TCsvReader::TScan {
    QList<TColumnGuess> Guesses;
    bool Utf8 = true;
    qint64 Records = 0;

    void Merge(const TScan& other)
    {
        for (qsizetype i = 0; i < Guesses.size() && i < other.Guesses.size(); ++i)
            Guesses[i].Merge(other.Guesses.at(i));
        Utf8 = Utf8 && other.Utf8;
        Records += other.Records;
    }
};

TCsvReader::TCsvReader(const QString& path, TKindSource kinds) : TCsvReader(path, kinds, nullptr) {}

TCsvReader::TCsvReader(const QString& path, TKindSource kinds, const std::atomic<bool>* stop)
    : FPath(path), FFile(path)
{
    if (!FFile.open(QIODevice::ReadOnly))
        RaiseUnreadableTableFile(FPath, FFile.errorString());
    // Mapped, the file is parsed where it lies and a row looked up costs no
    // read; a file that cannot be mapped is read a chunk at a time.
    FFileSize = FFile.size();
    if (FFileSize > 0 && FMapping.Map(FFile.handle(), FFileSize))
        FMap = FMapping.Data();
    if (FFile.peek(3) == QByteArray("\xEF\xBB\xBF", 3))
        FDataStart = 3;
    SeekTo(FDataStart);

    QList<QByteArray> header;
    if (!ReadRecord(header))
        Corrupt(QStringLiteral("no header row"));
    const qint64 dataStart = FBufferStart + FPos;
    const TFileStamp stamp = FileStampOf(FFile.handle());
    if (kinds == TKindSource::FirstRows) {
        const QMutexLocker locker(&KnownKindsLock);
        if (const auto known = KnownKinds.constFind(FPath); known != KnownKinds.cend() && known->Stamp == stamp) {
            FFields = known->Fields;
            FUtf8 = known->Utf8;
            FRecordCount = known->Records;
            FDecoder = FUtf8 ? QStringDecoder(QStringConverter::Utf8) : LegacyTextDecoder(nullptr);
            Rewind();
            return;
        }
    }
    TScan scan;
    scan.Guesses.resize(header.size());
    scan.Utf8 = IsAscii(header.join());
    if (kinds == TKindSource::FirstRows && FFileSize - dataStart >= 4 * SampleBytes) {
        // The records that start in the first bytes; the count of all of
        // them is guessed from theirs.
        Scan(dataStart + SampleBytes, scan, nullptr);
        const qint64 sampled = qMax<qint64>(1, FBufferStart + FPos - dataStart);
        scan.Records = qint64(double(scan.Records) * double(FFileSize - dataStart) / double(sampled));
        FFirstRowsKinds = true;
    } else {
        ScanAll(dataStart, scan, stop);
    }
    FRecordCount = scan.Records;
    QList<TColumnGuess>& guesses = scan.Guesses;
    bool utf8 = scan.Utf8;
    if (utf8) {
        for (const QByteArray& name : std::as_const(header)) {
            QStringDecoder check(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            const QString decoded = check.decode(name);
            utf8 = utf8 && !check.hasError();
        }
    }
    FUtf8 = utf8;
    FDecoder = utf8 ? QStringDecoder(QStringConverter::Utf8) : LegacyTextDecoder(nullptr);

    // Fields are found by name, so every column gets a distinct one.
    QSet<QString> used;
    for (qsizetype i = 0; i < header.size(); ++i) {
        TFieldDef def;
        def.Name = DecodeField(FDecoder, header.at(i)).trimmed();
        if (def.Name.isEmpty())
            def.Name = QStringLiteral("Field%1").arg(i + 1);
        const QString base = def.Name;
        for (int n = 2; used.contains(def.Name.toLower()); ++n)
            def.Name = QStringLiteral("%1_%2").arg(base).arg(n);
        used.insert(def.Name.toLower());
        def.DataType = guesses.at(i).Kind();
        if (def.DataType == TFieldType::ftString)
            def.Size = int(qMin<qsizetype>(guesses.at(i).MaxLength, std::numeric_limits<int>::max()));
        FFields.append(def);
    }
    if (!FFirstRowsKinds && stamp.Size >= 0) {
        const QMutexLocker locker(&KnownKindsLock);
        if (KnownKinds.size() >= MaxKnownKinds)
            KnownKinds.clear();
        KnownKinds.insert(FPath, {stamp, FFields, FUtf8, FRecordCount});
    }

    Rewind();
}

void TCsvReader::ScanAll(qint64 dataStart, TScan& scan, const std::atomic<bool>* stop)
{
    // A large file is scanned in two halves at once. The second starts
    // after a line end near the middle, which may lie inside a quoted
    // cell: its findings count only when the first half's last record ends
    // right where the second began; else the first goes on to the end.
    qint64 middle = -1;
    if (FMap && FFileSize - dataStart >= ParallelScanBytes) {
        const qint64 from = dataStart + (FFileSize - dataStart) / 2;
        const auto* newline = static_cast<const uchar*>(std::memchr(FMap + from, '\n', size_t(FFileSize - from)));
        if (newline && newline + 1 < FMap + FFileSize)
            middle = newline + 1 - FMap;
    }
    std::atomic<bool> stopSecond = false;
    if (middle < 0) {
        Scan(FFileSize, scan, stop);
    } else {
        const qsizetype columns = scan.Guesses.size();
        // Stopped, the first half ends early, not where the second began:
        // that stops the second too.
        auto second = std::async(std::launch::async, [this, middle, columns, &stopSecond] {
            TScan half;
            half.Guesses.resize(columns);
            TCsvReader reader(FPath, middle);
            reader.Scan(reader.FFileSize, half, &stopSecond);
            return half;
        });
        std::optional<TScan> later;
        try {
            Scan(middle, scan, stop);
            // A record of the second half that the first read already
            // would be counted twice.
            if (FBufferStart + FPos == middle) {
                try {
                    later = second.get();
                } catch (...) {
                    // The second half could not be read on its own: the
                    // first half reads on.
                }
            }
        } catch (...) {
            stopSecond = true;
            second.wait();
            throw;
        }
        if (later) {
            scan.Merge(*later);
        } else {
            stopSecond = true;
            try {
                second.get();
            } catch (...) {
                // A guess that began inside a quoted cell may fail: the
                // first half reads on.
            }
            Scan(FFileSize, scan, stop);
        }
    }
    if (stop && stop->load())
        throw EDatabaseError(FormatMessage("Reading table file %s was stopped", {FPath}));
}


TCsvReader::TCsvReader(const QString& path, qint64 offset) : FPath(path), FFile(path)
{
    if (!FFile.open(QIODevice::ReadOnly))
        RaiseUnreadableTableFile(FPath, FFile.errorString());
    FFileSize = FFile.size();
    if (FFileSize > 0 && FMapping.Map(FFile.handle(), FFileSize))
        FMap = FMapping.Data();
    SeekTo(qMin(offset, FFileSize));
}

void TCsvReader::Scan(qint64 limit, TScan& scan, const std::atomic<bool>* stop)
{
    // Each cell is checked on its own and as a whole ("Stateless"): a
    // Windows-1252 "caf\xE9" at the end of a cell is no UTF-8 waiting for
    // its next byte, and would otherwise lose its last letter. (A decoder
    // converts only when its result is taken, so the result is kept.)
    QList<QByteArray> cells;
    while (FBufferStart + FPos < limit && ReadRecord(cells)) {
        // Reading a large file through takes a while: a cancel ends it.
        if ((++scan.Records & 0x3fff) == 0) {
            TLongWork::Poll();
            if (stop && stop->load())
                return;
        }
        const qsizetype count = qMin(cells.size(), scan.Guesses.size());
        for (qsizetype i = 0; i < count; ++i) {
            scan.Guesses[i].Observe(cells.at(i));
            if (scan.Utf8 && !IsAscii(cells.at(i))) {
                QStringDecoder check(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
                const QString decoded = check.decode(cells.at(i));
                scan.Utf8 = !check.hasError();
            }
        }
    }
}

void TCsvReader::Corrupt(const QString& reason) const
{
    RaiseCorruptTableFile(FPath, reason);
}

void TCsvReader::CheckUnchanged() const
{
    if (FMapping.Changed())
        RaiseTableChanged(FPath);
}

void TCsvReader::SeekTo(qint64 offset)
{
    if (!FMap && !FFile.seek(offset))
        RaiseUnreadableTableFile(FPath, FFile.errorString());
    FBuffer.clear();
    FPos = 0;
    FBufferStart = offset;
}

void TCsvReader::Rewind()
{
    FReleased = 0;
    FChunkSize = ChunkSize;
    SeekTo(FDataStart);
    QList<QByteArray> header;
    ReadRecord(header);
    FRecordStart = -1;
}

void TCsvReader::PrefetchRow(qint64 position) const
{
    if (FMap && position >= 0 && position < FFileSize)
        __builtin_prefetch(FMap + position);
}

void TCsvReader::SeekRow(qint64 position)
{
    // Within what was read last, no need to read the file again; else a
    // page is read rather than a whole chunk, since the rows looked up are
    // seldom next to each other.
    FChunkSize = FMap ? ChunkSize : 4096;
    FSeeking = true;
    if (position >= FBufferStart && position < FBufferStart + FBuffer.size())
        FPos = qsizetype(position - FBufferStart);
    else
        SeekTo(position);
    const bool found = Step();
    FSeeking = false;
    if (!found)
        Corrupt(QStringLiteral("no record at offset %1").arg(position));
}

bool TCsvReader::Fill()
{
    // A file cut short under the mapping reads as zeros from there on:
    // found here, at most one chunk of them has been taken for cells.
    CheckUnchanged();
    FBufferStart += FBuffer.size();
    if (FMap) {
        // A scan does not come back to what it passed: those pages leave
        // the program's memory (they stay in the system's file cache).
        if (!FSeeking && FBufferStart - ChunkSize - FReleased >= kReleaseStep)
            FReleased = ReleaseMappedPages(FMap, FReleased, FBufferStart - ChunkSize);
        const qint64 length = qMin<qint64>(FChunkSize, FFileSize - FBufferStart);
        FBuffer = length > 0 ? QByteArray::fromRawData(reinterpret_cast<const char*>(FMap + FBufferStart), length)
                             : QByteArray();
    } else {
        FBuffer = FFile.read(FChunkSize);
    }
    FPos = 0;
    return !FBuffer.isEmpty();
}

int TCsvReader::Peek()
{
    if (FPos >= FBuffer.size() && !Fill())
        return -1;
    return quint8(FBuffer.at(FPos));
}

// Reads one record's cells as raw bytes; false at the end of the file.
// Blank lines are skipped. Separators and quotes are ASCII in UTF-8 and
// Windows-1252 alike, so splitting before decoding is safe.
bool TCsvReader::ReadRecord(QList<QByteArray>& cells)
{
    // The bytes between separators, quotes and line ends are taken a run
    // at a time: a large file is mostly such runs.
    static const auto special = [] {
        std::array<bool, 256> table{};
        for (const char c : {',', '\r', '\n', '"'})
            table[quint8(c)] = true;
        return table;
    }();
    // The cells of the last record are written over, so that their
    // buffers are used again: most records are the same shape.
    qsizetype count = 0;
    const auto startCell = [this, &cells, &count]() -> QByteArray* {
        if (count == cells.size())
            cells.emplace_back();
        QByteArray* next = &cells[count++];
        // A cell that referred to the mapped file holds no buffer to use
        // again.
        if (FMap)
            *next = QByteArray();
        else
            next->resize(0);
        return next;
    };
    QByteArray* cell = startCell();
    bool inQuotes = false;
    bool started = false;
    // In a mapped file an unquoted cell is the very bytes between its
    // separators: it refers to them instead of copying them. Quoted cells
    // (and every cell of a file read a chunk at a time) are copied.
    qint64 span = FMap ? FBufferStart + FPos : -1;
    const auto endCell = [&]() {
        if (span >= 0)
            *cell = QByteArray::fromRawData(reinterpret_cast<const char*>(FMap + span), FBufferStart + FPos - 1 - span);
    };
    for (;;) {
        if (FPos >= FBuffer.size() && !Fill())
            break;
        const char* data = FBuffer.constData();
        const qsizetype size = FBuffer.size();
        if (inQuotes) {
            const auto* quote = static_cast<const char*>(std::memchr(data + FPos, '"', size_t(size - FPos)));
            if (!quote) {
                cell->append(data + FPos, size - FPos);
                FPos = size;
                continue;
            }
            cell->append(data + FPos, quote - (data + FPos));
            FPos = quote - data + 1;
            if (Peek() == '"') {
                ++FPos;
                *cell += '"';
            } else {
                inQuotes = false;
            }
            continue;
        }
        qsizetype end = FPos;
        while (end < size && !special[quint8(data[end])])
            ++end;
        if (end > FPos) {
            if (span < 0)
                cell->append(data + FPos, end - FPos);
            started = true;
            FPos = end;
        }
        if (end == size)
            continue;
        const char c = data[FPos++];
        if (c == '\r' || c == '\n') {
            const bool empty = span >= 0 ? FBufferStart + FPos - 1 == span : cell->isEmpty();
            endCell();
            if (c == '\r' && Peek() == '\n')
                ++FPos;
            if (!started && empty) {
                // A blank line: the record starts after it.
                if (FMap)
                    span = FBufferStart + FPos;
                continue;
            }
            cells.resize(count);
            CheckUnchanged();
            return true;
        }
        started = true;
        if (c == ',') {
            endCell();
            cell = startCell();
            if (FMap)
                span = FBufferStart + FPos;
        } else if (c == '"' && (span >= 0 ? FBufferStart + FPos - 1 == span : cell->isEmpty())) {
            inQuotes = true;
            span = -1;
        } else if (span < 0) {
            // A quote inside an unquoted cell is taken as it is, as most
            // spreadsheet programs do.
            *cell += c;
        }
    }
    CheckUnchanged();
    if (inQuotes)
        Corrupt(QStringLiteral("a quoted field runs to the end of the file"));
    const bool empty = span >= 0 ? FBufferStart + FPos == span : cell->isEmpty();
    if (span >= 0)
        *cell = QByteArray::fromRawData(reinterpret_cast<const char*>(FMap + span), FBufferStart + FPos - span);
    if (!started && empty) {
        cells.clear();
        return false;
    }
    cells.resize(count);
    return true;
}

QList<TFieldDef> TCsvReader::FieldDefs() const
{
    return FFields;
}

bool TCsvReader::Next(QVariantList& row)
{
    if (!Step())
        return false;
    row.clear();
    row.reserve(FFields.size());
    for (qsizetype i = 0; i < FFields.size(); ++i)
        row.append(Value(int(i)));
    return true;
}

bool TCsvReader::Step()
{
    FRecordStart = FBufferStart + FPos;
    if (ReadRecord(FCells))
        return true;
    FRecordStart = -1;
    return false;
}

QVariant TCsvReader::Value(int column)
{
    if (FRecordStart < 0 || column < 0 || column >= FFields.size() || column >= FCells.size())
        return QVariant();
    return Value(FFields.at(column).DataType, FCells.at(column));
}

bool TCsvReader::StoredColumn(int column, TRawValue& raw)
{
    // As Value reads the cell, for the kinds that need no Qt value to be
    // stored; the others go through Value.
    if (FRecordStart < 0 || column < 0 || column >= FFields.size())
        return false;
    raw = TRawValue();
    if (column >= FCells.size() || FCells.at(column).isEmpty())
        return true;
    const QByteArray& cell = FCells.at(column);
    bool ok = false;
    switch (FFields.at(column).DataType) {
    case TFieldType::ftInteger:
        raw.Integer = cell.toInt(&ok);
        raw.Kind = TRawValue::rvInteger;
        return ok;
    case TFieldType::ftLargeint:
        raw.Integer = cell.toLongLong(&ok);
        raw.Kind = TRawValue::rvInteger;
        return ok;
    case TFieldType::ftFloat:
        raw.Real = cell.toDouble(&ok);
        raw.Kind = TRawValue::rvReal;
        return ok && std::isfinite(raw.Real);
    case TFieldType::ftDate: {
        // A date is stored in the very form the file writes it.
        const bool digits = std::all_of(cell.begin(), cell.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
        if (!digits || !ParseDate(cell).isValid())
            return false;
        raw.Kind = TRawValue::rvText;
        raw.Bytes = cell;
        return true;
    }
    case TFieldType::ftBoolean: {
        bool value = false;
        if (!ParseBoolean(cell, value))
            return false;
        raw.Kind = TRawValue::rvInteger;
        raw.Integer = value ? 1 : 0;
        return true;
    }
    case TFieldType::ftString: {
        const bool plain = std::all_of(cell.begin(), cell.end(), [](char c) {
            return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r';
        });
        // UTF-8 is stored as it is, but for a leading byte order mark,
        // which decoding drops.
        if (!plain && (!FUtf8 || cell.startsWith("\xEF\xBB\xBF")))
            return false;
        raw.Kind = TRawValue::rvText;
        raw.Bytes = cell;
        return true;
    }
    default:
        return false;
    }
}

// The cells were classified at open; one that no longer fits (the file
// changed since) reads as NULL rather than as a wrong value.
QVariant TCsvReader::Value(TFieldType type, const QByteArray& cell)
{
    if (cell.isEmpty())
        return QVariant();
    bool ok = false;
    switch (type) {
    case TFieldType::ftInteger: {
        const int value = cell.toInt(&ok);
        return ok ? QVariant(value) : QVariant();
    }
    case TFieldType::ftLargeint: {
        const qlonglong value = cell.toLongLong(&ok);
        return ok ? QVariant(value) : QVariant();
    }
    case TFieldType::ftFloat: {
        const double value = cell.toDouble(&ok);
        return ok && std::isfinite(value) ? QVariant(value) : QVariant();
    }
    case TFieldType::ftDate: {
        const QDate date = ParseDate(cell);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case TFieldType::ftDateTime: {
        const QDate date = ParseDate(cell);
        if (date.isValid())
            return QDateTime(date, QTime(0, 0), Qt::UTC);
        const QDateTime moment = ParseDateTime(cell);
        return moment.isValid() ? QVariant(moment) : QVariant();
    }
    case TFieldType::ftBoolean: {
        bool value = false;
        return ParseBoolean(cell, value) ? QVariant(value) : QVariant();
    }
    default: return DecodeField(FDecoder, cell);
    }
}

TCursor::TKindsCheck TCsvReader::KindsCheck() const
{
    if (!FFirstRowsKinds)
        return {};
    return [path = FPath, fields = FFields, utf8 = FUtf8](const std::atomic<bool>& stop) {
        const TCsvReader all(path, TKindSource::AllRows, &stop);
        // A longer text than the first records held changes no value.
        const auto same = [](const TFieldDef& a, const TFieldDef& b) {
            return a.Name == b.Name && a.DataType == b.DataType;
        };
        return all.FUtf8 == utf8 && std::equal(fields.cbegin(), fields.cend(), all.FFields.cbegin(),
                                               all.FFields.cend(), same);
    };
}
