/*
 * Checks that the STANDARD driver serves a folder of CSV files as tables under the alias FILES.
 * Tables are found by alias or by path, whatever the extension's case, and can be joined with
 * quoted file paths. Changed files are read again while the join index is kept, and statements
 * holding a NUL are refused. Only regular files count as tables, missing tables are named, and
 * tables whose first number is no key still load. SetUp writes the files into a folder whose name
 * holds an apostrophe and binds Query to Session. Rows runs SQL through Query and flattens the
 * result, and LoadedIndexes counts the indexes in the local SQLite connection's main schema.
 */
#include "QtPrinters.h"

#include "EngineFixture.h"
#include "Exception.h"
#include "LocalSQL.h"
#include "Query.h"
#include "Table.h"
#include "TableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sys/stat.h>

using namespace orvoquery;

namespace {

// A folder of CSV tables behind the alias FILES.
class StandardDriverTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The apostrophe in the folder name makes every path pass through quoting, both in the
        // alias file and, doubled, in SQL string literals.
        Folder = Dir.filePath("o'brien") + "/";
        QDir().mkpath(Folder);
        // Customers do not start with their number, so joining them on it needs
        // an index of the engine's own.
        WriteFile("Customer.csv", "Company,CustNo\nAlder,1\nBirch,2\nCedar,3\n");
        // The upper-case extension checks that lookups and listings ignore the extension's case.
        WriteFile("orders.CSV", "OrderNo,CustNo,Total\n10,1,5.5\n11,3,7\n12,1,1\n");
        // A file with another extension is no table: it is left out of listings and named as
        // missing when queried.
        WriteFile("notes.txt", "not a table");
        // path= names the same o'brien folder in relative form, with its apostrophe left as it is.
        UseAliasFile("[FILES]\ndriver=STANDARD\npath=o'brien/\n");
        Query.SetDBSession(&Session);
    }

    // WriteOnly truncates, so a rewrite replaces the old rows; the file is closed and flushed when
    // it goes out of scope, before any query reads it.
    void WriteFile(const QString& name, const QByteArray& text)
    {
        QFile file(Folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Each row becomes its field texts joined by commas, so Customer's first row reads "Alder,1"
    // and an empty field leaves an empty slot, as in ",b". Errors from Open reach the caller,
    // which is how the tests catch EDatabaseError.
    QStringList Rows(const QStringList& sql)
    {
        Query.Close();
        Query.SQL().Assign(sql);
        Query.Open();
        QStringList rows;
        for (; !Query.Eof(); Query.Next()) {
            QStringList values;
            for (int i = 0; i < Query.FieldCount(); ++i)
                values.append(Query.Fields(i)->AsString());
            rows.append(values.join(u','));
        }
        return rows;
    }

    // Tells whether loading and joining add indexes to the engine's own database; the join tests
    // compare two counts from it.
    int LoadedIndexes()
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(Session.LocalSQL().Connection(),
                           "SELECT COUNT(*) FROM main.sqlite_master WHERE type = 'index'", -1, &statement, nullptr);
        sqlite3_step(statement);
        const int count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return count;
    }

    // Ends with "/" so file names are appended directly.
    QString Folder;
    TQuery Query;
};

} // namespace

TEST_F(StandardDriverTest, TablesAreFilesFoundWithOrWithoutExtensionInAnyCase)
{
    // Names lose their extension unless the third argument asks for file names; notes.txt is not
    // listed.
    EXPECT_EQ(Session.GetTableNames("FILES"), (QStringList{"Customer", "orders"}));
    EXPECT_EQ(Session.GetTableNames("FILES", "*", true), (QStringList{"Customer.csv", "orders.CSV"}));
    // A folder path stands in for an alias, and the pattern "c*" matches Customer in any case.
    EXPECT_EQ(Session.GetTableNames(Folder, "c*"), QStringList{"Customer"});
    // Each spelling, upper case, lower case or with another extension case, resolves to
    // Customer.csv.
    for (const char* name : {"CUSTOMER", "customer.csv", "Customer.CSV"}) {
        TTable table;
        table.SetDBSession(&Session);
        table.SetDatabaseName("FILES");
        table.SetTableName(name);
        EXPECT_EQ(table.FieldNames(), (QStringList{"Company", "CustNo"})) << name;
    }
    TTable byPath;
    byPath.SetDBSession(&Session);
    // With no database name, a full path is the table; lower-case orders.csv finds orders.CSV.
    byPath.SetTableName(Folder + "orders.csv");
    EXPECT_EQ(byPath.FieldNames(), (QStringList{"OrderNo", "CustNo", "Total"}));
}

