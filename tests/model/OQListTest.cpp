/*
 * Checks TOQList, a list of fixed-size records copied in and out as raw bytes. The tests cover
 * index handling, moving, copying between lists, snapshots and the generation count, find
 * handlers, and the stored "Data" block. A block, as Block builds it, is a little-endian 32-bit
 * record size, then a 32-bit count, then the records. ReadBlock feeds such bytes to ReadData.
 * TLetterList records each repeat one letter, so Letters shows a list's order as a string.
 */
#include "DemoDefinition.h"
#include "Exception.h"
#include "Filer.h"
#include "OQList.h"
#include "Stream.h"

#include <QBuffer>
#include <QtEndian>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace orvoquery;

namespace {

// An 8-byte record, matching the record size TLetterList passes to TOQList.
struct TRec8 {
    char Bytes[8];
};

// All 8 bytes hold c, so any byte identifies the record; later tests look at Bytes[7].
TRec8 Rec(char c)
{
    TRec8 r;
    std::memset(r.Bytes, c, sizeof r.Bytes);
    return r;
}

// The first byte of every record, in list order: "abc" for records a, b, c.
std::string Letters(const TOQList& list)
{
    std::string letters;
    for (int i = 0; i < list.Count(); ++i)
        letters += static_cast<const char*>(list.Get(i))[0];
    return letters;
}

// A list of 8-byte records, one per letter.
struct TLetterList : TOQList {
    explicit TLetterList(const std::string& letters) : TOQList(sizeof(TRec8))
    {
        for (char c : letters) {
            const TRec8 r = Rec(c);
            Add(&r);
        }
    }
};

// The header is written with qToLittleEndian and the records follow unchanged, so a block may
// declare more records than it carries.
QByteArray Block(qint32 size, qint32 count, const QByteArray& records = {})
{
    QByteArray block(8, 0);
    qToLittleEndian(size, block.data());
    qToLittleEndian(count, block.data() + 4);
    return block + records;
}

void ReadBlock(TOQList& list, QByteArray block)
{
    // The buffer reads the function's own copy of the block.
    QBuffer buffer(&block);
    buffer.open(QIODevice::ReadOnly);
    TStream stream(buffer);
    list.ReadData(stream);
}

// Records what a list declares to a filer.
class TRecordingFiler : public TFiler {
public:
    // Sets the filer's ancestor flag, which decides whether an empty list still declares stored
    // data.
    explicit TRecordingFiler(bool hasAncestor) { FHasAncestor = hasAncestor; }
    QString Name;
    bool HasData = false;
    QByteArray Written;

protected:
    // Keeps the name and the data flag. Only when data is declared does it run the write procedure
    // into a buffer, so the bytes written can be measured.
    void DoDefineBinaryProperty(const QString& fullName, const TStreamProc&,
                                const TStreamProc& writeData, bool hasData) override
    {
        Name = fullName;
        HasData = hasData;
        if (hasData) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            TStream stream(buffer);
            writeData(stream);
            Written = buffer.data();
        }
    }
    // Plain properties are of no interest here and are dropped.
    void DoDefineProperty(const QString&, const TReadProc&, const TWriteProc&, bool) override {}
};

} // namespace

// Get returns null, and Put and Delete do nothing, for -1, for the count and beyond it.
TEST(OQListTest, IndexesOutOfRangeAreIgnored)
{
    TLetterList list("abc");
    const TRec8 z = Rec('z');
    for (int index : {-1, 3, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(list.Get(index), nullptr);
        list.Put(index, &z);
        list.Delete(index);
        EXPECT_EQ(Letters(list), "abc");
    }
}

// Add copies the record and returns its index. Get hands out a pointer into the list's own copy,
// so writing through it changes the list, while later changes to the caller's original do not.
TEST(OQListTest, AddCopiesAndGetReturnsTheListsOwnCopy)
{
    TOQList list(sizeof(TRec8));
    TRec8 mine = Rec('a');
    EXPECT_EQ(list.Add(&mine), 0);
    mine.Bytes[0] = 'x';
    EXPECT_EQ(Letters(list), "a");

    static_cast<char*>(list.Get(0))[0] = 'q';
    EXPECT_EQ(Letters(list), "q");
    const TRec8 z = Rec('z');
    list.Put(0, &z);
    EXPECT_EQ(Letters(list), "z");
}

// Move takes a record out and inserts it at the new index. From acde, Move(0, 3) gives cdea and
// Move(3, 1) gives cade; moving to the same place changes nothing. Clear keeps the record size.
TEST(OQListTest, DeleteMoveAndClear)
{
    TLetterList list("abcde");
    list.Delete(1);
    EXPECT_EQ(Letters(list), "acde");
    list.Move(0, 3);
    EXPECT_EQ(Letters(list), "cdea");
    list.Move(3, 1);
    EXPECT_EQ(Letters(list), "cade");
    list.Move(2, 2);
    EXPECT_EQ(Letters(list), "cade");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Size(), int(sizeof(TRec8)));
}

