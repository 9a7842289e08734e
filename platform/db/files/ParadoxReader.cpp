#include "ParadoxReader.h"

#include "Exception.h"
#include "TableFileSupport.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtEndian>

#include <cmath>
#include <cstring>

using namespace orvoquery;

// The layout follows the publicly documented Paradox file format. We read it
// ourselves instead of through pxlib: pxlib trusts the block chain and the
// blob pointers it finds, and a damaged file must give an error, not a crash.
// Every number taken from the file is checked before it is used as a size,
// an offset or a block number.

namespace {

enum : int {
    pxAlpha = 0x01,
    pxDate = 0x02,
    pxShort = 0x03,
    pxLong = 0x04,
    pxCurrency = 0x05,
    pxNumber = 0x06,
    pxLogical = 0x09,
    pxMemo = 0x0C,
    pxBlob = 0x0D,
    pxFmtMemo = 0x0E,
    pxOle = 0x0F,
    pxGraphic = 0x10,
    pxTime = 0x14,
    pxTimestamp = 0x15,
    pxAutoInc = 0x16,
    pxBcd = 0x17,
    pxBytes = 0x18,
};

constexpr int CommonHeaderSize = 0x58;
constexpr int DataHeaderSize = 0x78;
constexpr int BlockHeaderSize = 6;
// Paradox counts days from 1 January of year 1 (day 1); this is the Julian
// day just before it.
constexpr qint64 DayZero = 1721425;
constexpr qint64 MSecsPerDay = 86400000;
// The .mb file is made of 4 KB blocks; a block of type 2 holds one blob,
// type 3 a table of up to 64 small ones.
constexpr qint64 BlobBlockSize = 4096;

quint16 U16(const QByteArray& bytes, int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); }
quint32 U32(const QByteArray& bytes, int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }

bool IsBlob(int type)
{
    return type == pxMemo || type == pxFmtMemo || type == pxBlob || type == pxOle || type == pxGraphic;
}

// The size a field of this type takes in the record, or -1 when the
// declared size is impossible for the type. For BCD the declared size is
// the number of decimals and the stored size is always 17.
int StoredSize(int type, int declared)
{
    switch (type) {
    case pxAlpha:
    case pxBytes: return declared >= 1 ? declared : -1;
    case pxShort: return declared == 2 ? 2 : -1;
    case pxDate:
    case pxLong:
    case pxTime:
    case pxAutoInc: return declared == 4 ? 4 : -1;
    case pxCurrency:
    case pxNumber:
    case pxTimestamp: return declared == 8 ? 8 : -1;
    case pxLogical: return declared == 1 ? 1 : -1;
    case pxBcd: return declared <= 32 ? 17 : -1;
    case pxMemo:
    case pxBlob:
    case pxFmtMemo:
    case pxOle:
    case pxGraphic: return declared >= 10 ? declared : -1;
    default: return -1;
    }
}

TFieldType KindOf(int type)
{
    switch (type) {
    case pxAlpha: return TFieldType::ftString;
    case pxShort: return TFieldType::ftSmallint;
    case pxLong:
    case pxAutoInc: return TFieldType::ftInteger;
    case pxNumber: return TFieldType::ftFloat;
    case pxCurrency: return TFieldType::ftCurrency;
    case pxBcd: return TFieldType::ftBCD;
    case pxLogical: return TFieldType::ftBoolean;
    case pxDate: return TFieldType::ftDate;
    case pxTime: return TFieldType::ftTime;
    case pxTimestamp: return TFieldType::ftDateTime;
    case pxMemo:
    case pxFmtMemo: return TFieldType::ftMemo;
    default: return TFieldType::ftBytes;
    }
}

const char* CodecForCodePage(int codePage)
{
    switch (codePage) {
    case 437: return "IBM437";
    case 737: return "IBM737";
    case 775: return "IBM775";
    case 850: return "IBM850";
    case 852: return "IBM852";
    case 855: return "IBM855";
    case 857: return "IBM857";
    case 860: return "IBM860";
    case 861: return "IBM861";
    case 862: return "IBM862";
    case 863: return "IBM863";
    case 865: return "IBM865";
    case 866: return "IBM866";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    default: return nullptr;
    }
}

