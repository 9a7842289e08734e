/*
 * Tests the query file format as read and written by TOrvoQuery. A file holds a four-character
 * version and a byte, then six counted sections: tables, links, fields, criteria, groups and
 * sorts. Counts are little-endian 32-bit numbers and texts carry 16-bit lengths, and the sections
 * can be followed by tagged extension blocks such as table places. TFileBytes builds such bytes by
 * hand, and each test loads or saves them in a temporary folder through a test session. The tests
 * check the exact bytes, the described definition and the generated SQL, and that a failed load or
 * save leaves the component and the old file whole.
 */
#include "DemoDefinition.h"
#include "Exception.h"
#include "OQDescription.h"
#include "OrvoQuery.h"
#include "StringList.h"
#include "Stream.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <csignal>
#include <functional>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace orvoquery;

namespace {

// Builds query-file bytes piece by piece, the way the format describes them.
class TFileBytes {
public:
    TFileBytes& Raw(const QByteArray& bytes) { B += bytes; return *this; }
    TFileBytes& Byte(quint8 b) { B += char(b); return *this; }
    // Appends n as four little-endian bytes, the width of every count and place number in the
    // format.
    TFileBytes& Count(qint32 n)
    {
        char le[4];
        qToLittleEndian(n, le);
        B += QByteArray(le, 4);
        return *this;
    }
    // Appends a 16-bit little-endian length, then the bytes unchanged.
    TFileBytes& Text(const QByteArray& text)
    {
        char le[2];
        qToLittleEndian(quint16(text.size()), le);
        B += QByteArray(le, 2) + text;
        return *this;
    }
    QByteArray B;
};

// Worked size: the version, the byte and the table count take 9 bytes. Tables take 29 + 25, the
// link 4 + 1 + 10 + 8 + 8 + 8 = 39, and the fields 4 + 27 + 27 + 29 + 33 = 120. The two empty
// counts add 8 and the sorts 4 + 9 + 10 = 23, 253 in all.
QByteArray DemonstrationFile()
{
    TFileBytes f;
    f.Raw("01.0").Byte(1).Count(2);
    f.Text("DBDEMOS").Text("CUSTOMER").Text("CUSTOMER");
    f.Text("DBDEMOS").Text("ORDERS").Text("ORDERS");
    // A link is a byte followed by the table and column of each side.
    f.Count(1).Byte(0).Text("CUSTOMER").Text("CustNo").Text("ORDERS").Text("CustNo");
    f.Count(4);
    f.Text("CUSTOMER.'CustNo'").Text("CustNo").Text("ORDERS.'OrderNo'").Text("OrderNo");
    f.Text("CUSTOMER.'Company'").Text("Company").Text("ORDERS.'ItemsTotal'").Text("ItemsTotal");
    f.Count(0).Count(0);
    // Each sort is a byte followed by its column name.
    f.Count(2).Byte(0).Text("CustNo").Byte(0).Text("OrderNo");
    return f.B;
}

// Writes into an in-memory QBuffer, so the exact bytes can be compared without a file.
QByteArray SaveToBytes(TOrvoQuery& query)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TStream stream(buffer);
    query.SaveToStream(stream);
    return buffer.data();
}

// Every text and code of a definition. The bytes after each text differ
// between a definition built in code and one read from a file, and mean
// nothing.
QString Definition(const TOrvoQuery& q)
{
    return DescribeDefinition(q);
}

class QueryFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The ASSERT stops the test when the temporary folder could not be made. QTemporaryDir
        // removes the folder and its files when the fixture ends.
        ASSERT_TRUE(Dir.isValid());
        // Loading regenerates the SQL, which goes through the session.
        Query.SetDBSession(&Session);
    }

    QString Write(const QByteArray& bytes, const QString& name = "query.oqf")
    {
        const QString path = Dir.filePath(name);
        // The QFile closes when this function returns, so the bytes are on disk before a test
        // loads the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir Dir;
    TTestSession Session;
    TOrvoQuery Query;
};

} // namespace

TEST_F(QueryFileTest, DemonstrationIsSavedAs253Bytes)
{
    BuildDemonstration(Query);
    const QByteArray bytes = SaveToBytes(Query);
    EXPECT_EQ(bytes.size(), 253);
    EXPECT_EQ(bytes.toHex(' '), DemonstrationFile().toHex(' '));
}