TEST_F(StandardDriverTest, QueriesJoinAliasTablesAndQuotedFilePaths)
{
    // Doubling the quote turns o'brien into o''brien inside the SQL string literal.
    const QString quoted = "'" + QString(Folder).replace("'", "''") + "orders.csv'";
    // Alder (1) has orders 10 and 12, Cedar (3) has 11, and Birch has none. Company ascending,
    // then OrderNo descending, gives Alder,12, Alder,10, Cedar,11.
    EXPECT_EQ(Rows({"SELECT DISTINCT C.'Company' AS Company, O.'OrderNo' AS OrderNo",
                    "FROM ':FILES:CUSTOMER' C, " + quoted + " O",
                    "WHERE (C.'CustNo' = O.'CustNo')", "ORDER BY Company ASC, OrderNo DESC"}),
              (QStringList{"Alder,12", "Alder,10", "Cedar,11"}));
    // Without a database name, brackets leave the name to the local engine, which has no such
    // table and reports it in its own words.
    try {
        Rows({"SELECT [Company] FROM [Customer]"});
        ADD_FAILURE() << "without a database name a bracketed name is no table";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "no such table: Customer");
    }
}

TEST_F(StandardDriverTest, BracketedTablesComeFromTheQueryDatabase)
{
    // With the query's database set, a bracketed name is looked up in FILES; CustNo 2 and 3 leave
    // Birch and Cedar.
    Query.SetDatabaseName("FILES");
    EXPECT_EQ(Rows({"SELECT C.[Company] FROM [customer] C WHERE (C.[CustNo] >= 2) ORDER BY C.[CustNo]"}),
              (QStringList{"Birch", "Cedar"}));
}

TEST_F(StandardDriverTest, ChangedFilesAreLoadedAgainAndJoinsKeepTheirIndexes)
{
    const QStringList join = {"SELECT C.'Company', COUNT(*) AS N FROM ':FILES:CUSTOMER' C, ':FILES:ORDERS' O",
                              "WHERE (C.'CustNo' = O.'CustNo') GROUP BY C.'Company' ORDER BY 1"};
    // Alder has two orders (10, 12) and Cedar one (11).
    EXPECT_EQ(Rows(join), (QStringList{"Alder,2", "Cedar,1"}));
    const int indexes = LoadedIndexes();
    EXPECT_GE(indexes, 1) << "the join's automatic index is kept with the loaded table";
    EXPECT_EQ(Rows(join), (QStringList{"Alder,2", "Cedar,1"}));
    EXPECT_EQ(LoadedIndexes(), indexes) << "a repeated join adds nothing";

    QThread::msleep(20);
    // All orders now go to customers 2 and 3 (three and one), so Birch replaces Alder in the
    // result.
    WriteFile("orders.CSV", "OrderNo,CustNo,Total\n10,2,5.5\n11,2,7\n12,2,1\n13,3,0\n");
    EXPECT_EQ(Rows(join), (QStringList{"Birch,3", "Cedar,1"}));
}

TEST_F(StandardDriverTest, AFileRewrittenWithItsSizeAndTimeKeptIsReadAgain)
{
    const QStringList orders = {"SELECT O.'CustNo' FROM ':FILES:ORDERS' O ORDER BY O.'OrderNo'"};
    // Ordered by OrderNo 10, 11, 12, the customers are 1, 3, 1.
    EXPECT_EQ(Rows(orders), (QStringList{"1", "3", "1"}));
    const QString path = Folder + "orders.CSV";
    const QDateTime modified = QFileInfo(path).lastModified();
    // The same number of bytes, other customers, the old time put back.
    WriteFile("orders.CSV", "OrderNo,CustNo,Total\n10,2,5.5\n11,2,7\n12,2,1\n");
    {
        QFile file(path);
        // setFileTime needs an open file, so it is opened without truncating.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    // Once the old time is confirmed, size and time cannot show the change; only the new contents
    // can account for the 2, 2, 2 below.
    ASSERT_EQ(QFileInfo(path).lastModified(), modified);
    EXPECT_EQ(Rows(orders), (QStringList{"2", "2", "2"}));
}

TEST_F(StandardDriverTest, AStatementHoldingANulCharacterIsRefusedNotCutShort)
{
    // Everything after the NUL would have been dropped: the criterion's
    // second half and the ORDER BY.
    const QString sql = QStringLiteral("SELECT C.'Company' FROM ':FILES:CUSTOMER' C WHERE C.'Company' <> 'A") +
                        QChar(0) + QStringLiteral("' AND C.'CustNo' > 1 ORDER BY 1 DESC");
    Query.SQL().Assign({sql});
    try {
        Query.Open();
        // Getting here means the statement ran, perhaps cut short at the NUL.
        ADD_FAILURE() << "ran as " << Query.FieldCount() << " columns";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("NUL character")) << e.Message().toStdString();
    }
    // The syntax check refuses the same statement, not only Open.
    EXPECT_THROW(Session.CheckSQL(sql, QString()), EDatabaseError);
}

