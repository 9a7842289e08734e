#include "QtPrinters.h"

#include "EngineCases.h"
#include "Exception.h"
#include "Field.h"
#include "OQCriterionValue.h"
#include "OrvoQuery.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvoquery;

namespace {

// A criterion on the orders' moment of sale, and the orders it selects.
// Orders 10 (2024-01-02 10:30), 11 (2024-01-03 09:00), 12 (2024-02-01
// 17:45) and 13 (2024-02-09 08:00): none of them at midnight, so a date
// alone read as its midnight would miss every one.
struct TDateCase {
    const char* Name;
    TOQCriteriaRec Criterion;
    QStringList OrderNos;
};

void PrintTo(const TDateCase& c, std::ostream* os)
{
    *os << c.Name;
}

const TDateCase kDateCases[] = {
    {"EqualIsTheWholeDay", MakeCriteriaRec("SaleDate", cmEqual, "'2024-01-02'"), {"10"}},
    {"NotEqualIsEveryOtherDay", MakeCriteriaRec("SaleDate", cmNotEqual, "'2024-01-02'"), {"11", "12", "13"}},
    {"LessIsBeforeTheDay", MakeCriteriaRec("SaleDate", cmLess, "'2024-01-03'"), {"10"}},
    {"LessOrEqualTakesAllOfTheDay", MakeCriteriaRec("SaleDate", cmLessOrEqual, "'2024-01-03'"), {"10", "11"}},
    {"GreaterStartsAfterTheDay", MakeCriteriaRec("SaleDate", cmGreater, "'2024-01-03'"), {"12", "13"}},
    {"GreaterOrEqualStartsWithTheDay", MakeCriteriaRec("SaleDate", cmGreaterOrEqual, "'2024-01-03'"),
     {"11", "12", "13"}},
    {"BetweenLeavesOutBothDays", MakeCriteriaRec("SaleDate", cmBetween, "'2024-01-02'", "'2024-02-09'"),
     {"11", "12"}},
    {"BetweenOrEqualTakesAllOfTheLastDay",
     MakeCriteriaRec("SaleDate", cmBetweenOrEqual, "'2024-01-02'", "'2024-02-01'"), {"10", "11", "12"}},
    {"AMomentBoundStaysAMoment",
     MakeCriteriaRec("SaleDate", cmBetweenOrEqual, "'2024-01-02'", "'2024-02-01 12:00:00'"), {"10", "11"}},
    {"AMomentStaysAMoment", MakeCriteriaRec("SaleDate", cmEqual, "'2024-01-02 10:30:00'"), {"10"}},
    {"InIsAnyOfTheDays", MakeCriteriaRec("SaleDate", cmIn, "'2024-01-02' , '2024-02-09'"), {"10", "13"}},
    {"OnATableField", MakeCriteriaRec("O.'SaleDate'", cmEqual, "'2024-02-09'"), {"13"}},
};

// Each case over the SQLite alias, a CSV file (FILES), PostgreSQL (a
// timestamp), MariaDB (a DATETIME(3)) and MariaDB through ODBC.
class DateCriteriaTest : public EngineCasesTest<TDateCase> {
protected:
    void SetUp() override
    {
        EngineCasesTest::SetUp();
        if (IsSkipped() || Database != QLatin1String("FILES"))
            return;
        QFile csv(Dir.filePath("orders.csv"));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("OrderNo,SaleDate\n10,2024-01-02 10:30:00\n11,2024-01-03 09:00:00\n12,2024-02-01 17:45:00\n"
                  "13,2024-02-09 08:00:00\n");
    }

    TOQTableRec OrdersTable() const
    {
        if (Database == QLatin1String("FILES"))
            return MakeTableRec(Dir.path() + u'/', "orders.csv", "O");
        return MakeTableRec(Database, "ORDERS", "O");
    }
};

} // namespace