// Unlike Get and Delete, Move raises EListError naming the bad index, current or new, and leaves
// the list untouched.
TEST(OQListTest, MoveOutOfRangeRaisesAndKeepsTheList)
{
    const struct {
        int Cur, New;
        const char* Message;
    } cases[] = {
        {5, 0, "List index out of bounds (5)"},
        {0, 3, "List index out of bounds (3)"},
        {-1, 1, "List index out of bounds (-1)"},
    };
    for (const auto& c : cases) {
        TLetterList list("abc");
        try {
            list.Move(c.Cur, c.New);
            ADD_FAILURE() << "no error for " << c.Cur << " -> " << c.New;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
        }
        EXPECT_EQ(Letters(list), "abc");
    }
}

TEST(OQListTest, RecordsComeBackByteForByteHoweverTheirZerosLie)
{
    // The list packs runs of zeros; runs of every length class of the
    // packing (one byte, the largest of one length byte, the smallest of
    // two, of three) at the start, middle and end of a record.
    constexpr int kSize = 40000;
    // Pieces are runs of a byte from the record's start, and the rest is padded with x.
    const auto record = [](std::initializer_list<std::pair<int, char>> pieces) {
        std::string bytes;
        for (const auto& [length, byte] : pieces)
            bytes += std::string(size_t(length), byte);
        bytes.resize(kSize, 'x');
        return bytes;
    };
    const std::string cases[] = {
        std::string(kSize, '\0'),
        std::string(kSize, '\x80'),
        record({{1, 0}, {1, 'a'}, {1, 0}}),
        record({{127, 0}, {1, 'a'}, {128, 0}, {1, '\xff'}, {16383, 0}, {1, 'b'}, {16384, 0}}),
        record({{5, 'a'}, {kSize - 5, 0}}),
        record({{kSize - 1, 0}, {1, '\x01'}}),
    };
    TOQList list(kSize);
    for (const std::string& bytes : cases)
        list.Add(bytes.data());

    QBuffer stored;
    stored.open(QIODevice::WriteOnly);
    TStream stream(stored);
    list.WriteData(stream);
    // The copy starts with record size 1; Assign takes over the source's size.
    TOQList copy(1);
    copy.Assign(&list);
    std::string read(kSize, '?');
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        list.Read(i, read.data());
        EXPECT_EQ(read, cases[i]);
        // The written block holds the records unpacked after its 8-byte header. Record i starts at
        // 8 + i * 40000, for example 80008 for record 2.
        EXPECT_EQ(stored.data().mid(8 + i * kSize, kSize).toStdString(), cases[i]);
        copy.Read(i, read.data());
        EXPECT_EQ(read, cases[i]);
        EXPECT_EQ(std::string(static_cast<const char*>(list.Get(i)), kSize), cases[i]);
    }
}

// A pointer from At stays tied to its record while others are added, moved and deleted. b starts
// as record 1, Move(1, 20) takes it to 20, and Delete(0) leaves it at 19.
TEST(OQListTest, ARecordHandedOutStaysWhereItIsAndItsChangesCount)
{
    TLetterList list("abc");
    auto* b = list.At<TRec8>(1);
    b->Bytes[0] = 'B';
    for (char c : std::string("defghijklmnopqrstuvwxyz")) { // the list grows around it
        const TRec8 r = Rec(c);
        list.Add(&r);
    }
    list.Move(1, 20);
    list.Delete(0);
    EXPECT_EQ(list.Get(19), b);
    EXPECT_EQ(list.Read<TRec8>(19).Bytes[0], 'B');

    const TRec8 z = Rec('Z');
    list.Put(19, &z);
    // Put writes into the same storage, so the handed-out pointer sees the new bytes.
    EXPECT_EQ(b->Bytes[7], 'Z');
    b->Bytes[7] = '!';

    TOQList copy(1);
    copy.Assign(&list);
    // A change made through the pointer reaches Assign and WriteData. Record 19's last byte lies
    // at 8 + 19 * 8 + 7 = 167 in the block.
    EXPECT_EQ(copy.Read<TRec8>(19).Bytes[7], '!');
    QBuffer stored;
    stored.open(QIODevice::WriteOnly);
    TStream stream(stored);
    list.WriteData(stream);
    EXPECT_EQ(stored.data().at(8 + 19 * 8 + 7), '!');
}