TEST_F(QueryFileTest, EmptyDefinitionIs29Bytes)
{
    // An empty definition is the version, a byte of 1 and six zero counts: 5 + 6 × 4 = 29 bytes.
    EXPECT_EQ(SaveToBytes(Query), QByteArray("01.0\x01", 5) + QByteArray(24, '\0'));
}

TEST_F(QueryFileTest, LoadingReplacesTheDefinitionAndRegeneratesTheSQL)
{
    // Hand-typed SQL, an old group and one cache entry: the load must replace the first two and
    // keep the cache.
    Query.SQL().Add("SELECT 'typed by hand'");
    const auto old = MakeGroupRec("Old");
    Query.OQGroups().Add(&old);
    auto cache = ZeroRecord<TOQTableFieldsRec>();
    Query.TableFieldLists().Add(&cache);

    EXPECT_TRUE(Query.LoadFromFile(Write(DemonstrationFile())));

    TOrvoQuery expected;
    BuildDemonstration(expected);
    EXPECT_EQ(Definition(Query), Definition(expected));
    EXPECT_EQ(Query.SQL().Lines(), DemonstrationSQL());
    EXPECT_EQ(Query.TableFieldLists().Count(), 1);
    // The version comes from the file's "01.0", read as 10.
    EXPECT_EQ(Query.Version(), 10);
}

TEST_F(QueryFileTest, SaveAndLoadGiveBackEveryTextAndCode)
{
    BuildDemonstration(Query);
    Query.SetDuplicate(false);
    // The criteria cover a two-value comparison, an empty one with cmNone and non-ASCII text, so
    // the round trip covers every text and byte code.
    const TOQCriteriaRec criterias[] = {
        MakeCriteriaRec("Company", cmBetweenOrEqual, "'A'", "'M'", cwAnd),
        MakeCriteriaRec("City", cmNone, "", "", cwOr),
        MakeCriteriaRec(QString::fromUtf8("Ville"), cmEqual, QString::fromUtf8("'Zürich – Nord'")),
    };
    for (const auto& c : criterias)
        Query.OQCriterias().Add(&c);
    const auto group = MakeGroupRec("Company");
    Query.OQGroups().Add(&group);
    const auto link = MakeLinkRec(jkRightOuter, "ORDERS", "EmpNo", "EMPLOYEE", "EmpNo");
    Query.OQTableLinks().Add(&link);
    const QString path = Dir.filePath("round.oqf");
    EXPECT_TRUE(Query.SaveToFile(path));

    TOrvoQuery loaded;
    loaded.SetDBSession(&Session);
    EXPECT_TRUE(loaded.LoadFromFile(path));
    EXPECT_FALSE(loaded.Duplicate());
    EXPECT_EQ(Definition(loaded), Definition(Query));
}

TEST_F(QueryFileTest, TextsLongerThanTheirFieldsAreCut)
{
    TFileBytes f;
    f.Raw("01.0").Byte(1).Count(1);
    // The 300-byte texts exceed Database's 255 and TableName's 50, and loading cuts them instead
    // of failing.
    f.Text(QByteArray(300, 'D')).Text(QByteArray(300, 'T')).Text("A");
    f.Count(0).Count(0).Count(0).Count(0).Count(0);
    QBuffer buffer(&f.B);
    buffer.open(QIODevice::ReadOnly);
    TStream stream(buffer);
    EXPECT_TRUE(Query.LoadFromStream(stream));
    const auto* table = Query.OQTables().At<TOQTableRec>(0);
    EXPECT_EQ(table->Database.Text(), QString(255, 'D'));
    EXPECT_EQ(table->TableName.Text(), QString(50, 'T'));
}

TEST_F(QueryFileTest, TextsOfOlderSystemsAreReadAsWindows1252)
{
    TFileBytes f;
    // 0xe9 is not valid UTF-8 here, so the column name is decoded as Windows-1252.
    f.Raw("01.0").Byte(1).Count(0).Count(0).Count(1).Text("X.'Caf\xe9'").Text("Caf\xe9");
    f.Count(0).Count(0).Count(0);
    Query.LoadFromFile(Write(f.B));
    EXPECT_EQ(Query.OQFields().At<TOQFieldRec>(0)->ColumnName.Text(), QString::fromUtf8("Café"));
}

