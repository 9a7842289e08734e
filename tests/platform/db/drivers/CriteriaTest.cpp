#include "QtPrinters.h"

#include "EngineCases.h"
#include "Exception.h"
#include "Field.h"
#include "OrvoQuery.h"
#include "Query.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvoquery;

namespace {

// One criterion on the output columns of the test query and the same
// condition written by hand on the tables' own columns.
struct TCriteriaCase {
    const char* Name;
    std::vector<TOQCriteriaRec> Criteria;
    QString ByHand;
    QStringList OrderNos;
};

void PrintTo(const TCriteriaCase& c, std::ostream* os)
{
    *os << c.Name;
}

TOQCriteriaRec Or(TOQCriteriaRec rec)
{
    rec.CriteriaWith = cwOr;
    return rec;
}

// Customers 1 (US), 2 (UK, no orders) and 3 (US); orders 10 and 12 of
// customer 1, 11 and 13 of customer 3, totals 1200.5, 7000, 5000, 99.99.
const TCriteriaCase kCases[] = {
    {"EqualOnALabelThatIsAColumnOfBothTables", {MakeCriteriaRec("CustNo", cmEqual, "1")}, "C.'CustNo' = 1",
     {"10", "12"}},
    {"NotEqualOnANumberedColumn", {MakeCriteriaRec("CustNo1", cmNotEqual, "3")}, "O.'CustNo' <> 3",
     {"10", "12"}},
    {"LessOnARenamedColumn", {MakeCriteriaRec("Total", cmLess, "1000")}, "O.'ItemsTotal' < 1000", {"13"}},
    {"LessOrEqual", {MakeCriteriaRec("Total", cmLessOrEqual, "1200.5")}, "O.'ItemsTotal' <= 1200.5",
     {"10", "13"}},
    {"Greater", {MakeCriteriaRec("OrderNo", cmGreater, "11")}, "O.'OrderNo' > 11", {"12", "13"}},
    {"GreaterOrEqual", {MakeCriteriaRec("Total", cmGreaterOrEqual, "5000")}, "O.'ItemsTotal' >= 5000",
     {"11", "12"}},
    {"Between", {MakeCriteriaRec("Total", cmBetween, "100", "6000")},
     "O.'ItemsTotal' > 100 AND O.'ItemsTotal' < 6000", {"10", "12"}},
    {"BetweenOrEqual", {MakeCriteriaRec("OrderNo", cmBetweenOrEqual, "11", "12")},
     "O.'OrderNo' >= 11 AND O.'OrderNo' <= 12", {"11", "12"}},
    {"IsNotNull", {MakeCriteriaRec("Country", cmIsNotNull, "")}, "C.'Country' IS NOT NULL",
     {"10", "11", "12", "13"}},
    {"IsNull", {MakeCriteriaRec("Country", cmIsNull, "")}, "C.'Country' IS NULL", {}},
    {"In", {MakeCriteriaRec("CustNo", cmIn, "1, 2")}, "C.'CustNo' IN (1, 2)", {"10", "12"}},
    {"Like", {MakeCriteriaRec("Company", cmLike, "'C%'")}, "C.'Company' LIKE 'C%'", {"11", "13"}},
    {"NotLike", {MakeCriteriaRec("Company", cmNotLike, "'C%'")}, "C.'Company' NOT LIKE 'C%'", {"10", "12"}},
    {"AndOfTwoLabels",
     {MakeCriteriaRec("Country", cmEqual, "'US'"), MakeCriteriaRec("Total", cmGreaterOrEqual, "5000")},
     "C.'Country' = 'US' AND O.'ItemsTotal' >= 5000", {"11", "12"}},
    {"OrAfterTheLinkCondition",
     {MakeCriteriaRec("CustNo", cmEqual, "1"), Or(MakeCriteriaRec("Total", cmLess, "100"))},
     "(C.'CustNo' = 1 OR O.'ItemsTotal' < 100)", {"10", "12", "13"}},
    {"ALabelNamedInALiteralStaysALiteral", {MakeCriteriaRec("Company", cmEqual, "'Country'")},
     "C.'Company' = 'Country'", {}},
};

// The test query, as the editor builds it: customers and their orders,
// a column named like a column of both tables (CustNo), a numbered one
// (CustNo1) and a renamed one (Total).
void BuildOrders(TOrvoQuery& query, const QString& database, const std::vector<TOQCriteriaRec>& criteria)
{
    for (const auto& table : {MakeTableRec(database, "CUSTOMER", "C"), MakeTableRec(database, "ORDERS", "O")})
        query.OQTables().Add(&table);
    const auto link = MakeLinkRec(jkEqual, "C", "CustNo", "O", "CustNo");
    query.OQTableLinks().Add(&link);
    for (const auto& field : {MakeFieldRec("C.'CustNo'", "CustNo"), MakeFieldRec("C.'Company'", "Company"),
                              MakeFieldRec("C.'Country'", "Country"), MakeFieldRec("O.'OrderNo'", "OrderNo"),
                              MakeFieldRec("O.'ItemsTotal'", "Total"), MakeFieldRec("O.'CustNo'", "CustNo1")})
        query.OQFields().Add(&field);
    for (const auto& c : criteria)
        query.OQCriterias().Add(&c);
}

QStringList OrderNos(TDataSet& data)
{
    QStringList numbers;
    for (data.First(); !data.Eof(); data.Next())
        numbers.append(data.FieldByName("OrderNo")->AsString());
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Each case on each engine: the local engine over a SQLite alias and a
// PostgreSQL server (its mixed-case column names quoted by the driver).
using CriteriaTest = EngineCasesTest<TCriteriaCase>;

} // namespace

TEST_P(CriteriaTest, CriteriaOnOutputColumnsSelectWhatTheSameQueryByHandSelects)
{
    const TCriteriaCase& c = Case();
    TOrvoQuery query;
    query.SetDBSession(&Session);
    BuildOrders(query, Database, c.Criteria);
    query.UpdateSQL();
    // The text the component holds still names the columns by label.
    EXPECT_TRUE(query.SQL().Text().contains(c.Criteria.front().FieldName.Text() + u' '))
        << query.SQL().Text().toStdString();

    TQuery byHand;
    byHand.SetDBSession(&Session);
    byHand.SQL().Assign({QStringLiteral("SELECT O.'OrderNo' AS OrderNo FROM ':%1:CUSTOMER' C, ':%1:ORDERS' O")
                             .arg(Database),
                         "WHERE C.'CustNo' = O.'CustNo' AND " + c.ByHand});
    try {
        query.Open();
        byHand.Open();
    } catch (const Exception& e) {
        FAIL() << e.Message().toStdString() << "\n" << query.SQL().Text().toStdString();
    }
    const QStringList rows = OrderNos(query);
    EXPECT_EQ(rows, OrderNos(byHand));
    EXPECT_EQ(rows, c.OrderNos);
}

OQ_INSTANTIATE_ENGINE_CASES(CriteriaTest, kCases);

namespace {

// A criterion on a label whose value holds SQL that names labels, quotes
// in the ways of one engine, or comments: the value runs as written, and
// only the criterion's own column is resolved. %1 is the database's alias.
struct TLabelCase {
    const char* Name;
    const char* Column;
    uint8_t Command;
    QString Value;
    QStringList CustNos;
    bool OnlyOn = false; // runs only on OnlyOnDatabase
    const char* OnlyOnDatabase = "";
    bool NotOnMySQL = false; // SQL that MariaDB does not take
};

void PrintTo(const TLabelCase& c, std::ostream* os)
{
    *os << c.Name;
}

const TLabelCase kLabelCases[] = {
    {"CteInASubquery", "CustNo", cmIn,
     "WITH t AS (SELECT X.'CustNo' AS CustNo FROM ':%1:CUSTOMER' X WHERE X.'CustNo' = 3) SELECT CustNo FROM t", {"3"}},
    {"CastAsALabelsName", "Text", cmNotEqual, "CAST('10' AS Text)", {"1", "2", "3"}, false, "", true},
    {"CaseEndingInALabelsName", "Text", cmEqual, "(CASE WHEN 1 = 1 THEN 'Birch Ltd' End)", {"2"}},
    {"CommentWithAnApostrophe", "Text", cmEqual, "('Birch Ltd' /* don't */)", {"2"}},
    {"LabelInALiteral", "Text", cmEqual, "'End'", {}},
    {"BlobLiteral", "Text", cmNotEqual, "X'41'", {"1", "2", "3"}, true, "SALES"},
    {"TypeCast", "Text", cmEqual, "'Birch Ltd'::Text", {"2"}, true, "PG"},
    {"EscapeString", "Text", cmNotEqual, "E'Bob\\'s'", {"1", "2", "3"}, true, "PG"},
    {"DollarQuoted", "Text", cmEqual, "$$Birch Ltd$$", {"2"}, true, "PG"},
};

class LabelCriteriaTest : public EngineCasesTest<TLabelCase> {
protected:
    void SetUp() override
    {
        EngineCasesTest::SetUp();
        if (!IsSkipped() && Case().OnlyOn && Database != QLatin1String(Case().OnlyOnDatabase))
            GTEST_SKIP() << "SQL of another engine";
        if (!IsSkipped() && Case().NotOnMySQL && (Database == QLatin1String("MDB") || Database == QLatin1String("ODBC")))
            GTEST_SKIP() << "SQL MariaDB does not take";
    }
};

} // namespace

TEST_P(LabelCriteriaTest, ValuesRunAsWrittenAndOnlyTheCriterionsColumnIsResolved)
{
    const TLabelCase& c = Case();
    TOrvoQuery query;
    query.SetDBSession(&Session);
    const auto table = MakeTableRec(Database, "CUSTOMER", "C");
    query.OQTables().Add(&table);
    for (const auto& field : {MakeFieldRec("C.'CustNo'", "CustNo"), MakeFieldRec("C.'Company'", "Text"),
                              MakeFieldRec("C.'Country'", "End")})
        query.OQFields().Add(&field);
    const auto criteria = MakeCriteriaRec(c.Column, c.Command, c.Value.arg(Database));
    query.OQCriterias().Add(&criteria);
    query.UpdateSQL();
    QStringList custNos;
    try {
        for (query.Open(); !query.Eof(); query.Next())
            custNos.append(query.FieldByName("CustNo")->AsString());
    } catch (const Exception& e) {
        FAIL() << e.Message().toStdString() << "\n" << query.RunnableSQL().toStdString();
    }
    std::sort(custNos.begin(), custNos.end());
    EXPECT_EQ(custNos, c.CustNos) << query.RunnableSQL().toStdString();
}

OQ_INSTANTIATE_ENGINE_CASES(LabelCriteriaTest, kLabelCases);

namespace {

// Criteria on totals per customer (customer 1: two orders, 6200.5 in
// all; customer 3: two orders, 7099.99; customer 2 has none) and the same
// query written by hand with HAVING. Groups name labels, so the customer's
// number has a label that no table's column has.
struct TTotalsCase {
    const char* Name;
    std::vector<TOQCriteriaRec> Criteria;
    QString WhereByHand;
    QString HavingByHand;
    QStringList CustNos;
};

void PrintTo(const TTotalsCase& c, std::ostream* os)
{
    *os << c.Name;
}

const TTotalsCase kTotalsCases[] = {
    {"SumAndCountry",
     {MakeCriteriaRec("SUMItemsTotal", cmGreater, "7000"), MakeCriteriaRec("Country", cmEqual, "'US'")},
     " AND C.'Country' = 'US'", "SUM (O.'ItemsTotal') > 7000", {"3"}},
    {"CountAtLeastTwo", {MakeCriteriaRec("COUNTOrderNo", cmGreaterOrEqual, "2")}, "", "COUNT (O.'OrderNo') >= 2",
     {"1", "3"}},
    {"TotalsJoinedByOr",
     {MakeCriteriaRec("SUMItemsTotal", cmLess, "6300"), Or(MakeCriteriaRec("COUNTOrderNo", cmGreater, "2"))}, "",
     "SUM (O.'ItemsTotal') < 6300 OR COUNT (O.'OrderNo') > 2", {"1"}},
    {"BetweenOnATotalAndAPlainLabel",
     {MakeCriteriaRec("Customer", cmLess, "3"), MakeCriteriaRec("SUMItemsTotal", cmBetween, "6000", "7000")},
     " AND C.'CustNo' < 3", "SUM (O.'ItemsTotal') > 6000 AND SUM (O.'ItemsTotal') < 7000", {"1"}},
};

using TotalsCriteriaTest = EngineCasesTest<TTotalsCase>;

QStringList CustNos(TDataSet& data)
{
    QStringList numbers;
    for (data.First(); !data.Eof(); data.Next())
        numbers.append(data.FieldByName("Customer")->AsString());
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

TEST_P(TotalsCriteriaTest, CriteriaOnTotalsSelectWhatTheSameQueryWithHavingSelects)
{
    const TTotalsCase& c = Case();
    TOrvoQuery query;
    query.SetDBSession(&Session);
    for (const auto& table : {MakeTableRec(Database, "CUSTOMER", "C"), MakeTableRec(Database, "ORDERS", "O")})
        query.OQTables().Add(&table);
    const auto link = MakeLinkRec(jkEqual, "C", "CustNo", "O", "CustNo");
    query.OQTableLinks().Add(&link);
    for (const auto& field : {MakeFieldRec("C.'CustNo'", "Customer"), MakeFieldRec("C.'Country'", "Country"),
                              MakeFieldRec("SUM (O.'ItemsTotal')", "SUMItemsTotal"),
                              MakeFieldRec("COUNT (O.'OrderNo')", "COUNTOrderNo")})
        query.OQFields().Add(&field);
    for (const auto& group : {MakeGroupRec("Customer"), MakeGroupRec("Country")})
        query.OQGroups().Add(&group);
    for (const auto& criterion : c.Criteria)
        query.OQCriterias().Add(&criterion);
    query.UpdateSQL();
    EXPECT_TRUE(query.SQL().Lines().contains("HAVING")) << query.SQL().Text().toStdString();

    TQuery byHand;
    byHand.SetDBSession(&Session);
    byHand.SQL().Assign({QStringLiteral("SELECT C.'CustNo' AS Customer FROM ':%1:CUSTOMER' C, ':%1:ORDERS' O")
                             .arg(Database),
                         "WHERE C.'CustNo' = O.'CustNo'" + c.WhereByHand,
                         "GROUP BY C.'CustNo', C.'Country' HAVING " + c.HavingByHand});
    try {
        query.Open();
        byHand.Open();
    } catch (const Exception& e) {
        FAIL() << e.Message().toStdString() << "\n" << query.SQL().Text().toStdString();
    }
    const QStringList rows = CustNos(query);
    EXPECT_EQ(rows, CustNos(byHand));
    EXPECT_EQ(rows, c.CustNos);
}

OQ_INSTANTIATE_ENGINE_CASES(TotalsCriteriaTest, kTotalsCases);

namespace {

// Outer links that chain (a table joined to a joined table) or fan out (two
// tables joined to one): every table comes into FROM, and the rows are
// those of the same joins written by hand.
struct TOuterCase {
    const char* Name;
    std::vector<TOQLinkRec> Links;
    QString FromByHand;
};

void PrintTo(const TOuterCase& c, std::ostream* os)
{
    *os << c.Name;
}

const TOuterCase kOuterCases[] = {
    {"Chained",
     {MakeLinkRec(jkLeftOuter, "C", "CustNo", "O", "CustNo"), MakeLinkRec(jkLeftOuter, "O", "OrderNo", "P", "OrderNo")},
     "':%1:CUSTOMER' C LEFT JOIN ':%1:ORDERS' O ON C.'CustNo' = O.'CustNo' "
     "LEFT JOIN ':%1:ORDERS' P ON O.'OrderNo' = P.'OrderNo'"},
    {"TwoFromOneTable",
     {MakeLinkRec(jkLeftOuter, "C", "CustNo", "O", "CustNo"), MakeLinkRec(jkLeftOuter, "C", "CustNo", "P", "CustNo")},
     "':%1:CUSTOMER' C LEFT JOIN ':%1:ORDERS' O ON C.'CustNo' = O.'CustNo' "
     "LEFT JOIN ':%1:ORDERS' P ON C.'CustNo' = P.'CustNo'"},
};

using OuterChainTest = EngineCasesTest<TOuterCase>;

} // namespace

TEST_P(OuterChainTest, EveryTableOfOuterJoinsThatChainOrFanOutIsJoined)
{
    const TOuterCase& c = Case();
    TOrvoQuery query;
    query.SetDBSession(&Session);
    for (const auto& table : {MakeTableRec(Database, "CUSTOMER", "C"), MakeTableRec(Database, "ORDERS", "O"),
                              MakeTableRec(Database, "ORDERS", "P")})
        query.OQTables().Add(&table);
    for (const auto& link : c.Links)
        query.OQTableLinks().Add(&link);
    for (const auto& field : {MakeFieldRec("C.'CustNo'", "Customer"), MakeFieldRec("O.'OrderNo'", "OrderNo"),
                              MakeFieldRec("P.'OrderNo'", "Other")})
        query.OQFields().Add(&field);
    query.SetDuplicate(false);
    query.UpdateSQL();

    TQuery byHand;
    byHand.SetDBSession(&Session);
    byHand.SQL().Assign({"SELECT C.'CustNo' AS Customer, O.'OrderNo' AS OrderNo, P.'OrderNo' AS Other FROM " +
                         c.FromByHand.arg(Database)});
    const auto rows = [](TDataSet& data) {
        QStringList rows;
        for (data.First(); !data.Eof(); data.Next())
            rows.append(data.FieldByName("Customer")->AsString() + u'/' + data.FieldByName("OrderNo")->AsString() +
                        u'/' + data.FieldByName("Other")->AsString());
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    try {
        query.Open();
        byHand.Open();
    } catch (const Exception& e) {
        FAIL() << e.Message().toStdString() << "\n" << query.SQL().Text().toStdString();
    }
    const QStringList got = rows(query);
    EXPECT_EQ(got, rows(byHand));
    EXPECT_GE(got.size(), 5) << "customer 2 has no orders: its row stays";
}

OQ_INSTANTIATE_ENGINE_CASES(OuterChainTest, kOuterCases);