// Read, unlike Get, raises EListError for an index out of range.
TEST(OQListTest, ReadOutOfRangeRaises)
{
    TLetterList list("abc");
    for (int index : {-1, 3}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(list.Read<TRec8>(index), EListError);
    }
}

// Swap exchanges record size and records, and record pointers travel with them. Each list keeps
// its own OnFind.
TEST(OQListTest, SwapExchangesRecordsAndSizeButNotHandlers)
{
    TLetterList letters("ab");
    const void* a = letters.Get(0);
    TOQList other(3);
    other.Add("xyz");
    bool asked = false;
    letters.OnFind = [&](TOQList*, QString, int&) { asked = true; };

    letters.Swap(other);
    EXPECT_EQ(letters.Size(), 3);
    ASSERT_EQ(letters.Count(), 1);
    EXPECT_EQ(std::memcmp(letters.Get(0), "xyz", 3), 0);
    EXPECT_EQ(Letters(other), "ab");
    EXPECT_EQ(other.Get(0), a);
    letters.Find("x");
    EXPECT_TRUE(asked);
}

// Generation counts changes. Reading a copy or taking a snapshot leaves it alone, and each
// operation listed below moves it on. Get counts because the caller may write through the pointer
// it returns.
TEST(OQListTest, ASnapshotTakesTheRecordsBackAndTheCountTellsEveryChange)
{
    TLetterList list("abc");
    const quint64 start = list.Generation();
    list.Read<TRec8>(1);
    EXPECT_EQ(list.Generation(), start) << "reading a copy changes nothing";
    const QByteArray before = list.Snapshot();
    EXPECT_EQ(list.Generation(), start);

    // Every change moves the count on, a pointer handed out too.
    const TRec8 z = Rec('z');
    const std::function<void()> changes[] = {
        [&] { list.Add(&z); },
        [&] { list.Put(0, &z); },
        [&] { list.Move(0, 1); },
        [&] { list.Delete(0); },
        [&] { list.Get(0); },
        [&] { list.Clear(); },
    };
    for (const auto& change : changes) {
        const quint64 was = list.Generation();
        change();
        EXPECT_GT(list.Generation(), was);
    }

    // Restore brings back the three records from before all the changes, Clear included.
    list.Restore(before);
    EXPECT_EQ(Letters(list), "abc");
    // An opened record is taken as it is now.
    list.At<TRec8>(2)->Bytes[0] = 'C';
    TOQList other(sizeof(TRec8));
    // The snapshot includes the change written through the pointer from At.
    other.Restore(list.Snapshot());
    EXPECT_EQ(Letters(other), "abC");

    TOQList wider(16);
    // A snapshot of 8-byte records is refused by a list of 16-byte records, which stays empty.
    EXPECT_THROW(wider.Restore(before), Exception);
    EXPECT_EQ(wider.Count(), 0);
}

// With no handler, Find gives -1 and FindPt gives null. A handler receives those defaults and may
// set the result.
TEST(OQListTest, FindWithoutHandlersFindsNothing)
{
    TLetterList list("abc");
    EXPECT_EQ(list.Find("a"), -1);
    EXPECT_EQ(list.FindPt("a"), nullptr);

    list.OnFind = [](TOQList*, QString st, int& r) { EXPECT_EQ(r, -1); if (st == "b") r = 1; };
    list.OnFindPt = [&](TOQList*, QString st, void*& p) { EXPECT_EQ(p, nullptr); if (st == "b") p = list.Get(1); };
    EXPECT_EQ(list.Find("b"), 1);
    EXPECT_EQ(list.FindPt("b"), list.Get(1));
}

