#include "XBaseReader.h"

#include "Exception.h"
#include "TableFileSupport.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTime>
#include <QtEndian>

#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace orvoquery;

// The records are read from the mapped file, or by shapelib where the file
// cannot be mapped; the header is checked here first, because shapelib
// takes the record count, header and record sizes on trust. With those
// checked against the file, every record lies inside the file (and the
// mapping), and every read shapelib does stays inside its own record
// buffer. Values are decoded here from the raw record, which keeps the code
// page, NULL and memo handling in our hands.

namespace {

constexpr int FileHeaderSize = 32;
constexpr int FieldHeaderSize = 32;
// Visual FoxPro field flags (byte 18 of a field descriptor).
constexpr int NullableField = 0x02;
constexpr int BinaryField = 0x04;
constexpr qint64 JulianDayOfUnixEpoch = 2440588;

DBFHandle Handle(void* handle) { return static_cast<DBFHandle>(handle); }

bool IsVisualFoxPro(int version) { return version == 0x30 || version == 0x31 || version == 0x32; }

bool IsKnownVersion(int version)
{
    switch (version) {
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x07:
    case 0x30: case 0x31: case 0x32:
    case 0x43: case 0x63: case 0x83: case 0x87: case 0x8B: case 0x8E:
    case 0xCB: case 0xE5: case 0xF5: case 0xFB:
        return true;
    default:
        return false;
    }
}

// shapelib looks for "NAME.dbf", then "NAME.DBF", and the same for the code
// page file. Tables copied from other systems come in any letter case, so a
// name that is not found as given is looked up without case.
SAFile OpenIgnoringCase(const char* name, const char* access)
{
    static const SAHooks defaults = [] {
        SAHooks hooks;
        SASetupDefaultHooks(&hooks);
        return hooks;
    }();
    if (SAFile file = defaults.FOpen(name, access))
        return file;
    const QFileInfo wanted(QFile::decodeName(name));
    const QDir folder = wanted.absoluteDir();
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(wanted.fileName(), Qt::CaseInsensitive) == 0)
            return defaults.FOpen(QFile::encodeName(folder.filePath(entry)).constData(), access);
    }
    return nullptr;
}

// shapelib reports problems on stderr by default; ours go into exceptions.
void IgnoreMessage(const char*) {}

// Language driver ids of the header (byte 29) as the dBase and FoxPro
// documentation lists them, reduced to their code pages.
int CodePageOfLanguageDriver(int ldid)
{
    switch (ldid) {
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15:
    case 0x18: case 0x19: case 0x1B:
        return 437;
    case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16:
    case 0x1A: case 0x1D: case 0x25: case 0x37:
        return 850;
    case 0x03: case 0x57: case 0x58: case 0x59: return 1252;
    case 0x04: return 10000;
    case 0x08: case 0x17: case 0x66: return 865;
    case 0x13: case 0x7B: return 932;
    case 0x1C: case 0x6C: return 863;
    case 0x1F: case 0x22: case 0x23: case 0x40: case 0x64: case 0x87: return 852;
    case 0x24: return 860;
    case 0x26: case 0x65: return 866;
    case 0x4D: case 0x7A: return 936;
    case 0x4E: case 0x79: return 949;
    case 0x4F: case 0x78: return 950;
    case 0x50: case 0x7C: return 874;
    case 0x67: return 861;
    case 0x6A: case 0x86: return 737;
    case 0x6B: case 0x88: return 857;
    case 0x7D: return 1255;
    case 0x7E: return 1256;
    case 0xC8: return 1250;
    case 0xC9: return 1251;
    case 0xCA: return 1254;
    case 0xCB: return 1253;
    case 0xCC: return 1257;
    default: return 0;
    }
}

QByteArray CodecOfCodePage(int codePage)
{
    if (codePage >= 1250 && codePage <= 1258)
        return "windows-" + QByteArray::number(codePage);
    switch (codePage) {
    case 0: return QByteArray();
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 10000: return "macintosh";
    default: return "IBM" + QByteArray::number(codePage);
    }
}