TEST_F(QueryFileTest, NegativeCountReadsNoRecordsAndGoesOn)
{
    TFileBytes f;
    // A table count of -5 reads no tables, and the next count follows at once: no links, then one
    // field.
    f.Raw("01.0").Byte(0).Count(-5).Count(0).Count(1).Text("1").Text("One");
    f.Count(0).Count(0).Count(0);
    EXPECT_TRUE(Query.LoadFromFile(Write(f.B)));
    EXPECT_EQ(Query.OQTables().Count(), 0);
    EXPECT_EQ(Query.OQFields().Count(), 1);
    // With no tables, the SELECT names the field expression with its column name as alias, and no
    // other line follows.
    EXPECT_EQ(Query.SQL().Lines(), (QStringList{"SELECT", "\t1 AS One"}));
}

TEST_F(QueryFileTest, ReadFailuresReportAndLeaveTheComponentAsItWas)
{
    const QStringList before = {"SELECT 'before'"};
    // Each case fails at a different stage. They cover the version check, the integer parse and
    // the very first read. Two cut the file short: after 40 bytes, inside the second table, since
    // table one ends at byte 38; and after 228 bytes, inside the groups count at 226 to 229. The
    // last two claim 0x7fffffff tables with one table's bytes, or a 65535-byte text with three
    // bytes behind it.
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Message;
    } cases[] = {
        {"version zero", "00.0\x01", "This is not a valid Orvo Query file."},
        {"newer version", "02.0\x01", "Incorrect Version"},
        {"not a number", "ABCD\x01", "'ABCD' is not a valid integer value"},
        {"empty file", "", "Stream read error"},
        {"cut in the second table", DemonstrationFile().left(40), "Stream read error"},
        {"cut before the sorts", DemonstrationFile().left(228), "Stream read error"},
        {"huge count", TFileBytes().Raw("01.0").Byte(1).Count(0x7fffffff).Text("D").Text("T").Text("A").B,
         "Stream read error"},
        {"huge text length", TFileBytes().Raw("01.0").Byte(1).Count(1).Raw("\xff\xff" "abc").B,
         "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOrvoQuery query;
        query.SetDBSession(&Session);
        BuildDemonstration(query);
        query.SetDuplicate(false);
        // Each query starts from non-default state, with Duplicate false and hand-written SQL, so
        // a partial load would show.
        query.SQL().Assign(before);
        try {
            query.LoadFromFile(Write(c.Bytes));
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
        }
        // Not half a definition of each: the one it had, whole.
        EXPECT_EQ(query.Version(), 10);
        EXPECT_EQ(query.OQTables().Count(), 2);
        EXPECT_EQ(query.OQTableLinks().Count(), 1);
        EXPECT_EQ(query.OQFields().Count(), 4);
        EXPECT_EQ(query.OQSorts().Count(), 2);
        EXPECT_FALSE(query.Duplicate());
        EXPECT_EQ(query.SQL().Lines(), before);
    }
}

TEST_F(QueryFileTest, OldVersionNumbersAreAccepted)
{
    QByteArray bytes = DemonstrationFile();
    // A version below 10, such as "0001" read as 1, still loads and yields the same SQL.
    bytes.replace(0, 4, "0001");
    EXPECT_TRUE(Query.LoadFromFile(Write(bytes)));
    EXPECT_EQ(Query.Version(), 1);
    EXPECT_EQ(Query.SQL().Lines(), DemonstrationSQL());
}

TEST_F(QueryFileTest, MissingFileLeavesTheDefinitionUntouched)
{
    BuildDemonstration(Query);
    const QString before = Definition(Query);
    const QString path = Dir.filePath("missing.oqf");
    // Both a path that does not exist and the temporary folder itself fail to open as a file.
    for (const QString& name : {path, Dir.path()}) {
        try {
            Query.LoadFromFile(name);
            ADD_FAILURE() << "no error for " << name.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Can't open file " + name + ".");
        }
        EXPECT_EQ(Definition(Query), before);
    }
}

