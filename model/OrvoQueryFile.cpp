// The query definition file (".oqf"): "01.0", the Duplicate byte, then the
// six lists, each a 32-bit count and its records; a text is a 16-bit length
// and its bytes, a code one byte. All integers little-endian.
//
// Extensions follow the six lists, where a reader of the definition alone
// stops: each is a four-letter tag, a 32-bit length and that many bytes,
// and a reader passes by a tag it does not know. "OQLY" holds the table
// windows' places: a count, then per table its alias and its left, top,
// width and height. A file without places has no extension and is byte
// for byte what it always was.

#include "OrvoQuery.h"

#include "Exception.h"
#include "OQDatabaseMix.h"
#include "OQText.h"
#include "Stream.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>

using namespace orvoquery;

namespace {

const char kVersionText[] = "01.0";
const char kPlacesTag[] = "OQLY";

// The places of the extensions after the definition. The definition is
// read whole by then: a damaged or cut extension costs only the places,
// and an unknown one is passed by.
QList<TOQTablePlace> ReadExtensions(TStream& stream)
{
    QList<TOQTablePlace> places;
    try {
        QIODevice& device = stream.Device();
        while (!device.atEnd()) {
            const QByteArray tag = stream.ReadBytes(4);
            const qint32 length = stream.ReadInt32();
            // A damaged length is not allocated.
            if (length < 0 || length > device.bytesAvailable())
                break;
            const QByteArray bytes = stream.ReadBytes(length);
            if (tag != QByteArray(kPlacesTag, 4))
                continue;
            QByteArray copy = bytes;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            TStream block(buffer);
            const qint32 count = block.ReadInt32();
            QList<TOQTablePlace> read;
            for (qint32 i = 0; i < count; ++i) {
                TOQTablePlace place;
                place.Alias = DecodeOQText(block.ReadBytes(block.ReadUInt16()));
                const qint32 left = block.ReadInt32();
                const qint32 top = block.ReadInt32();
                const qint32 width = block.ReadInt32();
                const qint32 height = block.ReadInt32();
                // A window has a size, and its far edges are numbers too:
                // a place no window can have is passed over.
                if (width <= 0 || height <= 0 || qint64(left) + width > std::numeric_limits<qint32>::max() ||
                    qint64(top) + height > std::numeric_limits<qint32>::max())
                    continue;
                place.Bounds = QRect(left, top, width, height);
                read.append(place);
            }
            places = read;
        }
    } catch (const Exception&) {
        places.clear();
    }
    return places;
}

void WriteText(TStream& stream, const QByteArray& bytes)
{
    stream.WriteUInt16(quint16(bytes.size()));
    stream.WriteBytes(bytes);
}

template <int N>
void WriteText(TStream& stream, const TOQShortString<N>& text)
{
    WriteText(stream, text.Bytes());
}

// A file may hold texts of up to 65535 bytes; a longer text than the field
// holds is cut when it is put into the record.
template <int N>
void ReadText(TStream& stream, TOQShortString<N>& text)
{
    const quint16 length = stream.ReadUInt16();
    text.SetText(DecodeOQText(stream.ReadBytes(length)));
}

// Reads a list: its count, then Count records through ReadRecord.
template <typename R, typename ReadRecord>
void ReadList(TStream& stream, TOQList& list, ReadRecord readRecord)
{
    const qint32 count = stream.ReadInt32();
    // Records are read one by one, so a damaged count ends in a read error
    // at the end of the file rather than in an allocation of its size.
    for (qint32 i = 0; i < count; ++i) {
        // Zeroed for each record: the room a text leaves unused holds no
        // rest of the record before, so the list packs it away.
        R record = ZeroRecord<R>();
        readRecord(record);
        list.Add(&record);
    }
}

template <typename R, typename WriteRecord>
void WriteList(TStream& stream, const TOQList& list, WriteRecord writeRecord)
{
    stream.WriteInt32(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        writeRecord(list.Read<R>(i));
}

} // namespace

bool TOrvoQuery::SaveToFile(const QString& fileName)
{
    // The new file replaces the old one only once it is complete: a failed
    // write leaves the old file as it was and no partial file behind.
    // Something that is no regular file (a device, a pipe) would be
    // replaced by a file of that name: it is refused instead.
    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile())
        throw Exception::CreateFmt("Can't save file %s: it is not a regular file", {fileName});
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception::CreateFmt("Can't save file %s", {fileName});
    try {
        TStream stream(file);
        SaveToStream(stream);
        // Writes are buffered: a full disk or a file size limit shows only
        // when the buffer goes out, and commit() may not report it.
        if (!file.flush() || file.error() != QFileDevice::NoError)
            throw EWriteError();
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        throw Exception::CreateFmt("Can't save file %s", {fileName});
    FFileName = fileName;
    return true;
}

void TOrvoQuery::SaveToStream(TStream& stream)
{
    CheckRecordSizes();
    stream.WriteBuffer(kVersionText, 4);
    stream.WriteByte(FDuplicate ? 1 : 0);
    WriteList<TOQTableRec>(stream, FOQTables, [&](const TOQTableRec& r) {
        WriteText(stream, r.Database);
        WriteText(stream, r.TableName);
        WriteText(stream, r.Alias);
    });
    WriteList<TOQLinkRec>(stream, FOQTableLinks, [&](const TOQLinkRec& r) {
        stream.WriteByte(r.JoinKind);
        WriteText(stream, r.FromAlias);
        WriteText(stream, r.FromField);
        WriteText(stream, r.ToAlias);
        WriteText(stream, r.ToField);
    });
    WriteList<TOQFieldRec>(stream, FOQFields, [&](const TOQFieldRec& r) {
        WriteText(stream, r.SelectExpr);
        WriteText(stream, r.ColumnName);
    });
    WriteList<TOQCriteriaRec>(stream, FOQCriterias, [&](const TOQCriteriaRec& r) {
        WriteText(stream, r.FieldName);
        stream.WriteByte(r.Command);
        WriteText(stream, r.Value1);
        WriteText(stream, r.Value2);
        stream.WriteByte(r.CriteriaWith);
    });
    WriteList<TOQGroupRec>(stream, FOQGroups,
                           [&](const TOQGroupRec& r) { WriteText(stream, r.ColumnName); });
    WriteList<TOQSortRec>(stream, FOQSorts, [&](const TOQSortRec& r) {
        stream.WriteByte(r.Direction);
        WriteText(stream, r.ColumnName);
    });
    if (!FTablePlaces.isEmpty()) {
        QBuffer block;
        block.open(QIODevice::WriteOnly);
        TStream places(block);
        places.WriteInt32(qint32(FTablePlaces.size()));
        for (const TOQTablePlace& place : FTablePlaces) {
            WriteText(places, EncodeOQText(place.Alias, TOQString50::Capacity));
            for (const int value : {place.Bounds.x(), place.Bounds.y(), place.Bounds.width(), place.Bounds.height()})
                places.WriteInt32(value);
        }
        stream.WriteBytes(QByteArray(kPlacesTag, 4));
        stream.WriteInt32(qint32(block.data().size()));
        stream.WriteBytes(block.data());
    }
}

bool TOrvoQuery::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception::CreateFmt("Can't open file %s.", {fileName});
    // Read into a scratch definition first: a file cut short or damaged
    // raises and leaves this component exactly as it was (its definition,
    // its SQL, open or not), never half a definition of each.
    TOrvoQuery scratch;
    TStream stream(file);
    const bool loaded = scratch.LoadFromStream(stream);
    file.close();
    if (!loaded)
        return false;
    // A file written by hand or by another program may mix an Access
    // database with another one, which no statement can read right.
    if (const TOQDatabaseMix mix = FindDatabaseMix(*DBSession(), scratch.OQTables()); !mix.IsNone())
        throw Exception(mix.Message);
    // Taken over rather than copied: a large definition is not held twice.
    FDuplicate = scratch.FDuplicate;
    for (auto [mine, read] : {std::pair{&FOQTables, &scratch.FOQTables}, {&FOQTableLinks, &scratch.FOQTableLinks},
                              {&FOQFields, &scratch.FOQFields}, {&FOQCriterias, &scratch.FOQCriterias},
                              {&FOQGroups, &scratch.FOQGroups}, {&FOQSorts, &scratch.FOQSorts}})
        mine->Swap(*read);
    FTablePlaces = scratch.FTablePlaces;
    FVersion = scratch.FVersion;
    FFileName = fileName;
    UpdateSQL();
    return true;
}