// A ".cpg" file beside the table names its encoding the way GIS programs
// write it: "UTF-8", "1252", "CP1252", "ISO-8859-1", ...
QByteArray CodecOfCpgText(QByteArray text)
{
    text = text.trimmed();
    const int lineEnd = text.indexOf('\n');
    if (lineEnd >= 0)
        text = text.left(lineEnd).trimmed();
    bool numeric = false;
    const int number = text.toInt(&numeric);
    if (numeric)
        return CodecOfCodePage(number);
    const QByteArray upper = text.toUpper();
    if (upper.startsWith("CP") || upper.startsWith("OEM")) {
        const int digits = upper.startsWith("CP") ? 2 : 3;
        const int codePage = upper.mid(digits).toInt(&numeric);
        if (numeric)
            return CodecOfCodePage(codePage);
    }
    return text;
}

// A field's bytes without the blanks and zeros around them.
QByteArrayView TrimmedView(const char* data, int width)
{
    int begin = 0;
    int end = width;
    while (begin < end && (data[begin] == ' ' || data[begin] == '\0'))
        ++begin;
    while (end > begin && (data[end - 1] == ' ' || data[end - 1] == '\0'))
        --end;
    return QByteArrayView(data + begin, end - begin);
}

QByteArray Trimmed(const char* data, int width)
{
    return TrimmedView(data, width).toByteArray();
}

// A logical field's letter: 1 for true, 0 for false, -1 for none ("?").
int LogicalValue(char letter)
{
    switch (letter) {
    case 'T': case 't': case 'Y': case 'y': return 1;
    case 'F': case 'f': case 'N': case 'n': return 0;
    default: return -1;
    }
}

TFieldType KindOf(char type, int width, int decimals, int version)
{
    switch (type) {
    case 'C': return TFieldType::ftString;
    case 'N':
        if (decimals > 0)
            return TFieldType::ftFloat;
        if (width <= 4)
            return TFieldType::ftSmallint;
        return width <= 9 ? TFieldType::ftInteger : TFieldType::ftLargeint;
    case 'F': return decimals > 0 ? TFieldType::ftFloat : KindOf('N', width, 0, version);
    case 'L': return TFieldType::ftBoolean;
    case 'D': return TFieldType::ftDate;
    case 'M': return TFieldType::ftMemo;
    case 'I':
    case '+': return TFieldType::ftInteger;
    case 'Y': return TFieldType::ftCurrency;
    case 'T':
    case '@': return TFieldType::ftDateTime;
    case 'O': return TFieldType::ftFloat;
    case 'B': return IsVisualFoxPro(version) ? TFieldType::ftFloat : TFieldType::ftBytes;
    case 'G':
    case 'P':
    case 'W':
    case 'Q':
    case 'V': return TFieldType::ftBytes;
    default: return TFieldType::ftString;
    }
}

bool IsMemo(const TFieldDef& def, char type)
{
    return type == 'M' || type == 'G' || type == 'P' || (type == 'B' && def.DataType == TFieldType::ftBytes);
}