// Assign copies the size and the records into the target's own storage but keeps the target's
// handler. A TPersistent that is no TOQList leaves the target as it was.
TEST(OQListTest, AssignTakesOverSizeAndRecordsButNotHandlers)
{
    TOQList source(3);
    source.Add("xyz");
    source.Add("uvw");
    TLetterList target("ab");
    bool asked = false;
    target.OnFind = [&](TOQList*, QString, int&) { asked = true; };
    source.OnFind = nullptr;

    target.Assign(&source);
    EXPECT_EQ(target.Size(), 3);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(std::memcmp(target.Get(1), "uvw", 3), 0);
    EXPECT_NE(target.Get(1), source.Get(1));
    target.Find("x");
    EXPECT_TRUE(asked);

    struct TOther : TPersistent {} other;
    target.Assign(&other);
    EXPECT_EQ(target.Count(), 2);
}

// Data is declared with content only when the list has records or the filer has an ancestor. An
// empty list with an ancestor writes just the 8-byte header, and two records add 16 bytes.
TEST(OQListTest, DataIsStoredOnlyWithRecordsOrAnAncestor)
{
    const struct {
        std::string Letters;
        bool HasAncestor;
        bool Stored;
        int Bytes;
    } cases[] = {
        {"", false, false, 0},
        {"", true, true, 8},
        {"ab", false, true, 8 + 2 * 8},
    };
    for (const auto& c : cases) {
        TLetterList list(c.Letters);
        TRecordingFiler filer(c.HasAncestor);
        list.DefineProperties(filer);
        EXPECT_EQ(filer.Name, "Data");
        EXPECT_EQ(filer.HasData, c.Stored);
        EXPECT_EQ(filer.Written.size(), c.Bytes);
    }
}

// The two table records of the demonstration make a 724-byte block, and its first eight bytes are
// compared as hex text.
TEST(OQListTest, TableBlockOfTheDemonstration)
{
    TOrvoQuery query;
    BuildDemonstration(query);
    const QByteArray block = StoredBlock(query.OQTables());
    EXPECT_EQ(block.size(), 724);
    EXPECT_EQ(block.left(8).toHex(' '), "66 01 00 00 02 00 00 00");
}

// ReadData replaces the target's two records rather than appending to them.
TEST(OQListTest, ReadDataRoundTripsAndReplacesTheContent)
{
    TLetterList source("abc");
    TLetterList target("zz");
    ReadBlock(target, StoredBlock(source));
    EXPECT_EQ(Letters(target), "abc");
}

TEST(OQListTest, ReadDataWithoutRecordsLeavesAnEmptyList)
{
    // A zero or negative count gives an empty list and keeps the record size of 8.
    for (qint32 count : {0, -1, -100000}) {
        TLetterList list("ab");
        ReadBlock(list, Block(8, count));
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.Size(), 8);
    }
}

// A stored size that differs from the list's raises Exception naming both sizes. The list is left
// empty at its own size.
TEST(OQListTest, ReadDataRefusesRecordsOfAnotherSize)
{
    TLetterList list("ab");
    try {
        ReadBlock(list, Block(4, 2, QByteArray(8, 'x')));
        FAIL() << "records of 4 bytes were taken into a list of 8-byte records";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Stored records of 4 bytes do not fit a list of 8-byte records");
    }
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Size(), 8);
}

// Running out of bytes raises EReadError and keeps the whole records read so far. Twelve bytes
// hold one 8-byte record, and sixteen hold two.
TEST(OQListTest, ReadDataEndingEarlyKeepsTheRecordsRead)
{
    const struct {
        const char* Name;
        QByteArray Block;
        int Kept;
    } cases[] = {
        {"size cut", QByteArray("\x08\x00", 2), 0},
        {"count cut", Block(8, 1).left(6), 0},
        {"second record cut", Block(8, 2, QByteArray(12, 'r')), 1},
        // A damaged count must end at the data's end, not allocate its value.
        {"huge count", Block(8, 0x7fffffff, QByteArray(16, 'r')), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLetterList list("zzz");
        EXPECT_THROW(ReadBlock(list, c.Block), EReadError);
        EXPECT_EQ(list.Count(), c.Kept);
    }
}

// A stream over a read-only buffer takes no bytes, and WriteData reports that as EWriteError.
TEST(OQListTest, WriteDataToAStreamThatTakesNothingFails)
{
    TLetterList list("ab");
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    TStream stream(readOnly);
    EXPECT_THROW(list.WriteData(stream), EWriteError);
}