// Integers are stored big-endian with the sign bit flipped so that the raw
// bytes sort like the numbers; all zero bytes mean NULL.
bool DecodeInt(const char* data, int size, qint64& value)
{
    if (size == 2) {
        const quint16 raw = qFromBigEndian<quint16>(data);
        if (raw == 0)
            return false;
        value = qint16(raw ^ 0x8000u);
        return true;
    }
    const quint32 raw = qFromBigEndian<quint32>(data);
    if (raw == 0)
        return false;
    value = qint32(raw ^ 0x80000000u);
    return true;
}

// Doubles likewise: positive numbers have the sign bit set, negative ones
// have all bits inverted.
bool DecodeDouble(const char* data, double& value)
{
    quint64 raw = qFromBigEndian<quint64>(data);
    if (raw == 0)
        return false;
    if (raw & 0x8000000000000000ull)
        raw ^= 0x8000000000000000ull;
    else
        raw = ~raw;
    std::memcpy(&value, &raw, sizeof value);
    return std::isfinite(value);
}

// 17 bytes: the first holds the sign (bit 7 set when positive) and the
// number of decimals, then 32 digits as nibbles; negative numbers have all
// digit nibbles inverted.
//
// A field declared with 32 decimals holds its significant digits first and
// leaves the nibbles after them as they happened to be, values above 9
// among them. The digits therefore end at the first nibble that is no
// digit: the value keeps the decimals before it. Before the decimal point
// such a nibble leaves the magnitude unknown, so the value is NULL, as it is
// when not a single digit can be read.
QVariant DecodeBcd(const unsigned char* data)
{
    if (data[0] == 0)
        return QVariant();
    const bool negative = !(data[0] & 0x80);
    const int decimals = data[0] & 0x3F;
    if (decimals > 32)
        return QVariant();
    QString integral;
    QString fraction;
    bool nonZero = false;
    for (int i = 2; i < 34; ++i) {
        int nibble = (i % 2) ? (data[i / 2] & 0x0F) : (data[i / 2] >> 4);
        if (negative)
            nibble ^= 0x0F;
        if (nibble > 9) {
            if (i < 34 - decimals || i == 2)
                return QVariant();
            break;
        }
        const QChar digit(u'0' + nibble);
        nonZero = nonZero || nibble != 0;
        if (i < 34 - decimals) {
            if (!integral.isEmpty() || nibble != 0)
                integral += digit;
        } else {
            fraction += digit;
        }
    }
    if (integral.isEmpty())
        integral = QStringLiteral("0");
    QString text = integral;
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    if (negative && nonZero)
        text.prepend(u'-');
    return text;
}

} // namespace

TParadoxReader::TParadoxReader(const QString& path) : FPath(path), FFile(path)
{
    if (!FFile.open(QIODevice::ReadOnly))
        RaiseUnreadableTableFile(FPath, FFile.errorString());
    ReadHeader();

    // Without the blob file, memo and binary fields read as NULL (except
    // what fits into the record's leader); the table itself stays usable.
    bool hasBlobs = false;
    for (const TColumn& column : std::as_const(FColumns))
        hasBlobs = hasBlobs || IsBlob(column.Type);
    if (hasBlobs) {
        const QString blobPath = FindCompanionFile(FPath, {QStringLiteral(".mb")});
        if (!blobPath.isEmpty()) {
            FBlobFile.setFileName(blobPath);
            if (!FBlobFile.open(QIODevice::ReadOnly))
                FBlobFile.setFileName(QString());
        }
    }
}

void TParadoxReader::Corrupt(const QString& reason) const
{
    RaiseCorruptTableFile(FPath, reason);
}

