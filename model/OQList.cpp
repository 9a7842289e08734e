/*
 * Keeps fixed-size records packed, each run of zero bytes cut to a zero and a length, and opens a
 * record to a full-size buffer only when Get hands out a pointer to it. An entry is either packed
 * or open: Read, Put, Snapshot and WriteData work on whichever form is there, while Assign and
 * Snapshot pack open records for their copies. Every change, and every pointer handed out, moves
 * the generation on.
 */
#include "OQList.h"

#include "Exception.h"
#include "Filer.h"
#include "Stream.h"

#include <cstdint>
#include <cstring>

using namespace orvoquery;

namespace {

// A packed record: its bytes as they are, except that a run of zero bytes is
// a single zero followed by the run's length, seven bits per byte, lowest
// first, the high bit set on all but the last.
void PackInto(std::string& packed, const char* record, int size)
{
    // Snapshot reuses one string for all records, so it starts empty.
    packed.clear();
    for (int i = 0; i < size;) {
        if (record[i] != 0) {
            packed += record[i++];
            continue;
        }
        // Example: 'A',0,0,0,'B' packs to 'A',0,3,'B'; a run of 200 zeros packs to 0, 0xC8, 0x01:
        // the low seven bits (72) with the high bit set, then 1, worth 128.
        int run = 0;
        while (i < size && record[i] == 0) {
            ++run;
            ++i;
        }
        packed += char(0);
        for (; run >= 0x80; run >>= 7)
            packed += char(0x80 | (run & 0x7f));
        packed += char(run);
    }
}

void Unpack(const std::string& packed, char* record, int size)
{
    const char* p = packed.data();
    const char* end = p + packed.size();
    char* out = record;
    while (p < end) {
        if (*p != 0) {
            *out++ = *p++;
            continue;
        }
        ++p;
        int run = 0;
        // Length bytes are read until one has the high bit clear; each adds seven more bits,
        // lowest first.
        for (int shift = 0;; shift += 7) {
            const auto byte = uint8_t(*p++);
            run |= (byte & 0x7f) << shift;
            if (!(byte & 0x80))
                break;
        }
        std::memset(out, 0, size_t(run));
        out += run;
    }
    Q_ASSERT(out == record + size);
}

} // namespace

TOQList::TOQList(int size) : FSize(size) {}

TOQList::~TOQList() = default;

TOQList::TEntry TOQList::Pack(const void* record) const
{
    TEntry entry;
    PackInto(entry.Packed, static_cast<const char*>(record), FSize);
    entry.Packed.shrink_to_fit();
    return entry;
}

int TOQList::Add(const void* record)
{
    ++FGeneration;
    FList.push_back(Pack(record));
    return Count() - 1;
}

void* TOQList::Get(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    // Moves on even for a record already open: the caller may change it through the pointer.
    ++FGeneration;
    TEntry& entry = FList[size_t(index)];
    if (!entry.Open) {
        entry.Open = std::make_unique<char[]>(size_t(FSize));
        Unpack(entry.Packed, entry.Open.get(), FSize);
        // Swapping with an empty string frees the packed bytes' storage, which clear would keep.
        std::string().swap(entry.Packed);
    }
    return entry.Open.get();
}

void TOQList::Read(int index, void* record) const
{
    if (index < 0 || index >= Count())
        throw EListError(index);
    const TEntry& entry = FList[size_t(index)];
    // An open entry holds no packed bytes; a packed one is unpacked straight into the caller's
    // buffer and stays packed.
    if (entry.Open)
        std::memcpy(record, entry.Open.get(), size_t(FSize));
    else
        Unpack(entry.Packed, static_cast<char*>(record), FSize);
}

void TOQList::Put(int index, const void* record)
{
    if (index < 0 || index >= Count())
        return;
    ++FGeneration;
    TEntry& entry = FList[size_t(index)];
    // A record handed out stays where it is: it is overwritten in place.
    if (entry.Open)
        std::memcpy(entry.Open.get(), record, size_t(FSize));
    else
        entry = Pack(record);
}

void TOQList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    ++FGeneration;
    FList.erase(FList.begin() + index);
}

void TOQList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    if (curIndex < 0 || curIndex >= Count())
        throw EListError(curIndex);
    if (newIndex < 0 || newIndex >= Count())
        throw EListError(newIndex);
    ++FGeneration;
    // The buffer of an open entry moves with its owner, so pointers from Get stay valid. NewIndex
    // counts after the removal: moving 0 to 2 in a, b, c gives b, c, a.
    TEntry record = std::move(FList[size_t(curIndex)]);
    FList.erase(FList.begin() + curIndex);
    FList.insert(FList.begin() + newIndex, std::move(record));
}

void TOQList::Clear()
{
    ++FGeneration;
    FList.clear();
}

