#include "QtPrinters.h"
#include "platform/db/TypedRows.h"

#include "CsvReader.h"
#include "Exception.h"
#include "LocalSQL.h"
#include "Query.h"
#include "DataSetModel.h"
#include "platform/db/files/DamagedSampleTables.h"
#include "Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvoquery;

// A large desktop table is read where it lies by the first statement that
// reads it, and copied in the background from the next on. Both must give
// what a copy made at once gives: the same rows, values of the same kinds. The
// demo's tables (Paradox, xBase, CSV) are small; the sessions here treat
// every table as large.

namespace {


int CountTables(TSession& session, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(session.LocalSQL().Connection(), sql, -1, &statement, nullptr);
    int count = -1;
    if (sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

int VirtualTables(TSession& session)
{
    return CountTables(session, "SELECT count(*) FROM main.sqlite_master WHERE sql LIKE 'CREATE VIRTUAL TABLE%'");
}

// The database files of the copies made of tables read where they lie.
QStringList CopyFiles(TSession& session)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(session.LocalSQL().Connection(),
                       "SELECT file FROM pragma_database_list WHERE name LIKE 'copy%'", -1, &statement, nullptr);
    QStringList files;
    while (sqlite3_step(statement) == SQLITE_ROW)
        files.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    sqlite3_finalize(statement);
    return files;
}

struct TFileTableCase {
    const char* Name;
    QStringList Sql;
};

class FileTableTest : public testing::TestWithParam<TFileTableCase> {};

} // namespace

TEST_P(FileTableTest, ReadWhereItLiesGivesWhatACopyGives)
{
    const QStringList& sql = GetParam().Sql;
    TSession copied;
    copied.LocalSQL().DirectReadRows = std::numeric_limits<qint64>::max();
    const QStringList expected = TypedRows(copied, sql);
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_EQ(VirtualTables(copied), 0);

    QStringList copies;
    {
        TSession direct;
        direct.LocalSQL().DirectReadRows = 0;
        EXPECT_EQ(TypedRows(direct, sql), expected) << "read where the file lies";
        EXPECT_GT(VirtualTables(direct), 0);
        EXPECT_TRUE(CopyFiles(direct).isEmpty());
        EXPECT_EQ(TypedRows(direct, sql), expected) << "read where it lies while a copy is made";
        EXPECT_GT(VirtualTables(direct), 0) << "the second statement does not wait for the copy";
        direct.LocalSQL().WaitForCopies();
        EXPECT_EQ(TypedRows(direct, sql), expected) << "read from the copy";
        EXPECT_EQ(VirtualTables(direct), 0) << "the copy replaces the file table";
        copies = CopyFiles(direct);
        EXPECT_FALSE(copies.isEmpty());
        EXPECT_EQ(TypedRows(direct, sql), expected) << "read from the copy again";
    }
    for (const QString& file : copies)
        EXPECT_FALSE(QFile::exists(file)) << "a copy does not outlive its session";
}

// The editor checks a statement, and parts of it, before the query runs:
// a check reads no row, so a large table is still first read where it
// lies by the statement that runs, and no copy is made for the checks.
TEST(FileTableCheckTest, CheckingAStatementMakesNoCopyOfALargeTable)
{
    TSession direct;
    direct.LocalSQL().DirectReadRows = 0;
    const QString sql = QStringLiteral("SELECT * FROM ':DBDEMOS:CUSTOMER'");
    for (int check = 0; check < 3; ++check)
        EXPECT_NO_THROW(direct.CheckSQL(sql, QString()));
    EXPECT_GT(VirtualTables(direct), 0);
    EXPECT_FALSE(TypedRows(direct, {sql}).isEmpty());
    EXPECT_GT(VirtualTables(direct), 0) << "the run after the checks reads where the file lies";
    EXPECT_TRUE(CopyFiles(direct).isEmpty());
    EXPECT_NO_THROW(direct.CheckSQL(sql, QString()));
    EXPECT_TRUE(CopyFiles(direct).isEmpty()) << "a check after a run copies nothing either";
    EXPECT_THROW(direct.CheckSQL(QStringLiteral("SELECT NoSuch FROM ':DBDEMOS:CUSTOMER'"), QString()),
                 EDatabaseError);
}

// A program killed while it held copies left their folder behind, tens of
// megabytes each; the next program removes such folders, and only those.
TEST(FileTableCheckTest, CopyFoldersOfProgramsThatAreGoneAreRemoved)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QProcess finished;
    finished.start("true", QStringList());
    ASSERT_TRUE(finished.waitForStarted());
    const qint64 gone = finished.processId();
    ASSERT_TRUE(finished.waitForFinished());
    const qint64 running = qint64(::getppid());
    const QDir base(temp.path());
    const auto makeFolder = [&base](const QString& name) {
        EXPECT_TRUE(base.mkpath(name));
        QFile file(base.filePath(name + "/copies.sqlite"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("copies");
    };
    const QString abandoned = QStringLiteral("orvoquery-%1-Ab12Cd").arg(gone);
    const QString alive = QStringLiteral("orvoquery-%1-Ab12Cd").arg(running);
    const QString other = QStringLiteral("otherprogram-%1-Ab12Cd").arg(gone);
    const QString link = QStringLiteral("orvoquery-%1-Link00").arg(gone);
    for (const QString& name : {abandoned, alive, other, QStringLiteral("target")})
        makeFolder(name);
    ASSERT_TRUE(QFile::link(base.filePath("target"), base.filePath(link)));

    RemoveAbandonedCopyFolders(temp.path());
    EXPECT_FALSE(base.exists(abandoned));
    EXPECT_TRUE(base.exists(alive + "/copies.sqlite"));
    EXPECT_TRUE(base.exists(other + "/copies.sqlite"));
    EXPECT_TRUE(QFileInfo(base.filePath(link)).isSymLink());
    EXPECT_TRUE(base.exists("target/copies.sqlite"));
}

INSTANTIATE_TEST_SUITE_P(
    Queries, FileTableTest,
    testing::Values(
        TFileTableCase{"ParadoxEveryKind", {"SELECT * FROM ':DBDEMOS:PARTS' ORDER BY PartNo"}},
        TFileTableCase{"ParadoxCustomers", {"SELECT * FROM ':DBDEMOS:CUSTOMER'"}},
        TFileTableCase{"XBase", {"SELECT * FROM ':DBDEMOS:EMPLOYEE'"}},
        TFileTableCase{"Csv", {"SELECT * FROM ':DBDEMOS:ITEMS' ORDER BY OrderNo, ItemNo"}},
        TFileTableCase{"LinkedTables",
                       {"SELECT C.Company, O.OrderNo, O.SaleDate, O.ItemsTotal",
                        "FROM ':DBDEMOS:CUSTOMER' C, ':DBDEMOS:ORDERS' O",
                        "WHERE C.CustNo = O.CustNo ORDER BY C.CustNo, O.OrderNo"}},
        TFileTableCase{"ThreeFormatsLinked",
                       {"SELECT O.OrderNo, E.LastName, I.PartNo, P.Description, I.Qty",
                        "FROM ':DBDEMOS:ORDERS' O, ':DBDEMOS:EMPLOYEE' E, ':DBDEMOS:ITEMS' I, ':DBDEMOS:PARTS' P",
                        "WHERE O.EmpNo = E.EmpNo AND I.OrderNo = O.OrderNo AND P.PartNo = I.PartNo",
                        "ORDER BY O.OrderNo, I.ItemNo"}},
        TFileTableCase{"OuterLink",
                       {"SELECT C.CustNo, O.OrderNo FROM ':DBDEMOS:CUSTOMER' C",
                        "LEFT OUTER JOIN ':DBDEMOS:ORDERS' O ON O.CustNo = C.CustNo AND O.ItemsTotal > 9000",
                        "ORDER BY 1, 2"}},
        TFileTableCase{"TextCriterion", {"SELECT CustNo, Company FROM ':DBDEMOS:CUSTOMER' WHERE Country = 'US'"}},
        TFileTableCase{"NumberWrittenAsText", {"SELECT OrderNo FROM ':DBDEMOS:ORDERS' WHERE CustNo = '1003'"}},
        TFileTableCase{"NumberWrittenAsReal", {"SELECT OrderNo FROM ':DBDEMOS:ORDERS' WHERE CustNo = 1003.0"}},
        TFileTableCase{"TextAgainstNumberColumn",
                       {"SELECT OrderNo FROM ':DBDEMOS:ORDERS' WHERE CustNo = 'none' OR OrderNo = 1001"}},
        TFileTableCase{"NumberAgainstTextColumn", {"SELECT EmpNo FROM ':DBDEMOS:EMPLOYEE' WHERE PhoneExt = 250 OR EmpNo = 2"}},
        TFileTableCase{"DateRange",
                       {"SELECT OrderNo, SaleDate FROM ':DBDEMOS:ORDERS'",
                        "WHERE SaleDate BETWEEN '2021-01-01' AND '2021-03-31' ORDER BY OrderNo"}},
        TFileTableCase{"DecimalsBooleansTimes",
                       {"SELECT PartNo, Weight, Weight * 2, Discontinued, PickTime FROM ':DBDEMOS:PARTS'",
                        "WHERE Weight > 1.5 OR Discontinued = 1 OR PickTime < '00:05:00' ORDER BY PartNo"}},
        TFileTableCase{"GroupsAndSums",
                       {"SELECT CustNo, COUNT(*), SUM(ItemsTotal), MAX(SaleDate) FROM ':DBDEMOS:ORDERS'",
                        "GROUP BY CustNo ORDER BY CustNo"}},
        TFileTableCase{"CriteriaOnTotalsAsTheDefinitionWritesThem",
                       {"SELECT DISTINCT C.'Country' AS Country, SUM (O.'ItemsTotal') AS SUMItemsTotal",
                        "FROM ':DBDEMOS:CUSTOMER' C, ':DBDEMOS:ORDERS' O",
                        "WHERE (C.'CustNo' = O.'CustNo') AND ((C.'Country') <> 'US')",
                        "GROUP BY Country HAVING (SUM (O.'ItemsTotal') > 1000) ORDER BY SUMItemsTotal DESC"}},
        TFileTableCase{"TableLinkedWithItself",
                       {"SELECT A.OrderNo, B.OrderNo FROM ':DBDEMOS:ORDERS' A, ':DBDEMOS:ORDERS' B",
                        "WHERE B.CustNo = A.CustNo AND B.OrderNo = A.OrderNo + 1 ORDER BY 1"}},
        TFileTableCase{"Distinct", {"SELECT DISTINCT ShipVia, Terms FROM ':DBDEMOS:ORDERS' ORDER BY 1, 2"}}),
    [](const testing::TestParamInfo<TFileTableCase>& info) { return std::string(info.param.Name); });

TEST(FileTableDamageTest, ADamagedFileFailsWhereTheDamageIsReadAndTheGridKeepsItsRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ORDERS.db");
    TSession session;
    ASSERT_NO_FATAL_FAILURE(WriteOrdersEndingAfterTheirFirstBlock(path));
    session.AddAlias("FILES", "STANDARD", {{"path", dir.path() + "/"}});
    session.LocalSQL().DirectReadRows = 0;

    TQuery query;
    query.SetDBSession(&session);
    query.SQL().Assign({"SELECT OrderNo FROM ':FILES:ORDERS'"});
    query.Open();
    EXPECT_FALSE(query.Eof()) << "the rows before the damage are there at once";

    TDataSetModel model;
    QStringList errors;
    model.OnFetchError = [&errors](const QString& message) { errors.append(message); };
    model.SetDataSet(&query);
    while (model.canFetchMore({}))
        model.fetchMore({});
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("ORDERS.db")) << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains("data blocks end")) << errors.first().toStdString();
    EXPECT_GT(model.rowCount(), 0);
    EXPECT_LT(model.rowCount(), 1200);