TEST_F(StandardDriverTest, OnlyRegularFilesAreTablesLinksFollowed)
{
    // A FIFO behind a link would block the program for ever when opened,
    // a device would give "Unknown error"; a link to a table is a table.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Dir.filePath("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(Dir.filePath("pipe"), Folder + "pipe.csv"));
    ASSERT_TRUE(QFile::link("/dev/null", Folder + "null.csv"));
    ASSERT_TRUE(QFile::link(Folder + "Customer.csv", Folder + "clients.csv"));
    // The link to a table is listed and the FIFO and device links are not; names come in
    // case-insensitive order.
    EXPECT_EQ(Session.GetTableNames("FILES"), (QStringList{"clients", "Customer", "orders"}));
    for (const char* table : {"pipe", "null"}) {
        try {
            Rows({QStringLiteral("SELECT * FROM ':FILES:%1'").arg(table)});
            ADD_FAILURE() << table << " was read";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Table %1 does not exist in database FILES").arg(table));
        }
        const QString path = Folder + table + ".csv";
        try {
            // Opening the table file directly gives its own message, naming the path and why it is
            // refused.
            OpenTableFile(path);
            ADD_FAILURE() << table << " was opened";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "Cannot read table file " + path + ": it is no regular file");
        }
    }
    // A link to a table file is followed and read like the file itself.
    EXPECT_EQ(Rows({"SELECT C.'Company' FROM ':FILES:clients' C ORDER BY 1"}), (QStringList{"Alder", "Birch", "Cedar"}));
}

TEST_F(StandardDriverTest, MissingTablesAndFoldersAreNamed)
{
    const struct {
        QStringList Sql;
        const char* Message;
    } cases[] = {
        {{"SELECT * FROM ':FILES:PARTS' P"}, "Table PARTS does not exist in database FILES"},
        {{"SELECT * FROM ':FILES:notes.txt' P"}, "Table notes.txt does not exist in database FILES"},
        {{"SELECT * FROM 'C:\\DATA\\customer.db' C"}, "no such table: C:\\DATA\\customer.db"},
    };
    for (const auto& c : cases) {
        try {
            Rows(c.Sql);
            ADD_FAILURE() << c.Message;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST_F(StandardDriverTest, TablesWhoseFirstNumberIsNoKeyLoadWhole)
{
    const struct {
        const char* Name;
        QByteArray Text;
        QStringList Rows;
    } cases[] = {
        {"keyed.csv", "Id,Name\n3,c\n1,a\n2,b\n", {"1,a", "2,b", "3,c"}},
        {"repeated.csv", "Id,Name\n1,a\n1,b\n2,c\n", {"1,a", "1,b", "2,c"}},
        {"blank.csv", "Id,Name\n1,a\n,b\n2,c\n", {",b", "1,a", "2,c"}},
    };
    for (const auto& c : cases) {
        // Each case adds its own file, which the query then reads by its full name.
        WriteFile(c.Name, c.Text);
        EXPECT_EQ(Rows({"SELECT T.'Id', T.'Name' FROM ':FILES:" + QString(c.Name) + "' T ORDER BY 1, 2"}), c.Rows)
            << c.Name;
    }
}

// While another result is still being read (a grid shows its first rows),
// the engine can drop no table. A table whose first number turns out to be
// no key is then loaded again under a name of its own, not refused with
// "table ... already exists".
TEST_F(StandardDriverTest, ATableWhoseFirstNumberIsNoKeyLoadsWhileAnotherResultIsOpen)
{
    WriteFile("repeated.csv", "Id,Name\n1,a\n1,b\n2,c\n");
    TQuery open;
    open.SetDBSession(&Session);
    // The cross join gives 9 rows and is left unread past the first, so its result stays open.
    open.SQL().SetText("SELECT C.'CustNo' FROM ':FILES:Customer.csv' C, ':FILES:orders.CSV' O");
    open.Open();
    ASSERT_FALSE(open.Eof());
    EXPECT_EQ(Rows({"SELECT T.'Id', T.'Name' FROM ':FILES:repeated.csv' T ORDER BY 1, 2"}),
              (QStringList{"1,a", "1,b", "2,c"}));
    // The first attempt's table goes once nothing reads any more.
    open.Close();
    Query.Close();
    // After everything is closed, a fresh count still finds all three rows.
    EXPECT_EQ(Rows({"SELECT COUNT(*) FROM ':FILES:repeated.csv' T"}), QStringList({"3"}));
}