void TParadoxReader::ReadHeader()
{
    const qint64 fileSize = FFile.size();
    if (fileSize < CommonHeaderSize)
        Corrupt(QStringLiteral("file too short for a Paradox header"));
    // The header size is a 16-bit number, so reading at most 64 KB is
    // enough, however large the file claims to be.
    const QByteArray head = FFile.read(qMin<qint64>(fileSize, 0xFFFF));
    if (head.size() < CommonHeaderSize)
        Corrupt(QStringLiteral("file too short for a Paradox header"));

    FRecordSize = U16(head, 0x00);
    FHeaderSize = U16(head, 0x02);
    const int fileType = quint8(head[0x04]);
    const int maxTableSize = quint8(head[0x05]);
    const qint32 numRecords = qint32(U32(head, 0x06));
    const int firstBlock = U16(head, 0x0E);
    const int numFields = qint16(U16(head, 0x21));
    const quint32 encryption = U32(head, 0x25);
    const int version = quint8(head[0x39]);

    // Types 0 and 2 are tables with and without a primary key; the others
    // are index files, which hold no rows of their own.
    if (fileType != 0 && fileType != 2)
        Corrupt(QStringLiteral("not a Paradox table (file type %1)").arg(fileType));
    if (version < 3 || version > 12)
        Corrupt(QStringLiteral("unknown Paradox version %1").arg(version));
    if (FRecordSize == 0)
        Corrupt(QStringLiteral("record size 0"));
    if (maxTableSize < 1 || maxTableSize > 32)
        Corrupt(QStringLiteral("block size %1 KB").arg(maxTableSize));
    FBlockSize = maxTableSize * 1024;
    if (FRecordSize > FBlockSize - BlockHeaderSize)
        Corrupt(QStringLiteral("record size %1 larger than a block").arg(FRecordSize));
    if (numFields < 1 || numFields > 255)
        Corrupt(QStringLiteral("%1 fields").arg(numFields));
    if (numRecords < 0)
        Corrupt(QStringLiteral("record count %1").arg(numRecords));
    // A key over more fields than the table has says nothing sound: no key.
    if (const int keyFields = qint16(U16(head, 0x23)); fileType == 0 && keyFields > 0 && keyFields <= numFields)
        FKeyFieldCount = keyFields;

    // Version 4 and later tables carry a second header part with the code
    // page; the field descriptions follow it.
    const bool extended = version >= 5;
    const int fieldInfo = extended ? DataHeaderSize : CommonHeaderSize;
    if (FHeaderSize < fieldInfo || FHeaderSize > head.size())
        Corrupt(QStringLiteral("header size %1 in a file of %2 bytes").arg(FHeaderSize).arg(fileSize));
    if (extended) {
        const quint32 encryption2 = U32(head, 0x5C);
        if (encryption != 0 && (encryption != 0xFF00FF00u || encryption2 != 0))
            RaiseUnreadableTableFile(FPath, QStringLiteral("the table is password protected"));
        FDecoder = LegacyTextDecoder(CodecForCodePage(U16(head, 0x6A)));
    } else {
        if (encryption != 0)
            RaiseUnreadableTableFile(FPath, QStringLiteral("the table is password protected"));
        FDecoder = LegacyTextDecoder(nullptr);
    }

    // Field types and sizes, then a pointer, one pointer per field, the
    // table name in a fixed-size buffer and the field names, each ending in
    // a zero byte.
    const int tableNameSize = version >= 12 ? 261 : 79;
    int pos = fieldInfo;
    const qint64 namesStart = qint64(fieldInfo) + numFields * 2 + 4 + numFields * 4 + tableNameSize;
    if (namesStart > FHeaderSize)
        Corrupt(QStringLiteral("field descriptions beyond the header"));
    int offset = 0;
    for (int i = 0; i < numFields; ++i, pos += 2) {
        TColumn column;
        column.Type = quint8(head[pos]);
        const int declared = quint8(head[pos + 1]);
        column.Size = StoredSize(column.Type, declared);
        if (column.Size < 0)
            Corrupt(QStringLiteral("field %1 has type %2 and size %3").arg(i + 1).arg(column.Type).arg(declared));
        column.Decimals = column.Type == pxBcd ? declared : 0;
        column.Offset = offset;
        offset += column.Size;
        column.Def.DataType = KindOf(column.Type);
        if (column.Type == pxAlpha || column.Type == pxBytes)
            column.Def.Size = column.Size;
        else if (IsBlob(column.Type))
            column.Def.Size = column.Size - 10;
        FColumns.append(column);
    }
    if (offset != FRecordSize)
        Corrupt(QStringLiteral("fields take %1 bytes of a %2 byte record").arg(offset).arg(FRecordSize));

    pos = int(namesStart);
    for (TColumn& column : FColumns) {
        const char* start = head.constData() + pos;
        const void* end = std::memchr(start, 0, FHeaderSize - pos);
        if (!end)
            Corrupt(QStringLiteral("field names beyond the header"));
        const int length = int(static_cast<const char*>(end) - start);
        column.Def.Name = DecodeField(FDecoder, QByteArrayView(start, length));
        pos += length + 1;
    }

    // Only whole blocks count: a block cut short by truncation is not there.
    FBlocksInFile = int(qMin<qint64>((fileSize - FHeaderSize) / FBlockSize, 0xFFFF));
    const qint64 perBlock = (FBlockSize - BlockHeaderSize) / FRecordSize;
    if (numRecords > FBlocksInFile * perBlock)
        Corrupt(QStringLiteral("the header counts %1 records, the file has room for %2")
                    .arg(numRecords).arg(FBlocksInFile * perBlock));
    if (numRecords > 0 && (firstBlock < 1 || firstBlock > FBlocksInFile))
        Corrupt(QStringLiteral("first block %1 outside the file").arg(firstBlock));
    FRecordCount = numRecords;
    FFirstBlock = firstBlock;
    FNextBlock = firstBlock;
    FVisited.resize(FBlocksInFile + 1);
}

