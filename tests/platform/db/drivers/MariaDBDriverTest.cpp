/*
 * Tests the MariaDB driver and the connection paths around it. A fixture parameterized over the
 * aliases MDB (driver MARIADB) and ODBC runs each case twice. It compares rows from built queries
 * with what the server's own client prints, and checks field kinds, CSV output, refused writes and
 * catalog keys. Standalone tests cover streamed reading, connections a program hands to a session
 * through AddConnection, reading a password from an option file, and ODBC aliases that carry
 * passwords or extra attributes. Every test that needs the server skips when MariaDBParams is
 * empty.
 */
#include "QtPrinters.h"

#include "AliasFile.h"
#include "CsvWriter.h"
#include "DataSetRows.h"
#include "Exception.h"
#include "MariaDBTestData.h"
#include "OQEditing.h"
#include "OrvoQuery.h"
#include "Query.h"
#include "QtSqlDriver.h"
#include "Session.h"

#include <QBuffer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace orvoquery;

namespace {

// A session with the MariaDB test server under the alias MDB, directly,
// and under ODBC through MariaDB's ODBC connector.
class MariaDBDriverTest : public testing::TestWithParam<const char*> {
protected:
    // The skip must come first, because MakeMariaDBTestData needs the server. The alias registered
    // must be the one in Alias, since each test builds its table records and SQL from Alias.
    void SetUp() override
    {
        if (MariaDBParams().isEmpty())
            GTEST_SKIP() << "no MariaDB test server: OQ_TEST_MARIADB_HOST, _PORT, _DATABASE and _USER are not set";
        MakeMariaDBTestData();
        Alias = GetParam();
        if (Alias == QLatin1String("MDB"))
            Session.AddAlias("MDB", "MARIADB", MariaDBParams());
        else
            Session.AddAlias("ODBC", "ODBC", OdbcParams());
    }

    // A failed Open is recorded as a failure and gives an empty list rather than ending the test,
    // so the caller's comparison still runs and reports the difference.
    QStringList Run(TDataSet& data)
    {
        try {
            data.Open();
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message().toStdString();
            return {};
        }
        return DataSetRows(data);
    }