TEST_P(DateCriteriaTest, ADateAloneOnAMomentIsItsWholeDay)
{
    const TDateCase& c = Case();
    TOrvoQuery query;
    query.SetDBSession(&Session);
    const auto table = OrdersTable();
    query.OQTables().Add(&table);
    for (const auto& field : {MakeFieldRec("O.'OrderNo'", "OrderNo"), MakeFieldRec("O.'SaleDate'", "SaleDate")})
        query.OQFields().Add(&field);
    query.OQCriterias().Add(&c.Criterion);
    query.UpdateSQL();
    // The text the component keeps reads as the criterion does.
    EXPECT_TRUE(query.SQL().Text().contains(c.Criterion.Value1.Text() + u')')) << query.SQL().Text().toStdString();
    QStringList orderNos;
    try {
        for (query.Open(); !query.Eof(); query.Next())
            orderNos.append(query.FieldByName("OrderNo")->AsString());
    } catch (const Exception& e) {
        FAIL() << e.Message().toStdString() << "\n" << query.RunnableSQL().toStdString();
    }
    std::sort(orderNos.begin(), orderNos.end());
    EXPECT_EQ(orderNos, c.OrderNos) << query.RunnableSQL().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, DateCriteriaTest,
                         testing::Combine(testing::Values("SALES", "FILES", "PG", "MDB", "ODBC"),
                                          testing::ValuesIn(kDateCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).Name;
                         });

namespace {

const QString AccessFiles = QStringLiteral(OQ_TEST_ACCESS_DIR);

// Orders of nwind, whose dates Access keeps as moments at midnight: two
// orders on 29 December 1995, nine from the 25th to the 29th.
class AccessDateCriteriaTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(AccessFiles + "/nwind.mdb"))
            GTEST_SKIP() << "no Access test files in " << AccessFiles.toStdString();
        Session.AddAlias("NWIND", "MSACCESS", {{"path", AccessFiles + "/nwind.mdb"}});
    }

    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The orders a criterion on OrderDate selects, its value typed as the
    // Where page takes it.
    QStringList OrderIDs(uint8_t command, const QString& typed, const QString& typed2 = QString())
    {
        TOrvoQuery query;
        query.SetDBSession(&Session);
        const auto table = MakeTableRec("NWIND", "Orders", "O");
        query.OQTables().Add(&table);
        for (const auto& field : {MakeFieldRec("O.'OrderID'", "OrderID"), MakeFieldRec("O.'OrderDate'", "OrderDate")})
            query.OQFields().Add(&field);
        const auto criterion =
            MakeCriteriaRec("OrderDate", command, CriterionValueText(typed, TFieldType::ftDateTime, command),
                            CriterionValueText(typed2, TFieldType::ftDateTime, cmEqual));
        query.OQCriterias().Add(&criterion);
        query.UpdateSQL();
        QStringList ids;
        for (query.Open(); !query.Eof(); query.Next())
            ids.append(query.FieldByName("OrderID")->AsString());
        return ids;
    }

    TSession Session;
};

} // namespace

TEST_F(AccessDateCriteriaTest, DatesFindTheOrdersOfThoseDays)
{
    const QStringList lastDays = {"10751", "10752", "10753", "10754", "10755", "10756", "10757", "10758", "10759"};
    EXPECT_EQ(OrderIDs(cmEqual, "1995-12-29"), (QStringList{"10758", "10759"}));
    EXPECT_EQ(OrderIDs(cmBetweenOrEqual, "1995-12-25", "1995-12-29"), lastDays);
    EXPECT_EQ(OrderIDs(cmEqual, "1995-12-29 00:00:00"), (QStringList{"10758", "10759"}));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(OrderIDs(cmEqual, "12/29/1995"), (QStringList{"10758", "10759"}));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(OrderIDs(cmBetweenOrEqual, "25.12.1995", "29.12.1995"), lastDays);
}