TEST_F(QueryFileTest, AFileThatMixesAnAccessDatabaseWithAnotherIsRefusedAndChangesNothing)
{
    // Writes a file whose tables use the given databases, named T0, T1 and so on and aliased A0,
    // A1 and so on by position.
    const auto save = [this](const QString& name, const QStringList& databases) {
        TOrvoQuery written;
        for (const QString& database : databases) {
            const auto table = MakeTableRec(database, QStringLiteral("T%1").arg(written.OQTables().Count()),
                                            QStringLiteral("A%1").arg(written.OQTables().Count()));
            written.OQTables().Add(&table);
        }
        const QString path = Dir.filePath(name);
        written.SaveToFile(path);
        return path;
    };
    BuildDemonstration(Query);
    Query.SQL().Assign(QStringList{"SELECT 'before'"});
    const QString before = Definition(Query);
    try {
        // T1, the ACCESS table that follows a DBDEMOS table, is named in the refusal. Nothing of
        // the file is kept, not even its name.
        Query.LoadFromFile(save("mixed.oqf", {"DBDEMOS", "ACCESS"}));
        ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "The table T1 of the Access database ACCESS cannot be joined with tables of DBDEMOS "
                               "in one query: a query on an Access database reads that database alone.");
    }
    EXPECT_EQ(Definition(Query), before);
    EXPECT_EQ(Query.SQL().Lines(), QStringList{"SELECT 'before'"});
    EXPECT_TRUE(Query.FileName().isEmpty());

    // The tables of one Access alias load as always.
    EXPECT_TRUE(Query.LoadFromFile(save("access.oqf", {"ACCESS", "ACCESS"})));
    EXPECT_EQ(Query.OQTables().Count(), 2);
    // Loading two tables of the one ACCESS alias sets the component's database name to that alias.
    EXPECT_EQ(Query.DatabaseName(), "ACCESS");
}

TEST_F(QueryFileTest, FailedRegenerationKeepsTheLoadedDefinition)
{
    QByteArray bytes = DemonstrationFile();
    // QByteArray::replace changes every occurrence, so both tables name NOALIAS. The SQL step then
    // throws EDatabaseError, and the lists taken from the file stay.
    bytes.replace("DBDEMOS", "NOALIAS");
    Query.SQL().Add("SELECT 'before'");
    EXPECT_THROW(Query.LoadFromFile(Write(bytes)), EDatabaseError);
    EXPECT_EQ(Query.OQTables().Count(), 2);
    EXPECT_EQ(Query.OQSorts().Count(), 2);
}

TEST_F(QueryFileTest, SavingReplacesTheFileWhole)
{
    // A 1000-byte file is replaced by the 29 bytes of an empty definition, with no old tail left
    // at its end.
    const QString path = Write(QByteArray(1000, 'x'), "old.oqf");
    EXPECT_TRUE(Query.SaveToFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), 29);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"old.oqf"})
        << "no temporary file is left behind";
}

TEST_F(QueryFileTest, SavingWhereNoFileCanBeCreatedFails)
{
    // A folder path that does not exist makes the save fail before any file appears.
    const QString path = Dir.filePath("no/such/folder/q.oqf");
    try {
        Query.SaveToFile(path);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Can't save file " + path);
    }
    EXPECT_FALSE(QFile::exists(path));
}

// A write that fails (a full disk; here a file size limit the child process
// sets for itself) raises the stream's error and leaves the old file byte
// for byte; the child reports the message it saw through its exit code.
TEST_F(QueryFileTest, AFailedWriteKeepsTheOldFileWhole)
{
    BuildDemonstration(Query);
    const QByteArray old(100, 'o');
    const QString path = Write(old, "kept.oqf");
    // Only the child sets the limit, and it leaves through _exit, so neither the limit nor gtest's
    // exit handling reaches the parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN); // EFBIG instead of the signal's end
        // 16 bytes lies far below the demonstration's 253, so writing the new file fails partway.
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        int code = 3;
        try {
            Query.SaveToFile(path);
            code = 1;
        } catch (const Exception& e) {
            code = e.Message() == "Stream write error" ? 0 : 2;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported success, 2: another error, 3: no answer";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The 100 bytes of 'o' are unchanged, so the save never wrote into the old file itself.
    EXPECT_EQ(file.readAll(), old);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"kept.oqf"}) << "no temporary file is left";
}

TEST_F(QueryFileTest, SavingOntoSomethingThatIsNoRegularFileIsRefused)
{
    const QString fifo = Dir.filePath("pipe.oqf");
    // mkfifo creates a named pipe, which exists at the path but is no regular file.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A pipe and a folder of the test's own: a device of the system is never
    // put at risk by a test, should the refusal ever break.
    for (const QString& path : {fifo, Dir.path()}) {
        try {
            Query.SaveToFile(path);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Can't save file " + path + ": it is not a regular file");
        }
    }
    EXPECT_FALSE(QFileInfo(fifo).isFile()) << "the pipe is still a pipe";
}