    TSession Session;
    QString Alias;
};

// The demonstration query (customers and their orders, the US ones of 1000
// or more, totals by company, sorted by label) as the editor builds it,
// against the same statement typed into the server's own client.
TEST_P(MariaDBDriverTest, TheDemonstrationQueryGivesWhatTheServersClientGives)
{
    TOrvoQuery query;
    query.SetDBSession(&Session);
    for (const auto& t : {MakeTableRec(Alias, "CUSTOMER", "CUSTOMER"), MakeTableRec(Alias, "Orders", "ORDERS")})
        query.OQTables().Add(&t);
    const auto link = MakeLinkRec(jkEqual, "CUSTOMER", "CustNo", "ORDERS", "CustNo");
    query.OQTableLinks().Add(&link);
    // The third field is an aggregate, so the criterion on its label Total matches the client
    // statement's HAVING, not its WHERE.
    for (const auto& f : {MakeFieldRec("CUSTOMER.'Company'", "Company"), MakeFieldRec("CUSTOMER.'Country'", "Country"),
                          MakeFieldRec("SUM (ORDERS.'ItemsTotal')", "Total")})
        query.OQFields().Add(&f);
    for (const auto& c : {MakeCriteriaRec("Country", cmEqual, "'US'"), MakeCriteriaRec("Total", cmGreaterOrEqual, "1000")})
        query.OQCriterias().Add(&c);
    for (const auto& g : {MakeGroupRec("Company"), MakeGroupRec("Country")})
        query.OQGroups().Add(&g);
    // Sorting on the label Total descending is what ORDER BY 3 DESC says in the client statement.
    const auto sort = MakeSortRec(sdDescending, "Total");
    query.OQSorts().Add(&sort);
    query.UpdateSQL();
    const QStringList rows = Run(query);
    EXPECT_EQ(rows, MariaDBClient("SELECT c.Company, c.Country, SUM(o.ItemsTotal) FROM customer c JOIN orders o "
                                  "ON c.CustNo = o.CustNo WHERE c.Country = 'US' GROUP BY c.Company, c.Country "
                                  "HAVING SUM(o.ItemsTotal) >= 1000 ORDER BY 3 DESC"));
    // Descending on the total puts 7099.99 before 6200.5; both pass the >= 1000 criterion, and
    // both rows are US.
    EXPECT_EQ(rows, QStringList({"Cedar 'Inc'|US|7099.99", "Alder & Sons|US|6200.5"}));
    // The field is named by its label, not by the expression CUSTOMER.'Company'.
    EXPECT_EQ(query.Fields(0)->FieldName(), "Company");
}

// A table and columns whose names hold a quote, blanks, double quotes and
// mixed case, named as the Fields page names them.
TEST_P(MariaDBDriverTest, NamesWithQuotesAndBlanksAreQuotedAsTheServerQuotesThem)
{
    TOrvoQuery query;
    query.SetDBSession(&Session);
    const auto table = MakeTableRec(Alias, "order's lines", "L");
    query.OQTables().Add(&table);
    for (const char* field : {"Line \"No\"", "Unit Price", "mixedCase"}) {
        // The expression and column name come as the Fields page builds them, so the quoting of
        // the quote, blanks and double quotes is the builder's own, not written by hand here.
        const TOQFieldChoice choice = BuildFieldExpression(query, "L", field, QString());
        AppendFieldRecord(query, choice.Expression, choice.ColumnName);
    }
    // The criterion names the column by its quoted table expression with its blank; the client
    // statement writes the same test as `Unit Price` < 5.
    const auto criterion = MakeCriteriaRec("L.'Unit Price'", cmLess, "5");
    query.OQCriterias().Add(&criterion);
    query.UpdateSQL();
    EXPECT_EQ(Run(query), MariaDBClient("SELECT `Line \"No\"`, `Unit Price`, mixedCase FROM `Order's Lines` "
                                        "WHERE `Unit Price` < 5"));
    // Exactly one line of the table has a unit price under 5, so this pins the values, not just
    // equality with the client.
    EXPECT_EQ(DataSetRows(query), QStringList({"2|0.75|Two"}));
}

// Kinds and values of every column kind of the test tables.
TEST_P(MariaDBDriverTest, TablesOpenWithTheirFieldKindsAndValues)
{
    TQuery query;
    query.SetDBSession(&Session);
    // The statement uses the program's ':alias:table' form with single-quoted column names, built
    // from Alias so both drivers read the same table.
    query.SQL().Assign({QStringLiteral("SELECT * FROM ':%1:customer' C WHERE C.'CustNo' = 1").arg(Alias)});
    try {
        query.Open();
    } catch (const Exception& e) {
        FAIL() << e.Message().toStdString();
    }
    const struct {
        const char* Name;
        TFieldType Kind;
    } kinds[] = {
        {"CustNo", TFieldType::ftInteger},     {"Company", TFieldType::ftString},
        {"Country", TFieldType::ftFixedChar},  {"LastInvoice", TFieldType::ftDate},
        {"Balance", TFieldType::ftBCD},        {"Contacted", TFieldType::ftDateTime},
    };
    for (const auto& k : kinds)
        EXPECT_EQ(query.FieldByName(k.Name)->DataType(), k.Kind) << k.Name;
    EXPECT_EQ(query.FieldByName("Company")->AsString(), "Alder & Sons");
    // The BCD value arrives as text keeping both decimals, so it is compared as the string
    // 1234.50, not as a number.
    EXPECT_EQ(query.FieldByName("Balance")->Value(), QVariant("1234.50"));
    EXPECT_EQ(query.FieldByName("LastInvoice")->Value().toDate(), QDate(2024, 3, 1));
    // Company's size is the column's declared length as the driver reports it.
    EXPECT_EQ(query.FieldByName("Company")->Size(), 30);
}

// Every value as the server's own client prints it (mariadb for the
// MARIADB driver, isql for ODBC), through AsString and in the CSV of
// oqtool run, but for the forms the builder writes deliberately.
TEST_P(MariaDBDriverTest, EveryValueIsWhatTheServersClientPrints)
{
    // MakeMariaDBValues gives the name of a one-row table whose columns follow kMariaDBValues in
    // order.
    const QString table = MakeMariaDBValues();
    const QString select = QStringLiteral("SELECT * FROM ") + table;
    // Each driver is checked against its own client: the mariadb client for MDB, isql for ODBC.
    const QStringList client = Alias == QLatin1String("MDB") ? MariaDBClient(select) : IsqlClient(select);
    ASSERT_EQ(client.size(), 1);
    const QStringList printed = client.front().split(u'|');
    // One printed column per entry of kMariaDBValues, so index i pairs a printed value, a field
    // and a CSV cell.
    ASSERT_EQ(printed.size(), qsizetype(std::size(kMariaDBValues)));
    TQuery query;
    query.SetDBSession(&Session);
    query.SQL().Assign({QStringLiteral("SELECT * FROM ':%1:%2' V").arg(Alias, table)});
    ASSERT_EQ(Run(query).size(), 1);
    // Run has read through the data set; First puts the cursor back on the only row before the CSV
    // writer reads it.
    query.First();
    QBuffer csv;
    csv.open(QIODevice::WriteOnly);
    TCsvWriter(csv).WriteRows(query);
    const QList<QByteArray> lines = csv.data().split('\n');
    ASSERT_GE(lines.size(), 2);
    const QList<QByteArray> written = lines.at(1).split(',');
    ASSERT_EQ(written.size(), qsizetype(std::size(kMariaDBValues)));
    for (size_t i = 0; i < std::size(kMariaDBValues); ++i) {
        const TMariaDBValue& c = kMariaDBValues[i];
        // Written, where set, overrides the client's form for values the builder writes
        // differently; otherwise AsString and the CSV must equal the client's text.
        const QString expected = QString::fromLatin1(c.Written ? c.Written : c.Client);
        const std::string name = std::string(c.Type) + " " + c.Literal;
        EXPECT_EQ(printed.at(qsizetype(i)), QLatin1String(c.Client)) << name << ": the client";
        query.First();
        EXPECT_EQ(query.Fields(int(i))->AsString(), expected) << name;
        EXPECT_EQ(QString::fromUtf8(written.at(qsizetype(i))), expected) << name << ": CSV";
    }
}

// The session never writes: the server refuses a write the program sends,
// and listing, opening and querying leave the data as it was.
TEST_P(MariaDBDriverTest, TheSessionNeverWritesOnTheServer)
{
    // The checksums of all three test tables, taken before and after, show whether anything
    // changed.
    const QString checksum = "CHECKSUM TABLE customer, orders, `Order's Lines`";
    const QStringList before = MariaDBClient(checksum);
    // Listing tables is one of the read paths that must leave the data untouched.
    Session.GetTableNames(Alias, "*", false, false);
    TQuery read;
    read.SetDBSession(&Session);
    read.SQL().Assign({QStringLiteral("SELECT * FROM ':%1:orders' O").arg(Alias)});
    EXPECT_EQ(Run(read).size(), 4);
    for (const char* write : {"UPDATE ':%1:orders' SET ItemsTotal = 0", "DELETE FROM ':%1:customer'"}) {
        TQuery query;
        query.SetDBSession(&Session);
        query.SQL().Assign({QString::fromLatin1(write).arg(Alias)});
        // Each write must be refused when opened, with EDatabaseError, whichever driver is in use.
        EXPECT_THROW(query.Open(), EDatabaseError) << write;
    }
    EXPECT_EQ(MariaDBClient(checksum), before);
}

TEST_P(MariaDBDriverTest, KeysComeFromTheServersCatalog)
{
    // The table is asked for as ORDERS while the foreign key names it customer, so the lookup
    // takes the name in either case and reports the catalog's.
    const TTableKeys orders = Session.GetTableKeys(Alias, "ORDERS");
    EXPECT_EQ(orders.PrimaryKey, QStringList({"OrderNo"}));
    ASSERT_EQ(orders.ForeignKeys.size(), 1);
    EXPECT_EQ(orders.ForeignKeys.front().Fields, QStringList({"CustNo"}));
    EXPECT_EQ(orders.ForeignKeys.front().RefTable, "customer");
    EXPECT_EQ(orders.ForeignKeys.front().RefFields, QStringList({"CustNo"}));
    const TTableKeys customer = Session.GetTableKeys(Alias, "customer");
    EXPECT_EQ(customer.PrimaryKey, QStringList({"CustNo"}));
    EXPECT_EQ(customer.UniqueKeys, QList<QStringList>({{"Email"}}));
    // A table the catalog lacks gives EDatabaseError, not empty keys.
    EXPECT_THROW(Session.GetTableKeys(Alias, "gone"), EDatabaseError);
}

// Rows come from the server as they are read: while the first row is
// shown the server is still sending the rest, and a result left early is
// not read to its end (the server's statement goes with the connection).
TEST(MariaDBStreamingTest, RowsAreStreamedAndAResultLeftEarlyIsNotReadToItsEnd)
{
    if (MariaDBParams().isEmpty())
        GTEST_SKIP() << "no MariaDB test server";
    TSession session;
    session.AddAlias("MDB", "MARIADB", MariaDBParams());
    TQuery query;
    query.SetDBSession(&session);
    query.SetDatabaseName("MDB");
    // UniDirectional with twenty million rows of 200 characters each means the first row can be
    // shown only if rows are read as they come; the comment text lets PROCESSLIST find the
    // statement.
    query.UniDirectional = true;
    query.SQL().Assign({"SELECT seq AS N, REPEAT('x', 200) AS Pad FROM seq_1_to_20000000 /* oq-streaming */"});
    query.Open();
    EXPECT_EQ(query.FieldByName("N")->AsString(), "1");
    const QString running = "SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                            "WHERE INFO LIKE '%oq-streaming%' AND INFO NOT LIKE '%PROCESSLIST%'";
    EXPECT_EQ(MariaDBClient(running), QStringList{"1"}) << "the server still sends the rows";
    query.Close();
    QStringList left;
    // The server may take time to end the statement after Close: up to 100 tries, 100 ms apart,
    // about ten seconds.
    for (int tries = 0; tries < 100; ++tries) {
        left = MariaDBClient(running);
        if (left == QStringList{"0"})
            break;
        QThread::msleep(100);
    }
    EXPECT_EQ(left, QStringList{"0"}) << "the statement ended with its connection";
}

// Each case runs once per alias, and the parameter names the instance so failures show MDB or
// ODBC.
INSTANTIATE_TEST_SUITE_P(Drivers, MariaDBDriverTest, testing::Values("MDB", "ODBC"),
                         [](const auto& info) { return std::string(info.param); });

// A program that holds its own open connection hands it to the session:
// no alias file, and the program's connection stays as it was (its own
// session may write, the query's copy may not).
TEST(HostConnectionTest, AProgramsOwnConnectionRunsQueriesOnAReadOnlyCopy)
{
    const QMap<QString, QString> params = MariaDBParams();
    if (params.isEmpty())
        GTEST_SKIP() << "no MariaDB test server";
    MakeMariaDBTestData();
    {
        QSqlDatabase own = QSqlDatabase::addDatabase("QMYSQL", "program");
        own.setHostName(params["host"]);
        own.setPort(params["port"].toInt());
        own.setDatabaseName(params["database"]);
        own.setUserName(params["user"]);
        // The password is read from the option file named in the params, as the driver reads it.
        own.setPassword(QString::fromUtf8(TQtSqlDriver::OptionFilePassword(params["optionfile"])));
        ASSERT_TRUE(own.open());
        TSession session;
        AddConnection(session, "SHOP", own);
        TQuery query;
        query.SetDBSession(&session);
        query.SQL().Assign({"SELECT C.'Company' AS Company FROM ':SHOP:customer' C ORDER BY Company"});
        query.Open();
        EXPECT_EQ(DataSetRows(query), QStringList({"Alder & Sons", "Birch Ltd", "Cedar 'Inc'"}));
        query.Close();
        query.SQL().Assign({"DELETE FROM ':SHOP:customer'"});
        // The session's copy of the connection refuses the delete even though the program's own
        // connection could write.
        EXPECT_THROW(query.Open(), EDatabaseError);
        // The program's own connection is untouched: not read-only.
        QSqlQuery mode(own);
        // tx_read_only of 0 shows the program's own connection was not made read-only by the
        // session.
        ASSERT_TRUE(mode.exec("SELECT @@SESSION.tx_read_only") && mode.next());
        EXPECT_EQ(mode.value(0).toInt(), 0);
        own.close();
    }
    QSqlDatabase::removeDatabase("program");
}

// Through a driver other than MariaDB's and ODBC (Qt's SQLite one), every
// row and value comes as the program's connection holds it.
TEST(HostConnectionTest, AProgramsOwnSQLiteConnectionGivesEveryRow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QSqlDatabase own = QSqlDatabase::addDatabase("QSQLITE", "program-sqlite");
        own.setDatabaseName(dir.filePath("shop.sqlite"));
        ASSERT_TRUE(own.open());
        QSqlQuery fill(own);
        ASSERT_TRUE(fill.exec("CREATE TABLE items (Part TEXT, Qty INTEGER, Price DOUBLE)"));
        ASSERT_TRUE(fill.exec("INSERT INTO items VALUES ('bolt', 3, 0.1), ('nut', 5, 2.5), ('pin', 1, 7)"));
        TSession session;
        AddConnection(session, "SHOP", own);
        TQuery query;
        query.SetDBSession(&session);
        query.SQL().Assign({"SELECT I.'Part' || ' ' || I.'Price' AS Part FROM ':SHOP:items' I WHERE I.'Qty' > 0 "
                            "ORDER BY Part"});
        query.Open();
        // Price 7 is stored in a DOUBLE column, so SQLite gives it as 7.0 when joined to text; the
        // rows come as the program's connection holds them.
        EXPECT_EQ(DataSetRows(query), QStringList({"bolt 0.1", "nut 2.5", "pin 7.0"}));
        query.Close();
        own.close();
    }
    QSqlDatabase::removeDatabase("program-sqlite");
}