// The statement that runs writes each day as a range; the text the
// component keeps is the one older builds write, and a definition without
// dates alone runs as it reads.
TEST_F(EngineFixture, DaysAreRangesOnlyInTheStatementThatRuns)
{
    TOrvoQuery query;
    query.SetDBSession(&Session);
    const auto table = MakeTableRec("SALES", "ORDERS", "O");
    query.OQTables().Add(&table);
    for (const auto& field : {MakeFieldRec("O.'OrderNo'", "OrderNo"), MakeFieldRec("O.'SaleDate'", "SaleDate")})
        query.OQFields().Add(&field);
    for (const auto& criterion : {MakeCriteriaRec("SaleDate", cmNotEqual, "'2024-01-02'"),
                                  MakeCriteriaRec("O.'SaleDate'", cmBetweenOrEqual, "'2024-01-02 12:00:00'",
                                                  "'9999-12-31'"),
                                  MakeCriteriaRec("OrderNo", cmEqual, "'2024-01-02'")})
        query.OQCriterias().Add(&criterion);
    const QString head = QStringLiteral("SELECT DISTINCT\r\n\tO.'OrderNo' AS OrderNo,\r\n\tO.'SaleDate' AS SaleDate\r\n"
                                        "FROM\r\n\t':SALES:ORDERS' O\r\nWHERE\r\n");
    query.UpdateSQL();
    EXPECT_EQ(query.SQL().Text(), head + "\t(SaleDate <> '2024-01-02') AND\r\n"
                                              "\t(O.'SaleDate' >= '2024-01-02 12:00:00') And "
                                              "(O.'SaleDate' <= '9999-12-31') AND\r\n"
                                              "\t(OrderNo = '2024-01-02')\r\n");
    // A number field compared with a date is no day: it stays as written.
    EXPECT_EQ(query.RunnableSQL(),
              head + "\t((O.'SaleDate') < '2024-01-02' OR (O.'SaleDate') >= '2024-01-03') AND\r\n"
                     "\t(O.'SaleDate' >= '2024-01-02 12:00:00') And "
                     "(O.'SaleDate' <= '9999-12-31 23:59:59.999999') AND\r\n"
                     "\t((O.'OrderNo') = '2024-01-02')\r\n");
}

namespace {

// A server's moments with a time zone (PostgreSQL's timestamptz) or without
// (MariaDB's DATETIME): customer 1 was contacted on 2024-03-01 at 10:00 UTC,
// customer 3 on 2023-12-24.
struct TContactedCase {
    const char* Name;
};

void PrintTo(const TContactedCase& c, std::ostream* os)
{
    *os << c.Name;
}

const TContactedCase kContactedCases[] = {{"BetweenOrEqual"}};

class ContactedTest : public EngineCasesTest<TContactedCase> {
protected:
    void SetUp() override
    {
        EngineCasesTest::SetUp();
        if (!IsSkipped() && Database == QLatin1String("SALES"))
            GTEST_SKIP() << "the SQLite customers have no moment of contact";
    }
};

} // namespace

TEST_P(ContactedTest, ADayOfAMomentWithAZoneIsTheDayOfTheSessionsZone)
{
    TOrvoQuery query;
    query.SetDBSession(&Session);
    const auto table = MakeTableRec(Database, "CUSTOMER", "C");
    query.OQTables().Add(&table);
    const auto field = MakeFieldRec("C.'CustNo'", "CustNo");
    query.OQFields().Add(&field);
    const auto criterion = MakeCriteriaRec("C.'Contacted'", cmBetweenOrEqual, "'2024-01-01'", "'2024-03-01'");
    query.OQCriterias().Add(&criterion);
    query.UpdateSQL();
    QStringList custNos;
    for (query.Open(); !query.Eof(); query.Next())
        custNos.append(query.FieldByName("CustNo")->AsString());
    EXPECT_EQ(custNos, QStringList{"1"}) << query.RunnableSQL().toStdString();
}

OQ_INSTANTIATE_ENGINE_CASES(ContactedTest, kContactedCases);
