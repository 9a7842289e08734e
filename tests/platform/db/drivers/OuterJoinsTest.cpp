/*
 * Tests the query builder with tables joined by more than one outer link, on each engine, and
 * tests that outer links forming a circle are refused. For each case, Build adds customers twice
 * (X, Y) and orders (O), then the case's links and three fields, and generates the statement. The
 * test then opens the query, joins each row's values with "|", sorts the rows and compares them
 * with the case's. A separate test runs only the definition check, without opening a query.
 */
#include "QtPrinters.h"

#include "EngineCases.h"
#include "Exception.h"
#include "Field.h"
#include "OQFault.h"
#include "OrvoQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace orvoquery;

namespace {

// Tables joined by more than one outer link: every link's condition holds
// in the rows, on every engine. Customers 1, 2 (no orders) and 3; orders 10
// and 12 of customer 1, 11 and 13 of customer 3. Tables: X and Y are
// CUSTOMER, O is ORDERS.
struct TOuterCase {
    const char* Name;
    std::vector<TOQLinkRec> Links;
    // The test sorts the rows it reads, so each case lists its rows in sorted text order; for
    // example, "1|3|" sorts after "1|1|12".
    QStringList Rows; // X.CustNo|Y.CustNo|O.OrderNo, an empty text for NULL
};

void PrintTo(const TOuterCase& c, std::ostream* os)
{
    *os << c.Name;
}

// In the first case, an order is kept only where it belongs to both X and Y. So the US pair 1|3
// gets an empty order, and customer 2 (UK) pairs only with itself and has no orders.
const TOuterCase kCases[] = {
    {"OrdersOfBothCustomersOfEachPairOfOneCountry",
     {MakeLinkRec(jkLeftOuter, "X", "CustNo", "O", "CustNo"), MakeLinkRec(jkLeftOuter, "Y", "CustNo", "O", "CustNo"),
      MakeLinkRec(jkEqual, "X", "Country", "Y", "Country")},
     {"1|1|10", "1|1|12", "1|3|", "2|2|", "3|1|", "3|3|11", "3|3|13"}},
    {"ARightJoinFirstInItsItem",
     {MakeLinkRec(jkEqual, "X", "CustNo", "O", "CustNo"), MakeLinkRec(jkRightOuter, "Y", "CustNo", "O", "CustNo")},
     {"1|1|10", "1|1|12", "3|3|11", "3|3|13"}},
    {"TwoConditionsBetweenOnePair",
     {MakeLinkRec(jkEqual, "X", "CustNo", "Y", "CustNo"), MakeLinkRec(jkLeftOuter, "X", "CustNo", "O", "CustNo"),
      MakeLinkRec(jkLeftOuter, "Y", "CustNo", "O", "OrderNo")},
     {"1|1|", "2|2|", "3|3|"}},
    {"AChainThatMeetsAgain", // customers of one country, and the orders of both
     {MakeLinkRec(jkLeftOuter, "X", "CustNo", "O", "CustNo"), MakeLinkRec(jkLeftOuter, "X", "Country", "Y", "Country"),
      MakeLinkRec(jkLeftOuter, "Y", "CustNo", "O", "CustNo")},
     {"1|1|10", "1|1|12", "1|3|", "2|2|", "3|1|", "3|3|11", "3|3|13"}},
};

class OuterJoinsTest : public EngineCasesTest<TOuterCase> {
protected:
    void Build(TOrvoQuery& query, const std::vector<TOQLinkRec>& links)
    {
        query.SetDBSession(&Session);
        for (const auto& table : {MakeTableRec(Database, "CUSTOMER", "X"), MakeTableRec(Database, "CUSTOMER", "Y"),
                                  MakeTableRec(Database, "ORDERS", "O")})
            query.OQTables().Add(&table);
        for (const auto& link : links)
            query.OQTableLinks().Add(&link);
        for (const auto& field : {MakeFieldRec("X.'CustNo'", "X"), MakeFieldRec("Y.'CustNo'", "Y"),
                                  MakeFieldRec("O.'OrderNo'", "OrderNo")})
            query.OQFields().Add(&field);
        query.SetDuplicate(false);
        // The statement is generated only after the session, tables, links and fields are all in
        // place, so it is built from everything added above.
        query.UpdateSQL();
    }
};

} // namespace

TEST_P(OuterJoinsTest, EveryOuterLinksConditionHolds)
{
    TOrvoQuery query;
    Build(query, Case().Links);
    QStringList rows;
    try {
        for (query.Open(); !query.Eof(); query.Next()) {
            QStringList values;
            for (int i = 0; i < query.FieldCount(); ++i)
                values.append(query.Fields(i)->AsString());
            rows.append(values.join(u'|'));
        }
    } catch (const Exception& e) {
        // An engine error fails the case with the generated statement, so the failing SQL can be
        // seen.
        FAIL() << e.Message().toStdString() << "\n" << query.SQL().Text().toStdString();
    }
    // No sort records are added, so the order of the rows is not fixed and the rows are sorted
    // before comparing.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, Case().Rows) << query.SQL().Text().toStdString();
}

OQ_INSTANTIATE_ENGINE_CASES(OuterJoinsTest, kCases);

// The editor's check names the link of a circle before any engine is asked.
TEST_F(EngineFixture, OuterLinksInACircleAreAFaultOfTheirLink)
{
    TOrvoQuery query;
    query.SetDBSession(&Session);
    for (const auto& table : {MakeTableRec("SALES", "CUSTOMER", "X"), MakeTableRec("SALES", "ORDERS", "O")})
        query.OQTables().Add(&table);
    for (const auto& link : {MakeLinkRec(jkLeftOuter, "X", "CustNo", "O", "CustNo"),
                             MakeLinkRec(jkLeftOuter, "O", "CustNo", "X", "CustNo")})
        query.OQTableLinks().Add(&link);
    const auto field = MakeFieldRec("X.'CustNo'", "CustNo");
    query.OQFields().Add(&field);
    // The check reports the circle as a fault of a link: the first link, by its index (0) and its
    // line.
    const TOQFault fault = CheckDefinition(query);
    EXPECT_EQ(fault.Part, TOQFaultPart::Link);
    EXPECT_EQ(fault.Index, 0);
    EXPECT_EQ(fault.Line, "X.CustNo = O.CustNo");
    EXPECT_TRUE(fault.EngineMessage.contains("in a circle")) << fault.EngineMessage.toStdString();
}