TEST_F(QueryFileTest, ListsOfAnotherRecordSizeAreRefusedAndChangeNothing)
{
    BuildDemonstration(Query);
    const QByteArray before = SaveToBytes(Query);
    // 10-byte records fit none of the six kinds, whose records are 51 to 565 bytes wide.
    TOQList foreign(10);
    const char record[10] = {};
    foreign.Add(record);
    const std::function<void()> setters[] = {
        [&] { Query.SetOQTables(foreign); },    [&] { Query.SetOQTableLinks(foreign); },
        [&] { Query.SetOQFields(foreign); },    [&] { Query.SetOQCriterias(foreign); },
        [&] { Query.SetOQGroups(foreign); },    [&] { Query.SetOQSorts(foreign); },
    };
    for (const auto& set : setters) {
        EXPECT_THROW(set(), Exception);
        // Each refused setter leaves the saved bytes exactly as they were.
        EXPECT_EQ(SaveToBytes(Query), before);
    }

    // A list made foreign behind the component's back is caught before a
    // record of it is read: no SQL, no file, no copy.
    TOrvoQuery broken;
    // Assign on the list itself goes around the setters' size check, leaving the fields list with
    // 10-byte records.
    broken.OQFields().Assign(&foreign);
    TStringList lines;
    EXPECT_THROW(broken.WriteSQL(lines), Exception);
    EXPECT_THROW(Query.Assign(&broken), Exception);
    EXPECT_EQ(SaveToBytes(Query), before);
    EXPECT_THROW(broken.SaveToFile(Dir.filePath("broken.oqf")), Exception);
    EXPECT_FALSE(QFile::exists(Dir.filePath("broken.oqf")));
}

// A save killed at any moment leaves the old file or the new one, whole:
// the new file replaces the old one only once it is complete.
TEST_F(QueryFileTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileWhole)
{
    const QString path = Dir.filePath("saved.oqf");
    const QByteArray old = SaveToBytes(Query);
    ASSERT_TRUE(Query.SaveToFile(path));
    BuildDemonstration(Query);
    const QByteArray saved = SaveToBytes(Query);
    ASSERT_NE(saved, old);

    // A fixed seed makes the kill times repeat from run to run.
    std::srand(20261215);
    int sawOld = 0;
    int sawNew = 0;
    // A child slow to start (a busy machine) is killed before any save is
    // complete: the kills then spread over more time, until some come after.
    int killWindowUs = 3000;
    for (int round = 0; round < 200; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves over and over until it is killed; never returns into
            // the test runner.
            try {
                for (;;)
                    Query.SaveToFile(path);
            } catch (...) {
            }
            _exit(1);
        }
        // The kill lands a random 0 to killWindowUs microseconds after the fork, at any point of
        // some save.
        usleep(useconds_t(std::rand() % killWindowUs));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A torn or empty file would match neither image.
        ASSERT_TRUE(bytes == old || bytes == saved) << "round " << round << ": " << bytes.size() << " bytes";
        (bytes == old ? sawOld : sawNew)++;
        // Every 20 rounds that have not yet seen the new file, the window doubles: 3 ms, 6 ms, 12
        // ms.
        if (round % 20 == 19 && sawNew == 0)
            killWindowUs *= 2;
        if (round % 2 == 1) {
            // Put the old file back, so that later rounds can cut either.
            QFile::remove(path);
            QFile restore(path);
            ASSERT_TRUE(restore.open(QIODevice::WriteOnly));
            restore.write(old);
        }
    }
    // The kills came both before and after a save was complete.
    EXPECT_GT(sawNew, 0);
    EXPECT_GT(sawOld, 0);
}

#if !defined(__SANITIZE_ADDRESS__)
// Bytes the program has allocated and not freed, large blocks included.
size_t HeapInUse()
{
    // uordblks counts the bytes in use in the heap arenas, and hblkhd the bytes in blocks malloc
    // maps separately. AddressSanitizer replaces malloc, so this test is left out under it.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST_F(QueryFileTest, ALoadedDefinitionTakesMemoryNearTheSizeOfItsFile)
{
    // A record is 565 bytes wide for the few a file holds of it; a large
    // file held at full width would take seventy times its size.
    const struct {
        const char* Name;
        QByteArray Criterion;
    } cases[] = {
        {"empty criteria", TFileBytes().Text("").Byte(0).Text("").Text("").Byte(0).B},
        {"criteria on a label", TFileBytes().Text("Country").Byte(cmEqual).Text("'US'").Text("").Byte(cwOr).B},
    };
    constexpr int kCount = 200000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFileBytes f;
        f.Raw("01.0").Byte(1).Count(0).Count(0).Count(0).Count(kCount);
        // The header is 21 bytes and the tail 8. For empty criteria that gives 200000 × 8 + 29 =
        // 1,600,029 bytes, while full-width records would take 200000 × 565 = 113,000,000.
        QByteArray bytes = f.B + c.Criterion.repeated(kCount) + TFileBytes().Count(0).Count(0).B;
        const QString path = Write(bytes);
        const qint64 fileSize = bytes.size();
        bytes.clear();

        // Measured after the file bytes are freed and before the query exists, so only what the
        // loaded query holds is counted.
        const size_t before = HeapInUse();
        {
            TOrvoQuery query;
            query.SetDBSession(&Session);
            ASSERT_TRUE(query.LoadFromFile(path));
            ASSERT_EQ(query.OQCriterias().Count(), kCount);
            const size_t held = HeapInUse() - before;
            // Ten times the file size leaves room for per-record overhead but rules out full-width
            // records.
            EXPECT_LE(held, size_t(10 * fileSize)) << "file " << fileSize;
        }
    }
}
#endif