// A date field's eight digits, yyyyMMdd; an invalid date for anything else.
QDate ParseXBaseDate(QByteArrayView text)
{
    if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return QDate();
    const auto number = [&text](int at, int width) {
        int value = 0;
        for (int i = at; i < at + width; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    return QDate(number(0, 4), number(4, 2), number(6, 2));
}

} // namespace

TXBaseReader::TXBaseReader(const QString& path) : FPath(path)
{
    ReadHeader();

    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = OpenIgnoringCase;
    hooks.Error = IgnoreMessage;
    FHandle = DBFOpenLL(QFile::encodeName(FPath).constData(), "rb", &hooks);
    if (!FHandle)
        RaiseUnreadableTableFile(FPath, QStringLiteral("shapelib cannot open it"));
    OpenMemoFile();
    // The header said the records are all in the file, so the mapping
    // holds them all; a file that cannot be mapped is read through shapelib.
    const qint64 size = RecordOffset(FRecordCount);
    FMapped.setFileName(FPath);
    if (FRecordCount > 0 && FMapped.open(QIODevice::ReadOnly) && FMapped.size() >= size &&
        FMapping.Map(FMapped.handle(), size))
        FMap = FMapping.Data();
}

TXBaseReader::~TXBaseReader()
{
    if (FHandle)
        DBFClose(Handle(FHandle));
}

void TXBaseReader::Corrupt(const QString& reason) const
{
    RaiseCorruptTableFile(FPath, reason);
}

void TXBaseReader::ReadHeader()
{
    QFile file(FPath);
    if (!file.open(QIODevice::ReadOnly))
        RaiseUnreadableTableFile(FPath, file.errorString());
    const qint64 fileSize = file.size();
    const QByteArray head = file.read(qMin<qint64>(fileSize, 0xFFFF));
    if (head.size() < FileHeaderSize)
        Corrupt(QStringLiteral("file too short for an xBase header"));

    FVersion = quint8(head[0]);
    if (!IsKnownVersion(FVersion))
        Corrupt(QStringLiteral("unknown xBase version byte 0x%1").arg(FVersion, 2, 16, QLatin1Char('0')));
    const quint32 records = qFromLittleEndian<quint32>(head.constData() + 4);
    const int headerLength = qFromLittleEndian<quint16>(head.constData() + 8);
    FHeaderLength = headerLength;
    FRecordLength = qFromLittleEndian<quint16>(head.constData() + 10);
    if (FRecordLength < 2)
        Corrupt(QStringLiteral("record size %1").arg(FRecordLength));
    if (headerLength < FileHeaderSize + FieldHeaderSize || headerLength > head.size())
        Corrupt(QStringLiteral("header size %1 in a file of %2 bytes").arg(headerLength).arg(fileSize));
    // The records must all be in the file: a table cut short says so at
    // once instead of ending early without notice.
    if (records > 0x7FFFFFFFu || headerLength + qint64(records) * FRecordLength > fileSize)
        Corrupt(QStringLiteral("the header counts %1 records of %2 bytes, the file has %3 bytes")
                    .arg(records).arg(FRecordLength).arg(fileSize));
    FRecordCount = records;

    // Field descriptors follow in 32-byte steps up to a 0x0D byte. Visual
    // FoxPro puts 263 more bytes after it, which the header size covers.
    // The offsets are computed from the widths, as shapelib does.
    int offset = 1;
    int nullFlagBits = 0;
    bool terminated = false;
    for (int pos = FileHeaderSize; pos < headerLength; pos += FieldHeaderSize) {
        const char* field = head.constData() + pos;
        if (field[0] == 0x0D) {
            terminated = true;
            break;
        }
        if (pos + FieldHeaderSize > headerLength)
            break;
        TColumn column;
        column.Type = field[11];
        column.Width = quint8(field[16]);
        column.Decimals = quint8(field[17]);
        // Only Visual FoxPro gives byte 18 a meaning; other writers leave
        // it as they please.
        const int flags = IsVisualFoxPro(FVersion) ? quint8(field[18]) : 0;
        // Clipper and shapelib store text widths over 255 with the decimals
        // byte as the high byte.
        if (column.Type == 'C') {
            column.Width += column.Decimals * 256;
            column.Decimals = 0;
        }
        if (column.Width < 1)
            Corrupt(QStringLiteral("field %1 has width 0").arg(FColumns.size() + 1));
        column.Offset = offset;
        offset += column.Width;
        if (offset > FRecordLength)
            Corrupt(QStringLiteral("fields take more than the %1 byte record").arg(FRecordLength));
        // The null flags of Visual FoxPro are bookkeeping, not data: they
        // are read with the fields they describe.
        if (column.Type == '0') {
            if (FNullFlagsWidth == 0) {
                FNullFlagsOffset = column.Offset;
                FNullFlagsWidth = column.Width;
            }
            continue;
        }
        const void* nameEnd = std::memchr(field, 0, 11);
        const int nameLength = nameEnd ? int(static_cast<const char*>(nameEnd) - field) : 11;
        column.Def.Name = QString::fromLatin1(field, nameLength).trimmed();
        if (column.Def.Name.isEmpty())
            column.Def.Name = QStringLiteral("Field%1").arg(FColumns.size() + 1);
        column.Def.DataType = KindOf(column.Type, column.Width, column.Decimals, FVersion);
        if (IsVisualFoxPro(FVersion)) {
            // Bits of _NullFlags go to the fields in their order: one to each
            // V and Q field for "shorter than the field", one to each
            // nullable field for NULL; a nullable V or Q field has its
            // length bit first.
            if (column.Type == 'V' || column.Type == 'Q')
                column.LengthBit = nullFlagBits++;
            if (flags & NullableField)
                column.NullBit = nullFlagBits++;
            // V is text unless marked binary; binary C, M and V fields and
            // all Q fields hold bytes that no code page may change.
            if (column.Type == 'V')
                column.Def.DataType = (flags & BinaryField) ? TFieldType::ftBytes : TFieldType::ftString;
            else if ((flags & BinaryField) && (column.Type == 'C' || column.Type == 'M'))
                column.Def.DataType = TFieldType::ftBytes;
            if (column.Def.DataType == TFieldType::ftBytes && !IsMemo(column.Def, column.Type))
                column.Def.Size = column.Width;
        }
        if (column.Def.DataType == TFieldType::ftString)
            column.Def.Size = column.Width;
        FColumns.append(column);
    }
    if (!terminated && FVersion != 0x02)
        Corrupt(QStringLiteral("field descriptors do not end inside the header"));
    if (FColumns.isEmpty())
        Corrupt(QStringLiteral("no fields"));

    // A ".cpg" file overrides the language driver byte, as GIS programs
    // expect; without either the text is taken as Windows-1252.
    QByteArray codec;
    const QString cpgPath = FindCompanionFile(FPath, {QStringLiteral(".cpg")});
    if (!cpgPath.isEmpty()) {
        QFile cpg(cpgPath);
        if (cpg.open(QIODevice::ReadOnly))
            codec = CodecOfCpgText(cpg.read(64));
    }
    if (codec.isEmpty())
        codec = CodecOfCodePage(CodePageOfLanguageDriver(quint8(head[29])));
    if (codec.compare("UTF-8", Qt::CaseInsensitive) == 0 || codec.compare("UTF8", Qt::CaseInsensitive) == 0)
        FDecoder = QStringDecoder(QStringConverter::Utf8);
    else
        FDecoder = LegacyTextDecoder(codec.constData());
    for (TColumn& column : FColumns) {
        // Names were read as Latin-1 above; decode them like the data.
        column.Def.Name = DecodeField(FDecoder, column.Def.Name.toLatin1());
    }
}

void TXBaseReader::OpenMemoFile()
{
    bool hasMemo = false;
    for (const TColumn& column : std::as_const(FColumns))
        hasMemo = hasMemo || IsMemo(column.Def, column.Type);
    if (!hasMemo)
        return;
    const QString memoPath = FindCompanionFile(FPath, {QStringLiteral(".fpt"), QStringLiteral(".dbt")});
    if (memoPath.isEmpty())
        return;
    FMemoFile.setFileName(memoPath);
    if (!FMemoFile.open(QIODevice::ReadOnly))
        return;
    const QByteArray head = FMemoFile.read(512);
    if (head.size() < 32)
        return;
    if (memoPath.endsWith(QStringLiteral(".fpt"), Qt::CaseInsensitive)) {
        // FoxPro: big-endian block size at byte 6; every memo starts with
        // a big-endian type and length.
        FMemoBlockSize = qFromBigEndian<quint16>(head.constData() + 6);
        FMemoKind = TMemoKind::FoxPro;
    } else if (FVersion == 0x83 || FVersion == 0x03) {
        // dBase III: 512-byte blocks, memos end at a 0x1A byte.
        FMemoBlockSize = 512;
        FMemoKind = TMemoKind::DBaseIII;
    } else {
        // dBase IV and later: little-endian block size at byte 20, memos
        // with an 8-byte head holding their length.
        FMemoBlockSize = qFromLittleEndian<quint16>(head.constData() + 20);
        if (FMemoBlockSize == 0)
            FMemoBlockSize = 512;
        FMemoKind = TMemoKind::DBaseIV;
    }
    if (FMemoBlockSize < 8)
        FMemoKind = TMemoKind::None;
}

QList<TFieldDef> TXBaseReader::FieldDefs() const
{
    QList<TFieldDef> defs;
    defs.reserve(FColumns.size());
    for (const TColumn& column : FColumns)
        defs.append(column.Def);
    return defs;
}

bool TXBaseReader::Next(QVariantList& row)
{
    if (!Step())
        return false;
    row.clear();
    row.reserve(FColumns.size());
    for (const TColumn& column : std::as_const(FColumns))
        row.append(Value(column, FRecord));
    CheckUnchanged();
    return true;
}

void TXBaseReader::CheckUnchanged() const
{
    // The values were read; should the file have shrunk under the mapping
    // meanwhile, they were read from zeros and must not be handed on.
    if (FMapping.Changed())
        RaiseTableChanged(FPath);
}

bool TXBaseReader::Step()
{
    while (FCurrent < FRecordCount) {
        const int index = int(FCurrent++);
        const char* record = FMap ? reinterpret_cast<const char*>(FMap + RecordOffset(index))
                                  : DBFReadTuple(Handle(FHandle), index);
        // A scan does not come back to the records it passed: their pages
        // leave the program's memory as it goes (they stay in the system's
        // file cache), so reading a large file costs no memory of its size.
        if (FMap && !FSeeking && RecordOffset(index) - FReleased >= kReleaseStep)
            FReleased = ReleaseMappedPages(FMap, FReleased, RecordOffset(index));
        if (!record)
            Corrupt(QStringLiteral("cannot read record %1").arg(index + 1));
        const bool deleted = record[0] == '*';
        CheckUnchanged();
        if (deleted)
            continue;
        FRecord = record;
        return true;
    }
    FRecord = nullptr;
    return false;
}

QVariant TXBaseReader::Value(int column)
{
    if (!FRecord || column < 0 || column >= FColumns.size())
        return QVariant();
    QVariant value = Value(FColumns.at(column), FRecord);
    CheckUnchanged();
    return value;
}

bool TXBaseReader::StoredColumn(int column, TRawValue& raw)
{
    const bool stored = ReadStoredColumn(column, raw);
    CheckUnchanged();
    return stored;
}

bool TXBaseReader::ReadStoredColumn(int column, TRawValue& raw)
{
    // The common kinds of field, read as Value reads them; anything out of
    // the ordinary goes the long way, through Value.
    if (!FRecord || column < 0 || column >= FColumns.size())
        return false;
    const TColumn& field = FColumns.at(column);
    raw = TRawValue();
    if (FlagSet(FRecord, field.NullBit))
        return true;
    if (IsMemo(field.Def, field.Type))
        return false;
    const char* data = FRecord + field.Offset;
    const QByteArrayView text = TrimmedView(data, field.Width);
    if (text.isEmpty())
        return (field.Type == 'C' || field.Type == 'N' || field.Type == 'F' || field.Type == 'D' || field.Type == 'L');
    const int end = int(text.data() + text.size() - data); // where the padding starts
    switch (field.Type) {
    case 'C': {
        if (field.Def.DataType != TFieldType::ftString)
            return false;
        // Printable ASCII reads the same in every code page; the padding
        // goes, leading blanks stay.
        for (int i = 0; i < end; ++i) {
            if (data[i] < 0x20 || data[i] >= 0x7F)
                return false;
        }
        raw.Kind = TRawValue::rvText;
        raw.Bytes = QByteArrayView(data, end);
        return true;
    }
    case 'N':
    case 'F': {
        bool ok = false;
        if (field.Def.DataType == TFieldType::ftFloat) {
            const double value = text.toDouble(&ok);
            if (!ok || !std::isfinite(value))
                return false;
            raw.Kind = TRawValue::rvReal;
            raw.Real = value;
            return true;
        }
        const qint64 value = text.toLongLong(&ok);
        if (!ok)
            return false;
        if (field.Def.DataType != TFieldType::ftLargeint &&
            (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()))
            return false;
        raw.Kind = TRawValue::rvInteger;
        raw.Integer = value;
        return true;
    }
    case 'D': {
        if (!ParseXBaseDate(text).isValid())
            return false;
        std::memcpy(FDate, text.data(), 4);
        FDate[4] = '-';
        std::memcpy(FDate + 5, text.data() + 4, 2);
        FDate[7] = '-';
        std::memcpy(FDate + 8, text.data() + 6, 2);
        raw.Kind = TRawValue::rvText;
        raw.Bytes = QByteArrayView(FDate, 10);
        return true;
    }
    case 'L':
        if (const int flag = LogicalValue(text[0]); flag >= 0) {
            raw.Kind = TRawValue::rvInteger;
            raw.Integer = flag;
        }
        return true;
    default:
        return false;
    }
}

void TXBaseReader::SeekRow(qint64 position)
{
    FSeeking = true;
    if (position < 0 || position >= FRecordCount)
        Corrupt(QStringLiteral("no record %1").arg(position + 1));
    FCurrent = position;
    const bool found = Step();
    FSeeking = false;
    if (!found || FCurrent != position + 1)
        Corrupt(QStringLiteral("record %1 is gone").arg(position + 1));
}

void TXBaseReader::PrefetchRow(qint64 position) const
{
    if (FMap && position >= 0 && position < FRecordCount)
        __builtin_prefetch(FMap + RecordOffset(position));
}

bool TXBaseReader::FlagSet(const char* record, int bit) const
{
    // The lowest bit of the first byte comes first. A bit the _NullFlags
    // field has no room for, or a table without one, counts as clear.
    if (bit < 0 || bit >= FNullFlagsWidth * 8)
        return false;
    return (quint8(record[FNullFlagsOffset + bit / 8]) >> (bit % 8)) & 1;
}

QVariant TXBaseReader::Value(const TColumn& column, const char* record)
{
    // A NULL field keeps whatever bytes it had; only its bit tells.
    if (FlagSet(record, column.NullBit))
        return QVariant();
    const char* data = record + column.Offset;
    if (IsMemo(column.Def, column.Type))
        return MemoValue(column, data);
    if (IsVisualFoxPro(FVersion) && (column.Type == 'V' || column.Type == 'Q')) {
        // The value fills the field unless its length bit is set; then the
        // field's last byte holds its length and what lies between is
        // padding. Blanks inside the length are part of the value.
        int length = column.Width;
        if (FlagSet(record, column.LengthBit)) {
            length = quint8(data[column.Width - 1]);
            if (length >= column.Width)
                return QVariant();
        }
        if (column.Def.DataType == TFieldType::ftString)
            return DecodeField(FDecoder, QByteArrayView(data, length));
        return QByteArray(data, length);
    }
    if (column.Type == 'C' && column.Def.DataType == TFieldType::ftBytes)
        return QByteArray(data, column.Width);
    switch (column.Type) {
    case 'I':
    case '+': {
        if (column.Width != 4)
            return QVariant();
        if (IsVisualFoxPro(FVersion))
            return qFromLittleEndian<qint32>(data);
        // dBase 7 stores integers big-endian with the sign bit flipped.
        const quint32 raw = qFromBigEndian<quint32>(data);
        if (raw == 0)
            return QVariant();
        return qint32(raw ^ 0x80000000u);
    }
    case 'Y':
        if (column.Width != 8)
            return QVariant();
        return double(qFromLittleEndian<qint64>(data)) / 10000.0;
    case 'B':
    case 'O': {
        if (column.Width != 8)
            return QVariant();
        double value = 0;
        if (column.Type == 'B') {
            const quint64 raw = qFromLittleEndian<quint64>(data);
            std::memcpy(&value, &raw, sizeof value);
        } else {
            // dBase 7 doubles sort as bytes: sign bit flipped for positive
            // numbers, all bits inverted for negative ones.
            quint64 raw = qFromBigEndian<quint64>(data);
            if (raw == 0)
                return QVariant();
            raw = (raw & 0x8000000000000000ull) ? raw ^ 0x8000000000000000ull : ~raw;
            std::memcpy(&value, &raw, sizeof value);
        }
        return std::isfinite(value) ? QVariant(value) : QVariant();
    }
    case 'T':
    case '@': {
        if (column.Width != 8)
            return QVariant();
        qint64 day = 0;
        qint64 msecs = 0;
        if (column.Type == 'T') {
            day = qFromLittleEndian<qint32>(data);
            msecs = qFromLittleEndian<qint32>(data + 4);
        } else {
            // dBase 7: days and milliseconds since 1 January 4713 BC as a
            // sortable double.
            quint64 raw = qFromBigEndian<quint64>(data);
            if (raw == 0)
                return QVariant();
            raw = (raw & 0x8000000000000000ull) ? raw ^ 0x8000000000000000ull : ~raw;
            double value = 0;
            std::memcpy(&value, &raw, sizeof value);
            if (!std::isfinite(value) || value <= 0 || value > 1e15)
                return QVariant();
            day = qint64(value) / 86400000;
            msecs = qint64(value) % 86400000;
        }
        if (day <= 0 || msecs < 0 || msecs >= 86400000)
            return QVariant();
        const QDate date = QDate::fromJulianDay(day);
        if (!date.isValid())
            return QVariant();
        return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)), Qt::UTC);
    }
    default: break;
    }

    const QByteArray text = Trimmed(data, column.Width);
    if (text.isEmpty())
        return QVariant();
    switch (column.Def.DataType) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: {
        bool ok = false;
        qint64 value = text.toLongLong(&ok);
        if (!ok) {
            // Some writers put "12.0" or "1e3" into a field declared without
            // decimals; anything that is not a whole number reads as NULL,
            // as do the "*****" of an overflowed field.
            const double number = text.toDouble(&ok);
            if (!ok || !std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 9e18)
                return QVariant();
            value = qint64(number);
        }
        if (column.Def.DataType == TFieldType::ftLargeint)
            return value;
        if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
            return QVariant();
        return int(value);
    }
    case TFieldType::ftFloat: {
        bool ok = false;
        double value = text.toDouble(&ok);
        if (!ok && text.count(',') == 1 && !text.contains('.')) {
            QByteArray pointed = text;
            value = pointed.replace(',', '.').toDouble(&ok);
        }
        return ok && std::isfinite(value) ? QVariant(value) : QVariant();
    }
    case TFieldType::ftBoolean: {
        const int flag = LogicalValue(text[0]);
        return flag >= 0 ? QVariant(flag == 1) : QVariant();
    }
    case TFieldType::ftDate: {
        const QDate date = ParseXBaseDate(text);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    default:
        // Text keeps its leading blanks; only the padding goes.
        int end = column.Width;
        while (end > 0 && (data[end - 1] == ' ' || data[end - 1] == '\0'))
            --end;
        return DecodeField(FDecoder, QByteArrayView(data, end));
    }
}