void TOQList::Assign(const TPersistent* source)
{
    const auto* list = dynamic_cast<const TOQList*>(source);
    if (!list || list == this)
        return;
    // Clear frees this list's open records, so pointers it handed out no longer hold.
    Clear();
    FSize = list->FSize;
    FList.reserve(list->FList.size());
    for (const TEntry& entry : list->FList) {
        if (entry.Open)
            FList.push_back(Pack(entry.Open.get()));
        else
            FList.push_back(TEntry{entry.Packed, nullptr});
    }
}

void TOQList::Swap(TOQList& other) noexcept
{
    std::swap(FSize, other.FSize);
    FList.swap(other.FList);
    ++FGeneration;
    ++other.FGeneration;
}

// Integers go in the machine's own byte order; open records are packed into a reused string and
// stay open.
QByteArray TOQList::Snapshot() const
{
    QByteArray snapshot;
    const auto append = [&snapshot](qint32 value) { snapshot.append(reinterpret_cast<const char*>(&value), 4); };
    append(FSize);
    append(Count());
    std::string packed;
    for (const TEntry& entry : FList) {
        if (entry.Open)
            PackInto(packed, entry.Open.get(), FSize);
        const std::string& bytes = entry.Open ? packed : entry.Packed;
        append(qint32(bytes.size()));
        snapshot.append(bytes.data(), qsizetype(bytes.size()));
    }
    return snapshot;
}

// The new entries are built aside and swapped in last, so a snapshot that does not fit raises with
// the list unchanged; after the swap the old entries, open ones included, are freed on return.
void TOQList::Restore(const QByteArray& snapshot)
{
    const auto read = [&snapshot](qsizetype& at) {
        qint32 value = 0;
        if (at + 4 > snapshot.size())
            throw EReadError();
        std::memcpy(&value, snapshot.constData() + at, 4);
        at += 4;
        return value;
    };
    qsizetype at = 0;
    const qint32 size = read(at);
    if (size != FSize)
        throw Exception(QStringLiteral("Stored records of %1 bytes do not fit a list of %2-byte records")
                            .arg(size)
                            .arg(FSize));
    const qint32 count = read(at);
    std::vector<TEntry> list;
    for (qint32 i = 0; i < count; ++i) {
        const qint32 length = read(at);
        // A length beyond the bytes left raises instead of reading past the snapshot.
        if (length < 0 || at + length > snapshot.size())
            throw EReadError();
        list.push_back(TEntry{std::string(snapshot.constData() + at, size_t(length)), nullptr});
        at += length;
    }
    FList.swap(list);
    ++FGeneration;
}

int TOQList::Find(const QString& st)
{
    // Without a handler, or if it leaves the value, the answer is -1.
    int result = -1;
    if (OnFind)
        OnFind(this, st, result);
    return result;
}

void* TOQList::FindPt(const QString& st)
{
    void* result = nullptr;
    if (OnFindPt)
        OnFindPt(this, st, result);
    return result;
}

void TOQList::DefineProperties(TFiler& filer)
{
    // With an ancestor the data is always written, so an inherited form can
    // store an emptied list over its ancestor's records.
    filer.DefineBinaryProperty(
        QStringLiteral("Data"), [this](TStream& stream) { ReadData(stream); },
        [this](TStream& stream) { WriteData(stream); }, filer.HasAncestor() || Count() > 0);
}

void TOQList::ReadData(TStream& stream)
{
    // Emptied first, so a size that does not fit raises with an empty list, and a stream that ends
    // early leaves the records read so far.
    Clear();
    const qint32 size = stream.ReadInt32();
    // The rest of the system reads records at fixed offsets; records of
    // another size would be read past their end or misread, so they are
    // refused rather than taken over.
    if (size != FSize)
        throw Exception(QStringLiteral("Stored records of %1 bytes do not fit a list of %2-byte records")
                            .arg(size)
                            .arg(FSize));
    const qint32 count = stream.ReadInt32();
    // Records are read one at a time: a damaged count runs into the end of
    // the data ("Stream read error") instead of allocating by its value.
    auto buffer = std::make_unique<char[]>(size_t(FSize));
    for (qint32 i = 0; i < count; ++i) {
        stream.ReadBuffer(buffer.get(), FSize);
        Add(buffer.get());
    }
}

void TOQList::WriteData(TStream& stream) const
{
    stream.WriteInt32(FSize);
    stream.WriteInt32(Count());
    auto buffer = std::make_unique<char[]>(size_t(FSize));
    for (int i = 0; i < Count(); ++i) {
        // Read copies without opening, so saving leaves packed records packed.
        Read(i, buffer.get());
        stream.WriteBuffer(buffer.get(), FSize);
    }
}