bool TOrvoQuery::LoadFromStream(TStream& stream)
{
    const QString versionText = QString::fromLatin1(stream.ReadBytes(4));
    FVersion = VersionNumber(versionText);
    if (FVersion == 0)
        throw Exception(QStringLiteral("This is not a valid Orvo Query file."));
    if (FVersion > VersionNumber(QString::fromLatin1(kVersionText)))
        throw Exception(QStringLiteral("Incorrect Version"));
    FDuplicate = stream.ReadByte() != 0;

    ReadList<TOQTableRec>(stream, FOQTables, [&](TOQTableRec& r) {
        ReadText(stream, r.Database);
        ReadText(stream, r.TableName);
        ReadText(stream, r.Alias);
    });
    ReadList<TOQLinkRec>(stream, FOQTableLinks, [&](TOQLinkRec& r) {
        r.JoinKind = stream.ReadByte();
        ReadText(stream, r.FromAlias);
        ReadText(stream, r.FromField);
        ReadText(stream, r.ToAlias);
        ReadText(stream, r.ToField);
    });
    ReadList<TOQFieldRec>(stream, FOQFields, [&](TOQFieldRec& r) {
        ReadText(stream, r.SelectExpr);
        ReadText(stream, r.ColumnName);
    });
    ReadList<TOQCriteriaRec>(stream, FOQCriterias, [&](TOQCriteriaRec& r) {
        ReadText(stream, r.FieldName);
        r.Command = stream.ReadByte();
        ReadText(stream, r.Value1);
        ReadText(stream, r.Value2);
        r.CriteriaWith = stream.ReadByte();
    });
    ReadList<TOQGroupRec>(stream, FOQGroups, [&](TOQGroupRec& r) { ReadText(stream, r.ColumnName); });
    ReadList<TOQSortRec>(stream, FOQSorts, [&](TOQSortRec& r) {
        r.Direction = stream.ReadByte();
        ReadText(stream, r.ColumnName);
    });
    FTablePlaces = ReadExtensions(stream);
    return true;
}