    // The next statement cannot copy the file either: it reads it where it
    // lies again and fails at the same place, with the same message.
    query.Close();
    query.Open();
    try {
        while (!query.Eof())
            query.Next();
        ADD_FAILURE() << "the damage was not reported";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(), errors.first());
    }
}

TEST(FileTableCsvTest, EveryKindOfCellReadsAsACopyHoldsIt)
{
    // UTF-8 and Windows-1252 text, a cell that starts with a byte order
    // mark, dates, date-times, flags, numbers and empty cells: read where
    // the file lies they must be what a copy holds.
    QTemporaryDir dir;
    const auto write = [&dir](const char* name, const QByteArray& text) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("utf8.csv", "n,big,x,d,t,f,s\n"
                      "1,5000000000,2.5,2024-02-29,2024-01-02 13:45:10,true,Lindenbr\xC3\xBC" "ck\n"
                      "2,,-1e3,1999-12-31,2024-01-03T08:00:00.250,FALSE,\xEF\xBB\xBF" "marked\n"
                      ",7,,,,,\"a, \"\"quoted\"\" cell\"\n");
    write("legacy.csv", "s,n\ncaf\xE9,1\nplain,2\n");
    for (const char* table : {"utf8", "legacy"}) {
        const QStringList sql{QStringLiteral("SELECT * FROM ':FILES:%1'").arg(table)};
        TSession copied;
        copied.AddAlias("FILES", "STANDARD", {{"path", dir.path() + "/"}});
        copied.LocalSQL().DirectReadRows = std::numeric_limits<qint64>::max();
        TSession direct;
        direct.AddAlias("FILES", "STANDARD", {{"path", dir.path() + "/"}});
        direct.LocalSQL().DirectReadRows = 0;
        const QStringList expected = TypedRows(copied, sql);
        ASSERT_EQ(expected.size(), table == QLatin1String("utf8") ? 3 : 2);
        EXPECT_EQ(TypedRows(direct, sql), expected) << table;
        EXPECT_GT(VirtualTables(direct), 0) << table;
    }
}