QList<TFieldDef> TParadoxReader::FieldDefs() const
{
    QList<TFieldDef> defs;
    defs.reserve(FColumns.size());
    for (const TColumn& column : FColumns)
        defs.append(column.Def);
    return defs;
}

void TParadoxReader::LoadBlock(int number)
{
    if (number < 1 || number > FBlocksInFile)
        Corrupt(QStringLiteral("block %1 outside the file").arg(number));
    // A chain that comes back to a block it passed would never end.
    if (FVisited.testBit(number))
        Corrupt(QStringLiteral("block %1 linked twice").arg(number));
    FVisited.setBit(number);
    ReadBlock(number, false);
}

void TParadoxReader::ReadBlock(int number, bool lookup)
{
    if (number < 1 || number > FBlocksInFile)
        Corrupt(QStringLiteral("block %1 outside the file").arg(number));
    FRecord = nullptr;
    FBlockNumber = number;
    const qint64 offset = BlockOffset(number);
    // A row looked up comes from the file mapped into memory, at no cost of
    // a read; a scan reads its blocks, so that the file's pages do not stay
    // in the program's memory.
    if (lookup && !FMap && !FMapTried) {
        FMapTried = true;
        if (FMapping.Map(FFile.handle(), BlockOffset(FBlocksInFile + 1)))
            FMap = FMapping.Data();
    }
    if (lookup && FMap)
        FBlock = QByteArray::fromRawData(reinterpret_cast<const char*>(FMap + offset), FBlockSize);
    else if (!FFile.seek(offset))
        Corrupt(QStringLiteral("cannot reach block %1").arg(number));
    else
        FBlock = FFile.read(FBlockSize);
    if (FBlock.size() != FBlockSize)
        Corrupt(QStringLiteral("block %1 cut short").arg(number));
    FNextBlock = U16(FBlock, 0);
    // The block header gives the offset of the block's last record; an
    // empty block has a negative one.
    const int lastOffset = qint16(U16(FBlock, 4));
    CheckUnchanged();
    FBlockIndex = 0;
    if (lastOffset < 0) {
        FBlockRecords = 0;
        return;
    }
    if (lastOffset % FRecordSize != 0 || BlockHeaderSize + lastOffset + FRecordSize > FBlockSize)
        Corrupt(QStringLiteral("block %1 has a last record at %2").arg(number).arg(lastOffset));
    FBlockRecords = lastOffset / FRecordSize + 1;
}