TEST(HostConnectionTest, AConnectionTheProgramDoesNotHaveIsNamed)
{
    TSession session;
    // The QTSQL alias names a connection the program never added, so connecting must fail with
    // that name in the message.
    session.AddAlias("SHOP", "QTSQL", {{"connection", "nowhere"}});
    try {
        session.GetTableNames("SHOP", "*", false, false);
        FAIL() << "no error";
    } catch (const EConnectError& e) {
        EXPECT_EQ(e.Message(), "Cannot connect to database SHOP: the program has no connection nowhere");
    }
}

TEST(MariaDBOptionFileTest, ThePasswordIsTheClientGroupsLast)
{
    QTemporaryDir dir;
    // Only the last password of the last [client] group counts: other groups are ignored, quotes
    // are stripped, blanks around the value are trimmed, and a commented line gives an empty
    // password.
    const struct {
        const char* Text;
        const char* Password;
    } cases[] = {
        {"[client]\npassword=abc\n", "abc"},
        {"[mysqld]\npassword=server\n[client]\nuser=x\npassword = \"q;uoted\" \n", "q;uoted"},
        {"[client]\npassword=one\n[client]\npassword='two'\n[mysql]\npassword=three\n", "two"},
        {"[client]\n# password=comment\n", ""},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath("my.cnf");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.Text);
        file.close();
        EXPECT_EQ(TQtSqlDriver::OptionFilePassword(path), QByteArray(c.Password)) << c.Text;
    }
    // A missing option file gives an empty password rather than an error.
    EXPECT_EQ(TQtSqlDriver::OptionFilePassword(dir.filePath("missing.cnf")), QByteArray());
}

} // namespace