TEST(FileTableCsvTest, KindsFromTheFirstRowsHoldOrTheStatementRunsAgain)
{
    // A large CSV file's first statement takes the kinds from its first
    // records and checks the rest meanwhile; no value may differ from what
    // the kinds of all cells give, read for a grid or front to back (where
    // the engine sorts the rows itself), and a damage further on fails the
    // statement as it fails when all cells are read first.
    const qint64 sampleBytes = TCsvReader::SampleBytes;
    TCsvReader::SampleBytes = 64;
    const auto restore = qScopeGuard([sampleBytes] { TCsvReader::SampleBytes = sampleBytes; });
    const auto rows = [](const QByteArray& last) {
        QByteArray text = "n,v,s\n";
        for (int i = 1; i <= 60; ++i)
            text += QByteArray::number(i) + ',' + QByteArray::number(i % 7) + ",x" + QByteArray::number(i) + '\n';
        return text + last;
    };
    const struct {
        const char* Name;
        QByteArray Text;
    } cases[] = {
        {"the kinds hold", rows("61,1,y\n")},
        {"a word in the last row", rows("61,n/a,y\n")},
        {"a number beyond 32 bits", rows("61,5000000000,y\n")},
        {"a decimal number", rows("61,1.5,y\n")},
        {"Windows-1252 in the last row", rows("61,1,caf\xE9\n")},
        {"a quoted cell runs to the end", rows("61,1,\"y\n")},
    };
    const QStringList statements[] = {
        {"SELECT * FROM ':FILES:t'"},
        {"SELECT DISTINCT v, s, n FROM ':FILES:t' ORDER BY v, n"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        QFile file(dir.filePath("t.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Text);
        file.close();
        for (const QStringList& sql : statements) {
            for (const bool once : {false, true}) {
                const std::string how = sql.first().toStdString() + (once ? ", read once" : "");
                TCsvReader::ForgetKnownKinds();
                QString expected;
                try {
                    TSession copied;
                    copied.AddAlias("FILES", "STANDARD", {{"path", dir.path() + "/"}});
                    copied.LocalSQL().DirectReadRows = std::numeric_limits<qint64>::max();
                    expected = TypedRows(copied, sql, once).join(u'\n');
                } catch (const EDatabaseError& error) {
                    expected = error.Message();
                }
                TCsvReader::ForgetKnownKinds();
                QString direct;
                TSession session;
                session.AddAlias("FILES", "STANDARD", {{"path", dir.path() + "/"}});
                session.LocalSQL().DirectReadRows = 0;
                try {
                    direct = TypedRows(session, sql, once).join(u'\n');
                    EXPECT_GT(VirtualTables(session), 0) << c.Name << ", " << how;
                } catch (const EDatabaseError& error) {
                    direct = error.Message();
                }
                EXPECT_EQ(direct, expected) << c.Name << ", " << how;
                // The next statement reads the table as the check found it.
                QString again;
                try {
                    again = TypedRows(session, sql, once).join(u'\n');
                } catch (const EDatabaseError& error) {
                    again = error.Message();
                }
                EXPECT_EQ(again, expected) << c.Name << ", " << how << ", again";
            }
        }
    }
}

TEST(FileTableLookupTest, ALookupFindsEveryRowOfItsValueInALargeColumn)
{
    // Enough rows for the index of a column to be sorted a byte at a time,
    // with values that differ only in their high bytes, negative ones and
    // both ends of the 64-bit range: a lookup through the index must find
    // the rows a copy finds, in every join of the table with itself.
    const qint64 keys[] = {0, -1, 1, 255, 256, -256, qint64(1) << 40, -(qint64(1) << 40), (qint64(1) << 40) + 1,
                           std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min() + 1, 1234567};
    QTemporaryDir dir;
    QFile file(dir.filePath("keys.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Id,K\n");
    const int rows = 6000;
    for (int id = 0; id < rows; ++id)
        file.write(QByteArray::number(id) + ',' + QByteArray::number(keys[(id * 7) % std::size(keys)]) + '\n');
    file.close();
    const QStringList sql{"SELECT A.K, COUNT(*), MIN(B.Id), MAX(B.Id), SUM(B.Id)",
                          "FROM ':FILES:keys' A, ':FILES:keys' B WHERE B.K = A.K AND A.Id < 40",
                          "GROUP BY A.Id ORDER BY A.Id"};
    TSession copied;
    copied.AddAlias("FILES", "STANDARD", {{"path", dir.path() + "/"}});
    copied.LocalSQL().DirectReadRows = std::numeric_limits<qint64>::max();
    const QStringList expected = TypedRows(copied, sql);
    ASSERT_EQ(expected.size(), 40);
    EXPECT_TRUE(expected.first().contains(QStringLiteral("|qlonglong:500|"))) << expected.first().toStdString();
    TSession direct;
    direct.AddAlias("FILES", "STANDARD", {{"path", dir.path() + "/"}});
    direct.LocalSQL().DirectReadRows = 0;
    EXPECT_EQ(TypedRows(direct, sql), expected);
    EXPECT_GT(VirtualTables(direct), 0);
}

TEST(FileTableMoneyTest, MoneyAndDecimalsAreDividedAsSuchInEveryWayATableIsRead)
{
    // Whole amounts of money (5001.00) and whole decimals (2.000) must not
    // be divided as integers: 5001.00 / 2 is 2500.5, whatever the copy
    // keeps them as.
    const QStringList sql{"SELECT (SELECT COUNT(*) FROM ':DBDEMOS:ORDERS'",
                          "        WHERE ItemsTotal / 2 <> ItemsTotal * 0.5 OR Freight / 2 <> Freight * 0.5) +",
                          "       (SELECT COUNT(*) FROM ':DBDEMOS:PARTS' WHERE Weight / 4 <> Weight * 0.25)"};
    const QStringList whole{"SELECT COUNT(*) FROM ':DBDEMOS:ORDERS' WHERE ItemsTotal = ROUND(ItemsTotal)",
                            "AND CAST(ItemsTotal AS INTEGER) % 2 = 1"};
    for (const qint64 direct : {qint64(0), std::numeric_limits<qint64>::max()}) {
        TSession session;
        session.LocalSQL().DirectReadRows = direct;
        ASSERT_NE(TypedRows(session, whole), QStringList{"qlonglong:0"}) << "the demo's orders hold odd whole amounts";
        EXPECT_EQ(TypedRows(session, sql), QStringList{"qlonglong:0"}) << "read where it lies: " << (direct == 0);
        EXPECT_EQ(TypedRows(session, sql), QStringList{"qlonglong:0"}) << "copied: " << (direct == 0);
    }
}

TEST(FileTableCopyTest, WithoutRoomForACopyTheTableIsStillReadWhereItLies)
{
    // A child whose files may not grow past 32 KB, as on a full disk: the
    // copy of ORDERS fails, and the statements after it read the file
    // where it lies again, with the same rows and no error.
    const QStringList sql{"SELECT C.Company, O.OrderNo, O.ItemsTotal FROM ':DBDEMOS:CUSTOMER' C, ':DBDEMOS:ORDERS' O",
                          "WHERE C.CustNo = O.CustNo ORDER BY O.OrderNo"};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN); // EFBIG instead of the signal's end
        const rlimit limit{32 * 1024, 32 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        int result = 10;
        try {
            TSession session;
            session.LocalSQL().DirectReadRows = 0;
            const QStringList first = TypedRows(session, sql);
            const QStringList second = TypedRows(session, sql);
            session.LocalSQL().WaitForCopies();
            const QStringList third = TypedRows(session, sql);
            if (first.size() != 1200)
                result = 11;
            else if (second != first || third != first)
                result = 12;
            else if (VirtualTables(session) < 1)
                result = 13;
            else
                result = 0;
        } catch (...) {
            result = 14;
        }
        _exit(result);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "11: rows missing, 12: rows differ, 13: copied after all, 14: an error";
}

namespace {

// The folders of copies this program holds.
QStringList CopyFolders()
{
    return QDir(QDir::tempPath())
        .entryList({QStringLiteral("orvoquery-%1-*").arg(QCoreApplication::applicationPid())}, QDir::Dirs);
}

void WriteNumbers(const QString& path, int rows, int offset)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray text = "N,Twice\n";
    for (int i = 0; i < rows; ++i)
        text += QByteArray::number(i + offset) + ',' + QByteArray::number(2 * (i + offset)) + '\n';
    file.write(text);
}

} // namespace

TEST(FileTableCopyTest, ACopyInTheBackgroundNeverGivesRowsTheFileNoLongerHas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("numbers.csv");
    ASSERT_NO_FATAL_FAILURE(WriteNumbers(path, 20000, 0));
    const QStringList sum{"SELECT COUNT(*), SUM(N) FROM ':FILES:numbers'"};
    const QStringList before = CopyFolders();
    {
        TSession session;
        session.AddAlias("FILES", "STANDARD", {{"path", dir.path() + "/"}});
        session.LocalSQL().DirectReadRows = 0;

        // A result still being read when its table's copy takes over keeps
        // the rows of the file it started on.
        TQuery reading;
        reading.SetDBSession(&session);
        reading.UniDirectional = true;
        reading.SQL().Assign({"SELECT N FROM ':FILES:numbers'"});
        reading.Open();
        EXPECT_EQ(TypedRows(session, sum), QStringList{"qlonglong:20000|qlonglong:199990000"});
        session.LocalSQL().WaitForCopies();
        EXPECT_EQ(TypedRows(session, sum), QStringList{"qlonglong:20000|qlonglong:199990000"}) << "from the copy";
        qint64 total = 0;
        int rows = 0;
        for (; !reading.Eof(); reading.Next(), ++rows)
            total += reading.Fields(0)->Value().toLongLong();
        EXPECT_EQ(rows, 20000);
        EXPECT_EQ(total, 199990000);
        reading.Close();
        EXPECT_EQ(TypedRows(session, sum), QStringList{"qlonglong:20000|qlonglong:199990000"});
        EXPECT_EQ(VirtualTables(session), 0) << "the file's table is dropped once nothing reads it";

        // Saved again while its copy is being made: the copy is dropped,
        // and neither it nor the old rows come back.
        ASSERT_NO_FATAL_FAILURE(WriteNumbers(path, 30000, 1));
        EXPECT_EQ(TypedRows(session, sum), QStringList{"qlonglong:30000|qlonglong:450015000"});
        EXPECT_EQ(TypedRows(session, sum), QStringList{"qlonglong:30000|qlonglong:450015000"});
        ASSERT_NO_FATAL_FAILURE(WriteNumbers(path, 10000, 2));
        session.LocalSQL().WaitForCopies();
        EXPECT_EQ(TypedRows(session, sum), QStringList{"qlonglong:10000|qlonglong:50015000"});
        EXPECT_EQ(TypedRows(session, sum), QStringList{"qlonglong:10000|qlonglong:50015000"});
        session.LocalSQL().WaitForCopies();
        EXPECT_EQ(TypedRows(session, sum), QStringList{"qlonglong:10000|qlonglong:50015000"}) << "from the copy";
        EXPECT_EQ(VirtualTables(session), 0);

        // A session that ends while a copy is being made stops it.
        ASSERT_NO_FATAL_FAILURE(WriteNumbers(path, 200000, 0));
        TypedRows(session, sum);
        TypedRows(session, sum);
    }
    EXPECT_EQ(CopyFolders(), before) << "the copies' folder goes with its session";
}

// A program's own session is never destroyed: when the program ends, its
// copies stop and their folder is removed, whether a copy is still being
// made or was taken into the engine already.
TEST(FileTableCopyTest, TheCopiesOfASessionThatIsNeverDestroyedGoWithTheProgram)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("numbers.csv");
    ASSERT_NO_FATAL_FAILURE(WriteNumbers(path, 200000, 0));
    for (const bool taken : {false, true}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto* session = new TSession; // as the program's own session: never deleted
            session->AddAlias("FILES", "STANDARD", {{"path", dir.path() + "/"}});
            session->LocalSQL().DirectReadRows = 0;
            const QStringList sum{"SELECT COUNT(*) FROM ':FILES:numbers'"};
            TypedRows(*session, sum);
            TypedRows(*session, sum);
            if (taken) {
                session->LocalSQL().WaitForCopies();
                TypedRows(*session, sum);
            }
            std::exit(QDir(QDir::tempPath())
                              .entryList({QStringLiteral("orvoquery-%1-*").arg(getpid())}, QDir::Dirs)
                              .size() == 1
                          ? 0
                          : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "taken: " << taken;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "taken: " << taken << " (3: no copies' folder while it ran)";
        EXPECT_TRUE(QDir(QDir::tempPath())
                        .entryList({QStringLiteral("orvoquery-%1-*").arg(child)}, QDir::Dirs)
                        .isEmpty())
            << "taken: " << taken;
    }
}