// A places block of four places of which only ORDERS' is one a window can
// have.
QByteArray OddPlaces()
{
    TFileBytes block;
    block.Count(4);
    // Each place is a name and four 32-bit numbers read as x, y, width and height, as ORDERS'
    // QRect(300, 40, 130, 150) shows.
    block.Text("CUSTOMER").Count(1380909062).Count(10).Count(1380909062).Count(129);
    block.Text("ITEMS").Count(10).Count(-2147483647).Count(100).Count(-100);
    block.Text("PARTS").Count(10).Count(10).Count(0).Count(100);
    block.Text("ORDERS").Count(300).Count(40).Count(130).Count(150);
    // An extension block is a four-byte tag, the 32-bit length of its body, then the body itself.
    return TFileBytes().Raw("OQLY").Count(qint32(block.B.size())).Raw(block.B).B;
}

TEST_F(QueryFileTest, TablePlacesFollowTheDefinitionWhereReadersOfTheDefinitionStop)
{
    BuildDemonstration(Query);
    const QList<TOQTablePlace> places{{"CUSTOMER", QRect(20, 10, 122, 129)}, {"ORDERS", QRect(300, 40, 130, 150)}};
    Query.SetTablePlaces(places);
    const QByteArray bytes = SaveToBytes(Query);
    // The definition's bytes come first, as they always were: a reader of
    // the definition alone reads the same definition and stops there.
    EXPECT_EQ(bytes.left(253).toHex(' '), DemonstrationFile().toHex(' '));
    // Everything after byte 253 is the places block.
    const QByteArray placesBlock = bytes.mid(253);
    EXPECT_TRUE(placesBlock.startsWith("OQLY"));

    TOrvoQuery expected;
    BuildDemonstration(expected);
    // A tag the reader does not know, with a 3-byte body it must skip by the given length.
    const QByteArray unknown = TFileBytes().Raw("OQZZ").Count(3).Raw("abc").B;
    char huge[4];
    qToLittleEndian(qint32(0x7fffffff), huge);
    // A block that is cut short, or whose length runs past the file, yields no places while the
    // definition still loads whole.
    const struct {
        const char* Name;
        QByteArray File;
        QList<TOQTablePlace> Places;
    } cases[] = {
        {"places", bytes, places},
        {"an unknown extension before and after", DemonstrationFile() + unknown + placesBlock + unknown, places},
        {"no extension", DemonstrationFile(), {}},
        {"places cut short", bytes.left(bytes.size() - 5), {}},
        {"a length beyond the file", DemonstrationFile() + QByteArray("OQLY", 4) + QByteArray(huge, 4) + "xx", {}},
        // No window has a size of none or an edge beyond the numbers.
        {"places no window can have", DemonstrationFile() + OddPlaces(), {{"ORDERS", QRect(300, 40, 130, 150)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOrvoQuery read;
        ASSERT_TRUE(read.LoadFromFile(Write(c.File)));
        EXPECT_EQ(read.TablePlaces(), c.Places);
        // Places are cleared before comparing, because DescribeDefinition lists them, as the check
        // at the end shows.
        read.SetTablePlaces({});
        EXPECT_EQ(Definition(read), Definition(expected));
    }
    TOrvoQuery read;
    read.LoadFromFile(Write(bytes));
    EXPECT_TRUE(DescribeDefinition(read).endsWith("Places 2\n  0: \"CUSTOMER\" at 20,10 122x129\n"
                                                  "  1: \"ORDERS\" at 300,40 130x150\n"));
}
