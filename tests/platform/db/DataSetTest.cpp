#include "QtPrinters.h"

#include "BusyCursor.h"
#include "EngineFixture.h"
#include "Exception.h"
#include "Query.h"
#include "Table.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace orvoquery;

namespace {

QStringList Column(TDataSet& data, const QString& field)
{
    QStringList values;
    for (data.First(); !data.Eof(); data.Next())
        values.append(data.FieldByName(field)->AsString());
    return values;
}

QByteArray Hash(const QString& fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class DataSetTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        Query.SetDBSession(&Session);
        Table.SetDBSession(&Session);
    }

    void Run(const QStringList& lines, const QString& database = {})
    {
        Query.Close();
        Query.SetDatabaseName(database);
        Query.SQL().Assign(lines);
        Query.Open();
    }

    TQuery Query;
    TTable Table;
};

} // namespace

TEST_F(DataSetTest, TableHasItsFieldsInOrderWithTheirKinds)
{
    Table.SetDatabaseName("SALES");
    Table.SetTableName("customer");
    Table.Open();
    const struct {
        const char* Name;
        TFieldType Type;
        int Size;
    } fields[] = {
        {"CustNo", TFieldType::ftInteger, 0},   {"Company", TFieldType::ftString, 30},
        {"Country", TFieldType::ftFixedChar, 2}, {"LastInvoice", TFieldType::ftDate, 0},
        {"Active", TFieldType::ftBoolean, 0},
    };
    ASSERT_EQ(Table.FieldCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Table.Fields(i)->FieldName(), fields[i].Name);
        EXPECT_EQ(Table.Fields(i)->DataType(), fields[i].Type) << fields[i].Name;
        EXPECT_EQ(Table.Fields(i)->Size(), fields[i].Size) << fields[i].Name;
    }
    EXPECT_EQ(Table.FindField("COMPANY"), Table.Fields(1));
    EXPECT_EQ(Table.FindField("Nope"), nullptr);
    EXPECT_THROW(Table.FieldByName("Nope"), EDatabaseError);

    EXPECT_EQ(Table.FieldByName("LastInvoice")->Value(), QVariant(QDate(2024, 3, 1)));
    Table.FieldByName("LastInvoice")->DisplayFormat = "dd.MM.yyyy";
    EXPECT_EQ(Table.FieldByName("LastInvoice")->DisplayText(), "01.03.2024");
    EXPECT_EQ(Column(Table, "Company"), (QStringList{"Alder & Sons", "Birch Ltd", "Cedar Inc"}));
    Table.First();
    Table.Next();
    EXPECT_TRUE(Table.FieldByName("LastInvoice")->IsNull());
    EXPECT_EQ(Table.FieldByName("Active")->Value(), QVariant(false));
}