namespace {

// A password never lives in the alias file, not even inside an ODBC
// connection string; a data source name cannot carry other attributes.
TEST(OdbcAliasTest, PasswordsAndAttributesOutsideTheirPlaceAreRefused)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("aliases.ini");
    // The password key is refused whatever its spelling and spacing: PWD or password.
    for (const char* connection : {"DRIVER=maodbc;SERVER=h;PWD=secret", "Driver=x; password = secret;"}) {
        // Writing such an alias to the file is refused, and the file is never created.
        EXPECT_THROW(TAliasFile::Add(file, "SHOP", "ODBC", {{"connection", connection}}), EDatabaseError);
        TSession session;
        session.AddAlias("SHOP", "ODBC", {{"connection", connection}});
        try {
            session.GetTableNames("SHOP", "*", false, false);
            ADD_FAILURE() << "no error for " << connection;
        } catch (const EConnectError& e) {
            // The connect error must not repeat the password it refuses.
            EXPECT_FALSE(e.Message().contains("secret")) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains("passwords are not kept")) << e.Message().toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(file));
    TSession session;
    // A data source name carrying another attribute such as UID is refused at connect time.
    session.AddAlias("SHOP", "ODBC", {{"dsn", "shop;UID=admin"}});
    EXPECT_THROW(session.GetTableNames("SHOP", "*", false, false), EConnectError);
}

} // namespace