bool TParadoxReader::Next(QVariantList& row)
{
    if (!Step())
        return false;
    row.clear();
    row.reserve(FColumns.size());
    for (const TColumn& column : std::as_const(FColumns))
        row.append(Value(column, FRecord + column.Offset));
    CheckUnchanged();
    return true;
}

void TParadoxReader::CheckUnchanged() const
{
    // A block looked up is read where the file is mapped; should the file
    // have shrunk under the mapping, its values were read from zeros and
    // must not be handed on.
    if (FMapping.Changed())
        RaiseTableChanged(FPath);
}

bool TParadoxReader::Step()
{
    FRecord = nullptr;
    while (FDelivered < FRecordCount) {
        if (FBlockIndex < FBlockRecords) {
            FRecord = FBlock.constData() + BlockHeaderSize + FBlockIndex * FRecordSize;
            ++FBlockIndex;
            ++FDelivered;
            return true;
        }
        if (FNextBlock == 0)
            Corrupt(QStringLiteral("the data blocks end after %1 of %2 records").arg(FDelivered).arg(FRecordCount));
        LoadBlock(FNextBlock);
    }
    return false;
}

QVariant TParadoxReader::Value(int column)
{
    if (!FRecord || column < 0 || column >= FColumns.size())
        return QVariant();
    const TColumn& field = FColumns.at(column);
    QVariant value = Value(field, FRecord + field.Offset);
    CheckUnchanged();
    return value;
}

void TParadoxReader::Rewind()
{
    FVisited.fill(false);
    FDelivered = 0;
    FNextBlock = FFirstBlock;
    FBlock.clear();
    FBlockNumber = 0;
    FBlockRecords = 0;
    FBlockIndex = 0;
    FRecord = nullptr;
}

void TParadoxReader::SeekRow(qint64 position)
{
    const int number = int(position >> 16);
    const int index = int(position & 0xFFFF);
    // Reading again a block already read along the chain: it was sound
    // then, and a scan after this starts again with Rewind.
    if (number != FBlockNumber || FBlock.isEmpty())
        ReadBlock(number, true);
    if (index >= FBlockRecords)
        Corrupt(QStringLiteral("no record %1 in block %2").arg(index + 1).arg(number));
    FBlockIndex = index + 1;
    FRecord = FBlock.constData() + BlockHeaderSize + index * FRecordSize;
}

void TParadoxReader::PrefetchRow(qint64 position) const
{
    // Only once lookups read from the mapping. A position past the block's
    // last record still lies inside the block: prefetching it is harmless.
    const int number = int(position >> 16);
    const int index = int(position & 0xFFFF);
    if (!FMap || number < 1 || number > FBlocksInFile || qint64(index) * FRecordSize >= FBlockSize)
        return;
    __builtin_prefetch(FMap + BlockOffset(number) + BlockHeaderSize + qint64(index) * FRecordSize);
}