TEST_F(DataSetTest, MissingTablesAndDatabasesAreNamed)
{
    const struct {
        const char* Database;
        const char* Table;
        const char* Message;
    } cases[] = {
        {"SALES", "SUPPLIERS", "Table SUPPLIERS does not exist in database SALES"},
        {"NOSUCH", "ORDERS", "Invalid alias name NOSUCH"},
    };
    for (const auto& c : cases) {
        TTable table;
        table.SetDBSession(&Session);
        table.SetDatabaseName(c.Database);
        table.SetTableName(c.Table);
        try {
            table.Open();
            ADD_FAILURE() << c.Table;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_FALSE(table.Active());
    }
}

TEST_F(DataSetTest, QueryRunsTheGeneratedTextOfBothDialects)
{
    const QStringList normal = {
        "SELECT DISTINCT",
        "\tCUSTOMER.'CustNo' AS CustNo,",
        "\tORDERS.'OrderNo' AS OrderNo,",
        "\tORDERS.'ItemsTotal' AS ItemsTotal",
        "FROM",
        "\t':SALES:CUSTOMER' CUSTOMER,",
        "\t':SALES:ORDERS' ORDERS",
        "WHERE",
        "\t(CUSTOMER.'CustNo' = ORDERS.'CustNo') AND",
        "\t(ItemsTotal >= 5000)",
        "ORDER BY",
        "\tCustNo ASC,",
        "\tOrderNo DESC",
    };
    Run(normal);
    EXPECT_EQ(Column(Query, "OrderNo"), (QStringList{"12", "11"}));
    EXPECT_EQ(Query.FieldByName("ItemsTotal")->DataType(), TFieldType::ftCurrency);

    QStringList bracket = normal;
    for (QString& line : bracket) {
        line.replace("':SALES:CUSTOMER'", "[CUSTOMER]").replace("':SALES:ORDERS'", "[ORDERS]");
        line.replace(QRegularExpression("\\.'(\\w+)'"), ".[\\1]");
    }
    Run(bracket, "SALES");
    EXPECT_EQ(Column(Query, "OrderNo"), (QStringList{"12", "11"}));
}

TEST_F(DataSetTest, OuterJoinsGroupsAndComputedColumns)
{
    ExecOnSales("INSERT INTO CUSTOMER VALUES (4, 'Dogwood', 'DE', NULL, 1)");
    Run({"SELECT", "\tCUSTOMER.'Company' AS Company,", "\tCOUNT (ORDERS.'OrderNo') AS Orders,",
         "\tSUM (ORDERS.'ItemsTotal') AS Total", "FROM",
         "\t':SALES:CUSTOMER' CUSTOMER LEFT OUTER JOIN ':SALES:ORDERS' ORDERS",
         "\tON (CUSTOMER.'CustNo' = ORDERS.'CustNo')", "GROUP BY", "\tCompany", "ORDER BY",
         "\tOrders DESC,", "\tCompany ASC"});
    EXPECT_EQ(Column(Query, "Company"), (QStringList{"Alder & Sons", "Cedar Inc", "Birch Ltd", "Dogwood"}));
    EXPECT_EQ(Column(Query, "Orders"), (QStringList{"2", "2", "0", "0"}));
    EXPECT_EQ(Query.FieldByName("Orders")->DataType(), TFieldType::ftLargeint);
    EXPECT_EQ(Query.FieldByName("Total")->DataType(), TFieldType::ftFloat);

    Run({"SELECT ORDERS.'SaleDate' AS SaleDate FROM ':SALES:ORDERS' ORDERS ORDER BY SaleDate"});
    EXPECT_EQ(Query.FieldByName("SaleDate")->DataType(), TFieldType::ftDateTime);
    EXPECT_EQ(Query.FieldByName("SaleDate")->Value(), QVariant(QDateTime(QDate(2024, 1, 2), QTime(10, 30))));
}

TEST_F(DataSetTest, FailingStatementsRaiseAndLeaveTheQueryClosed)
{
    const struct {
        QStringList Lines;
        const char* Contains;
    } cases[] = {
        {{"SELECT * FROM ':NOSUCH:ORDERS' O"}, "Invalid alias name NOSUCH"},
        {{"SELECT * FROM ':SALES:SUPPLIERS' S"}, "Table SUPPLIERS does not exist in database SALES"},
        {{"SELECT O.'Nope' FROM ':SALES:ORDERS' O"}, "no such column: O.Nope"},
        {{"SELEC 1"}, "syntax error"},
        {{"DELETE FROM ':SALES:ORDERS'"}, "cannot modify :SALES:ORDERS because it is a view"},
        {{"CREATE TABLE Scratch (A)"}, "Only queries that read data can be run"},
        {{"SELECT 1;", "DELETE FROM ':SALES:ORDERS'"}, "Only one SQL statement can be run at a time"},
    };
    const QByteArray before = Hash(SalesFile);
    // The busy cursor shows while the engine works and goes also on failure.
    QList<bool> cursor;
    TBusyCursor::SetHandler([&](bool busy) { cursor.append(busy); });
    for (const auto& c : cases) {
        cursor.clear();
        try {
            Run(c.Lines);
            ADD_FAILURE() << c.Lines.join(' ').toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(c.Contains)) << e.what();
        }
        EXPECT_FALSE(Query.Active());
        EXPECT_EQ(cursor, (QList<bool>{true, false}));
    }
    TBusyCursor::SetHandler(nullptr);
    EXPECT_EQ(Hash(SalesFile), before) << "the user's database is never written";
}

TEST_F(DataSetTest, DataSetsGoBackToTheFirstRowUnlessUnidirectional)
{
    Run({"SELECT OrderNo FROM ':SALES:ORDERS' ORDER BY 1"});
    EXPECT_EQ(Column(Query, "OrderNo"), (QStringList{"10", "11", "12", "13"}));
    EXPECT_EQ(Column(Query, "OrderNo"), (QStringList{"10", "11", "12", "13"}));
    EXPECT_EQ(Query.FetchedCount(), 4);

    Query.Close();
    Query.UniDirectional = true;
    Query.Open();
    QStringList once;
    for (; !Query.Eof(); Query.Next())
        once.append(Query.Fields(0)->AsString());
    EXPECT_EQ(once, (QStringList{"10", "11", "12", "13"}));
    EXPECT_LE(Query.FetchedCount(), 1) << "a unidirectional data set keeps no rows behind";
    EXPECT_THROW(Query.First(), EDatabaseError);
}