QVariant TXBaseReader::MemoValue(const TColumn& column, const char* data)
{
    if (FMemoKind == TMemoKind::None)
        return QVariant();
    qint64 block = 0;
    if (column.Width == 4 && IsVisualFoxPro(FVersion)) {
        block = qFromLittleEndian<quint32>(data);
    } else {
        const QByteArray digits = Trimmed(data, column.Width);
        bool ok = false;
        block = digits.toLongLong(&ok);
        if (!ok)
            return QVariant();
    }
    if (block <= 0)
        return QVariant();
    const QByteArray bytes = ReadMemo(block);
    if (bytes.isNull())
        return QVariant();
    if (column.Def.DataType == TFieldType::ftMemo)
        return DecodeField(FDecoder, bytes);
    return bytes;
}

QByteArray TXBaseReader::ReadMemo(qint64 block)
{
    // A bad block number or length loses the one memo (NULL), not the
    // table; lengths are bounded by the memo file's size.
    const qint64 memoSize = FMemoFile.size();
    if (block > memoSize / FMemoBlockSize)
        return QByteArray();
    const qint64 start = block * FMemoBlockSize;
    if (!FMemoFile.seek(start))
        return QByteArray();
    qint64 dataStart = start;
    qint64 length = -1;
    if (FMemoKind == TMemoKind::FoxPro) {
        const QByteArray head = FMemoFile.read(8);
        if (head.size() != 8)
            return QByteArray();
        length = qFromBigEndian<quint32>(head.constData() + 4);
        dataStart = start + 8;
    } else if (FMemoKind == TMemoKind::DBaseIV) {
        const QByteArray head = FMemoFile.read(8);
        if (head.size() == 8 && quint8(head[0]) == 0xFF && quint8(head[1]) == 0xFF && head[2] == 0x08 && head[3] == 0) {
            length = qint64(qFromLittleEndian<quint32>(head.constData() + 4)) - 8;
            dataStart = start + 8;
        }
    }
    if (length < 0) {
        // dBase III memos have no length: they end at a 0x1A byte.
        QByteArray text;
        FMemoFile.seek(dataStart);
        while (!FMemoFile.atEnd()) {
            const QByteArray chunk = FMemoFile.read(FMemoBlockSize);
            if (chunk.isEmpty())
                break;
            const int end = chunk.indexOf('\x1A');
            if (end >= 0) {
                text += chunk.left(end);
                return text;
            }
            text += chunk;
        }
        return text;
    }
    if (dataStart + length > memoSize || !FMemoFile.seek(dataStart))
        return QByteArray();
    QByteArray bytes = FMemoFile.read(length);
    if (bytes.size() != length)
        return QByteArray();
    return bytes;
}