QVariant TParadoxReader::Value(const TColumn& column, const char* data)
{
    switch (column.Type) {
    case pxAlpha: {
        const void* end = std::memchr(data, 0, column.Size);
        const int length = end ? int(static_cast<const char*>(end) - data) : column.Size;
        if (length == 0)
            return QVariant();
        return DecodeField(FDecoder, QByteArrayView(data, length));
    }
    case pxShort:
    case pxLong:
    case pxAutoInc: {
        qint64 value = 0;
        if (!DecodeInt(data, column.Size, value))
            return QVariant();
        return int(value);
    }
    case pxDate: {
        qint64 days = 0;
        if (!DecodeInt(data, 4, days) || days <= 0)
            return QVariant();
        const QDate date = QDate::fromJulianDay(DayZero + days);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case pxTime: {
        qint64 msecs = 0;
        if (!DecodeInt(data, 4, msecs) || msecs < 0 || msecs >= MSecsPerDay)
            return QVariant();
        return QTime::fromMSecsSinceStartOfDay(int(msecs));
    }
    case pxTimestamp: {
        double msecs = 0;
        // Milliseconds since the start of day 0 of the date count; the
        // bound keeps the conversion to an integer defined.
        if (!DecodeDouble(data, msecs) || msecs < MSecsPerDay || msecs > 1e15)
            return QVariant();
        const qint64 total = qint64(msecs);
        const QDate date = QDate::fromJulianDay(DayZero + total / MSecsPerDay);
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(total % MSecsPerDay));
        // Paradox time stamps carry no time zone; UTC keeps the wall clock
        // time as written, with no daylight saving gaps.
        return QDateTime(date, time, Qt::UTC);
    }
    case pxNumber:
    case pxCurrency: {
        double value = 0;
        if (!DecodeDouble(data, value))
            return QVariant();
        return value;
    }
    case pxLogical: {
        const quint8 raw = quint8(data[0]);
        if (raw == 0)
            return QVariant();
        return (raw & 0x7F) != 0;
    }
    case pxBcd: return DecodeBcd(reinterpret_cast<const unsigned char*>(data));
    case pxBytes: {
        const QByteArray bytes(data, column.Size);
        if (bytes.count('\0') == bytes.size())
            return QVariant();
        return bytes;
    }
    default: return BlobValue(column, data);
    }
}

QVariant TParadoxReader::BlobValue(const TColumn& column, const char* data)
{
    // A blob field starts with a leader holding the first bytes of the
    // value; its last 10 bytes point into the .mb file: offset (with the
    // slot of a shared block in its low byte), length, modification count.
    const int leader = column.Size - 10;
    const quint32 pointer = qFromLittleEndian<quint32>(data + leader);
    const quint32 length = qFromLittleEndian<quint32>(data + leader + 4);
    if (length == 0)
        return QVariant();
    QByteArray bytes;
    if (length <= quint32(leader) && (pointer == 0 || !FBlobFile.isOpen()))
        bytes = QByteArray(data, int(length));
    else
        bytes = ReadBlob(pointer, length);
    if (bytes.isNull())
        return QVariant();
    if (column.Def.DataType == TFieldType::ftMemo)
        return DecodeField(FDecoder, bytes);
    return bytes;
}

QByteArray TParadoxReader::ReadBlob(quint32 pointer, quint32 length)
{
    // A damaged pointer or blob file costs the one value, not the table:
    // the value reads as NULL.
    if (!FBlobFile.isOpen())
        return QByteArray();
    const qint64 blobSize = FBlobFile.size();
    const qint64 block = pointer & 0xFFFFFF00u;
    const int slot = int(pointer & 0xFF);
    if (block <= 0 || block >= blobSize || length > blobSize)
        return QByteArray();
    if (!FBlobFile.seek(block))
        return QByteArray();
    qint64 start = 0;
    if (slot == 0xFF) {
        const QByteArray head = FBlobFile.read(9);
        if (head.size() != 9 || head[0] != 2)
            return QByteArray();
        start = block + 9;
    } else {
        if (slot >= 64)
            return QByteArray();
        const QByteArray head = FBlobFile.read(12 + 64 * 5);
        if (head.size() != 12 + 64 * 5 || head[0] != 3)
            return QByteArray();
        const int dataOffset = quint8(head[12 + slot * 5]) * 16;
        if (dataOffset == 0 || dataOffset + qint64(length) > BlobBlockSize)
            return QByteArray();
        start = block + dataOffset;
    }
    if (start + qint64(length) > blobSize || !FBlobFile.seek(start))
        return QByteArray();
    QByteArray bytes = FBlobFile.read(length);
    if (bytes.size() != qint64(length))
        return QByteArray();
    return bytes;
}