TEST_F(DataSetTest, ChangingTheSQLTextClosesTheQuery)
{
    Run({"SELECT 1 AS One"});
    ASSERT_TRUE(Query.Active());
    Query.SQL().Add("-- another line");
    EXPECT_FALSE(Query.Active());
    EXPECT_EQ(Query.FieldCount(), 0);

    // A host that watches the text too does not take the query's own
    // reaction away.
    int told = 0;
    Query.SQL().OnChange = [&told](TStringList*) { ++told; };
    Query.Open();
    Query.SQL().Add("-- one more");
    EXPECT_FALSE(Query.Active());
    EXPECT_EQ(told, 1);
}

TEST_F(DataSetTest, KeptRowsGiveTheValuesReadAtOnce)
{
    // Every kind of field, values that fit their kind and values that do
    // not (SQLite keeps what it is given), and enough long texts that the
    // kept rows' storage grows many times while it is filled.
    ExecOnSales(R"(CREATE TABLE KINDS (I INTEGER, B BIGINT, S SMALLINT, F DOUBLE, M CURRENCY,
                   D DECIMAL(10,2), L BOOLEAN, T VARCHAR(20), C CHAR(3), DA DATE, TI TIME,
                   DT DATETIME, BY BLOB, ME MEMO TEXT);
                   INSERT INTO KINDS VALUES (1, 9007199254740993, 2, 1.5, 2.25, 1.0, 1, 'Bob''s', 'abc',
                     '2024-02-29', '12:34:56.789', '2024-02-29 12:34:56', X'00FF10', 'line 1
line 2');
                   INSERT INTO KINDS VALUES ('x', 2.5, 'y', 'z', 3, 7, 0, 42, 4.5, 'no date', 'noon',
                     20240229, 17, X'41');
                   INSERT INTO KINDS VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
                     NULL, NULL, NULL, NULL, NULL);
                   INSERT INTO KINDS VALUES (5000000000, 0, -70000, 0, 0, 0, 0, '', '', NULL, NULL, NULL,
                     NULL, NULL);
                   WITH RECURSIVE N(K) AS (SELECT 1 UNION ALL SELECT K + 1 FROM N WHERE K < 3000)
                   INSERT INTO KINDS SELECT K, K * 1000003, K % 100, K / 7.0, K, K / 4.0, K % 2,
                     printf('row %d', K), 'r', date('2000-01-01', '+' || K || ' days'), time(K, 'unixepoch'),
                     datetime(K * 3600, 'unixepoch'), randomblob(K % 5), printf('%.*c', K % 500, 'm') FROM N;)");
    const QStringList sql{"SELECT * FROM ':SALES:KINDS'"};

    // Read at once, front to back, as the cursor gives them.
    Query.UniDirectional = true;
    Run(sql);
    QList<QVariantList> atOnce;
    for (; !Query.Eof(); Query.Next()) {
        QVariantList row;
        for (int i = 0; i < Query.FieldCount(); ++i)
            row.append(Query.Fields(i)->Value());
        atOnce.append(row);
    }
    ASSERT_EQ(atOnce.size(), 3004);
    EXPECT_EQ(atOnce[0][1].toLongLong(), 9007199254740993LL) << "64-bit integers stay exact";
    EXPECT_EQ(atOnce[0][9].toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(atOnce[0][12].toByteArray(), QByteArray("\x00\xFF\x10", 3));
    EXPECT_EQ(atOnce[1][0].toString(), "x") << "a value that does not fit its kind comes as stored";
    EXPECT_EQ(atOnce[1][5].toString(), "7") << "decimals come as SQLite writes them";
    EXPECT_TRUE(atOnce[2][7].isNull());
    EXPECT_EQ(atOnce[3][0].toString(), "5000000000") << "an INTEGER column holds 64 bits";
    EXPECT_EQ(atOnce[3][2].toString(), "-70000");

    // Kept, then read after the data set has gone to the end and back.
    Query.Close();
    Query.UniDirectional = false;
    Run(sql);
    for (; !Query.Eof(); Query.Next()) {
    }
    Query.First();
    for (int r = 0; !Query.Eof(); Query.Next(), ++r) {
        for (int i = 0; i < Query.FieldCount(); ++i) {
            const QVariant value = Query.Fields(i)->Value();
            ASSERT_EQ(value.metaType(), atOnce[r][i].metaType()) << "row " << r << " field " << i;
            ASSERT_EQ(value, atOnce[r][i]) << "row " << r << " field " << i;
        }
    }
}
