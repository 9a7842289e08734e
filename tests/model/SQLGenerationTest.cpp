/*
 * Table-driven tests of the SQL text that TOrvoQuery writes. Each case builds a query definition
 * through small helpers that add table, link, field, criteria, group and sort records. UpdateSQL
 * then writes the statement, and the test compares its lines and the DatabaseName it chose. A
 * TTestSession is attached before any building, because some builders register aliases on it and
 * generation looks databases up through it. The error tests check the EDatabaseError messages for
 * unknown aliases and for outer links no statement can hold, how a target TStringList is emptied
 * and notified, which databases are asked for a driver, and that an open query refuses a change of
 * its database.
 */
#include "DemoDefinition.h"
#include "Exception.h"
#include "OrvoQuery.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvoquery;

namespace {

// Small builders that keep each case's definition readable.
void Table(TOrvoQuery& q, const QString& database, const QString& name, const QString& alias)
{
    // Alias and table name are passed separately, so the FROM line can show a file name such as
    // customer.db under a plain alias like customer; Tables uses each name as its own alias.
    const auto r = MakeTableRec(database, name, alias);
    q.OQTables().Add(&r);
}

void Tables(TOrvoQuery& q, const QString& database, const QStringList& names)
{
    // Names are added in list order, and the expected FROM lines follow that order when no outer
    // link reorders them.
    for (const QString& name : names)
        Table(q, database, name, name);
}

// From and To as "ALIAS.Field".
void Link(TOrvoQuery& q, uint8_t kind, const QString& from, const QString& to)
{
    // Only the first dot splits: section('.', 1) takes everything after it, so "A.K" gives alias A
    // and field K, while a name with a further dot would keep that dot in its field part.
    const auto r = MakeLinkRec(kind, from.section('.', 0, 0), from.section('.', 1),
                               to.section('.', 0, 0), to.section('.', 1));
    q.OQTableLinks().Add(&r);
}

void Field(TOrvoQuery& q, const QString& expr, const QString& column)
{
    const auto r = MakeFieldRec(expr, column);
    q.OQFields().Add(&r);
}

void Criteria(TOrvoQuery& q, const QString& field, uint8_t command, const QString& v1,
              const QString& v2 = {}, uint8_t with = cwAnd)
{
    // By default there is no second value and the connective is cwAnd; only the between-style
    // operators read v2 in the expected lines below.
    const auto r = MakeCriteriaRec(field, command, v1, v2, with);
    q.OQCriterias().Add(&r);
}

void Group(TOrvoQuery& q, const QString& column)
{
    const auto r = MakeGroupRec(column);
    q.OQGroups().Add(&r);
}

void Sort(TOrvoQuery& q, uint8_t direction, const QString& column)
{
    const auto r = MakeSortRec(direction, column);
    q.OQSorts().Add(&r);
}

// Worked example 2: customers starting with A and their number of orders.
void CompaniesWithOrderCounts(TOrvoQuery& q, const QString& database)
{
    // The database argument alone decides the dialect: DBDEMOS gives quoted ':DBDEMOS:NAME'
    // tables, while ACCESS switches to brackets and sets DatabaseName, as the two cases built from
    // this show.
    Tables(q, database, {"CUSTOMER", "ORDERS"});
    Link(q, jkLeftOuter, "CUSTOMER.CustNo", "ORDERS.CustNo");
    Field(q, "CUSTOMER.'Company'", "Company");
    Field(q, "COUNT (ORDERS.'OrderNo')", "COUNTOrderNo");
    Criteria(q, "Company", cmLike, "'A%'");
    Group(q, "Company");
    Sort(q, sdDescending, "COUNTOrderNo");
}

// The SELECT of one field X.'F' over tables A and B and the FROM lines.
QStringList Head()
{
    // The field line has no trailing comma because it is the only field, and each table line but
    // the last ends with a comma; cases append their WHERE lines to this.
    return {"SELECT DISTINCT", "\tA.'F' AS F", "FROM", "\t':DBDEMOS:A' A,", "\t':DBDEMOS:B' B"};
}

void HeadDefinition(TOrvoQuery& q)
{
    // Adding the field before the tables does not change the output; the SELECT list is always
    // written ahead of FROM.
    Field(q, "A.'F'", "F");
    Tables(q, "DBDEMOS", {"A", "B"});
}

// DatabaseName is the name UpdateSQL is expected to set on the query; it stays empty except where
// bracket mode is chosen.
struct TCase {
    const char* Name;
    std::function<void(TOrvoQuery&)> Build;
    QStringList Lines;
    QString DatabaseName = {};
};

// gtest calls this to print a failing parameter, so a failure shows the case name instead of the
// raw bytes of the struct.
void PrintTo(const TCase& c, std::ostream* os)
{
    *os << c.Name;
}

class SQLGenerationTest : public testing::TestWithParam<TCase> {};

TEST_P(SQLGenerationTest, WritesTheExpectedLines)
{
    // The session must outlive the query, since the query only holds its address through
    // SetDBSession.
    TTestSession session;
    TOrvoQuery query;
    // Attached before Build, because builders such as the apostrophe cases call
    // DBSession()->AddAlias.
    query.SetDBSession(&session);
    GetParam().Build(query);
    // UpdateSQL writes into the query's own SQL list; WriteSQL, used in the error tests, writes
    // into a list the caller passes.
    query.UpdateSQL();
    EXPECT_EQ(query.SQL().Lines(), GetParam().Lines);
    // A dialect other than bracket mode must leave DatabaseName untouched, here at its empty
    // default.
    EXPECT_EQ(query.DatabaseName(), GetParam().DatabaseName);
}

// Each row is a name that is also the gtest case name, a builder, the expected lines of SQL() and
// optionally the expected DatabaseName.
const TCase kCases[] = {
    {"Demonstration", BuildDemonstration, DemonstrationSQL()},
    {"OuterJoinGroupAndSort",
     [](TOrvoQuery& q) { CompaniesWithOrderCounts(q, "DBDEMOS"); },
     {"SELECT DISTINCT", "\tCUSTOMER.'Company' AS Company,",
      "\tCOUNT (ORDERS.'OrderNo') AS COUNTOrderNo", "FROM",
      "\t':DBDEMOS:CUSTOMER' CUSTOMER LEFT OUTER JOIN ':DBDEMOS:ORDERS' ORDERS",
      "\tON (CUSTOMER.'CustNo' = ORDERS.'CustNo')", "WHERE", "\t(Company LIKE 'A%')", "GROUP BY",
      "\tCompany", "ORDER BY", "\tCOUNTOrderNo DESC"}},
    {"BracketModeForAnAccessAlias",
     [](TOrvoQuery& q) { CompaniesWithOrderCounts(q, "ACCESS"); },
     {"SELECT DISTINCT", "\tCUSTOMER.[Company] AS Company,",
      "\tCOUNT (ORDERS.[OrderNo]) AS COUNTOrderNo", "FROM",
      "\t[CUSTOMER] CUSTOMER LEFT OUTER JOIN [ORDERS] ORDERS",
      "\tON (CUSTOMER.[CustNo] = ORDERS.[CustNo])", "WHERE", "\t(Company LIKE 'A%')", "GROUP BY",
      "\tCUSTOMER.[Company]", "ORDER BY", "\tCOUNT (ORDERS.[OrderNo]) DESC"},
     "ACCESS"},
    {"WithoutDuplicateRemoval",
     [](TOrvoQuery& q) {
         // Switching duplicates off drops DISTINCT, and an empty column name writes the field
         // without an AS.
         q.SetDuplicate(false);
         Field(q, "A.'F'", "");
         Table(q, "DBDEMOS", "A", "A");
     },
     {"SELECT", "\tA.'F'", "FROM", "\t':DBDEMOS:A' A"}},
    {"TablesWithoutFields",
     [](TOrvoQuery& q) { Tables(q, "DBDEMOS", {"A"}); },
     {"SELECT DISTINCT", "FROM", "\t':DBDEMOS:A' A"}},
    {"FieldsWithoutTablesKeepTheLastField",
     [](TOrvoQuery& q) {
         // With no tables, FROM is left out entirely and the statement ends with the field list.
         Field(q, "1", "One");
         Field(q, "2", "Two");
     },
     {"SELECT DISTINCT", "\t1 AS One,", "\t2 AS Two"}},
    {"NothingAtAll", [](TOrvoQuery&) {}, {"SELECT DISTINCT"}},
    {"FirstTableIsTheJoinedSide",
     [](TOrvoQuery& q) {
         // Tables are listed B before A, yet A comes first in FROM: the table on the From side of
         // the outer link starts the join item.
         Field(q, "A.'F'", "F");
         Tables(q, "DBDEMOS", {"B", "A"});
         // A RIGHT outer link is written as given, with no rewriting into a LEFT join.
         Link(q, jkRightOuter, "A.K", "B.K");
     },
     {"SELECT DISTINCT", "\tA.'F' AS F", "FROM",
      "\t':DBDEMOS:A' A RIGHT OUTER JOIN ':DBDEMOS:B' B", "\tON (A.'K' = B.'K')"}},
    {"OuterLinkThenConditionThenCriteria",
     [](TOrvoQuery& q) {
         // C is joined by the outer link inside A's item, B stays a separate comma item, and the
         // equal link becomes a WHERE condition ahead of the criteria.
         HeadDefinition(q);
         Table(q, "DBDEMOS", "C", "C");
         Link(q, jkLeftOuter, "A.K", "C.K");
         Link(q, jkEqual, "A.K", "B.K");
         Criteria(q, "F", cmEqual, "1");
     },
     {"SELECT DISTINCT", "\tA.'F' AS F", "FROM",
      "\t':DBDEMOS:A' A LEFT OUTER JOIN ':DBDEMOS:C' C", "\tON (A.'K' = C.'K'),",
      "\t':DBDEMOS:B' B", "WHERE", "\t(A.'K' = B.'K') AND", "\t(F = 1)"}},
    {"TwoLinkConditions",
     [](TOrvoQuery& q) {
         // Between two link conditions the connective is written as "AND " with a trailing space,
         // unlike the "AND" that joins links to criteria.
         HeadDefinition(q);
         Link(q, jkEqual, "A.K", "B.K");
         Link(q, jkLess, "A.L", "B.L");
     },
     Head() + QStringList{"WHERE", "\t(A.'K' = B.'K') AND ", "\t(A.'L' < B.'L')"}},
    {"CriteriaConnectivesWithoutLinks",
     [](TOrvoQuery& q) {
         HeadDefinition(q);
         // The expected lines show that the connective after each criterion comes from the
         // criterion that follows, so the first one's cwOr is never written and the 7 on the last
         // one comes out as OR.
         Criteria(q, "F", cmGreater, "1", {}, cwOr);
         Criteria(q, "F", cmLess, "9", {}, cwAnd);
         Criteria(q, "F", cmEqual, "20", {}, 7);
     },
     Head() + QStringList{"WHERE", "\t(F > 1) AND", "\t(F < 9) OR", "\t(F = 20)"}},
    {"ComparisonOfEveryJoinKind",
     [](TOrvoQuery& q) {
         HeadDefinition(q);
         // Per the expected lines, the kinds 8 and 255 write "=" just like 0, so an out-of-range
         // kind still yields a comparison.
         for (uint8_t kind : {0, 1, 2, 3, 4, 5, 8, 255})
             Link(q, kind, "A.K", "B.K");
     },
     Head() + QStringList{"WHERE", "\t(A.'K' = B.'K') AND ", "\t(A.'K' > B.'K') AND ",
                          "\t(A.'K' < B.'K') AND ", "\t(A.'K' >= B.'K') AND ",
                          "\t(A.'K' <= B.'K') AND ", "\t(A.'K' <> B.'K') AND ",
                          "\t(A.'K' = B.'K') AND ", "\t(A.'K' = B.'K')"}},
    {"EveryCriteriaOperator",
     [](TOrvoQuery& q) {
         HeadDefinition(q);
         // Both ends of this range, 0 and 14, write the same fallback shape that glues the field
         // to v1 and v2; between-style operators use the mixed-case "And" inside the line.
         for (uint8_t command = 0; command <= 14; ++command)
             Criteria(q, "F", command, "v1", "v2");
     },
     Head() + QStringList{"WHERE",
                          "\t(Fv1) And (Fv2) AND",
                          "\t(F = v1) AND",
                          "\t(F <> v1) AND",
                          "\t(F < v1) AND",
                          "\t(F <= v1) AND",
                          "\t(F > v1) AND",
                          "\t(F >= v1) AND",
                          "\t(F > v1) And (F < v2) AND",
                          "\t(F >= v1) And (F <= v2) AND",
                          "\t(F IS NOT NULL) AND",
                          "\t(F IS NULL) AND",
                          "\t(F IN ( v1)) AND",
                          "\t(F LIKE v1) AND",
                          "\t(F NOT LIKE v1) AND",
                          "\t(Fv1) And (Fv2)"}},
    // An OR after link conditions would undo the join: the criteria are one
    // group then. Without OR, or without link conditions, nothing changes.
    {"OrCriteriaAfterLinkConditionsAreOneGroup",
     [](TOrvoQuery& q) {
         // With an equal link present and an OR among the criteria, all criteria are wrapped in
         // one extra pair of parentheses, so the OR cannot escape the join condition.
         HeadDefinition(q);
         Link(q, jkEqual, "A.K", "B.K");
         Criteria(q, "F", cmLess, "100");
         Criteria(q, "F", cmGreater, "5");
         // Empty values are passed for the null test; only the connective matters here.
         Criteria(q, "G", cmIsNull, "", "", cwOr);
     },
     Head() + QStringList{"WHERE", "\t(A.'K' = B.'K') AND", "\t((F < 100) AND", "\t(F > 5) OR",
                          "\t(G IS NULL))"}},
    {"OneOrCriterionAfterLinkConditionsIsGroupedToo",
     [](TOrvoQuery& q) {
         HeadDefinition(q);
         Link(q, jkEqual, "A.K", "B.K");
         // One OR is enough to trigger the grouping, and a between criterion keeps its own inner
         // "And".
         Criteria(q, "F", cmBetween, "1", "9");
         Criteria(q, "G", cmEqual, "2", "", cwOr);
     },
     Head() + QStringList{"WHERE", "\t(A.'K' = B.'K') AND", "\t((F > 1) And (F < 9) OR", "\t(G = 2))"}},
    {"OrCriteriaWithoutLinkConditionsStayAsTheyWere",
     [](TOrvoQuery& q) {
         HeadDefinition(q);
         // The link here is outer, so it goes into ON and WHERE holds only criteria, which need no
         // grouping.
         Link(q, jkLeftOuter, "A.K", "B.K");
         Criteria(q, "F", cmLess, "100");
         Criteria(q, "G", cmIsNull, "", "", cwOr);
     },
     {"SELECT DISTINCT", "\tA.'F' AS F", "FROM", "\t':DBDEMOS:A' A LEFT OUTER JOIN ':DBDEMOS:B' B",
      "\tON (A.'K' = B.'K')", "WHERE", "\t(F < 100) OR", "\t(G IS NULL)"}},
    {"AndCriteriaAfterLinkConditionsStayAsTheyWere",
     [](TOrvoQuery& q) {
         HeadDefinition(q);
         // Only AND connectives: plain AND already keeps the link condition binding, so no
         // grouping is added.
         Link(q, jkEqual, "A.K", "B.K");
         Criteria(q, "F", cmLess, "100");
         Criteria(q, "G", cmIsNull, "", "", cwAnd);
     },
     Head() + QStringList{"WHERE", "\t(A.'K' = B.'K') AND", "\t(F < 100) AND", "\t(G IS NULL)"}},
    {"InList",
     [](TOrvoQuery& q) {
         HeadDefinition(q);
         // The value list is written after "IN (" with one space and no further checking of its
         // contents.
         Criteria(q, "F", cmIn, "1, 2");
     },
     Head() + QStringList{"WHERE", "\t(F IN ( 1, 2))"}},
    {"TwoOuterLinksFromOneTable",
     [](TOrvoQuery& q) {
         Field(q, "A.'F'", "F");
         Tables(q, "DBDEMOS", {"A", "B", "C"});
         // Two outer links from A chain in one FROM item, each with its own ON.
         Link(q, jkLeftOuter, "A.K", "B.K");
         Link(q, jkLeftOuter, "A.K", "C.K");
     },
     {"SELECT DISTINCT", "\tA.'F' AS F", "FROM", "\t':DBDEMOS:A' A LEFT OUTER JOIN ':DBDEMOS:B' B",
      "\tON (A.'K' = B.'K') LEFT OUTER JOIN ':DBDEMOS:C' C", "\tON (A.'K' = C.'K')"}},
    {"ChainedOuterLinks",
     [](TOrvoQuery& q) {
         Field(q, "A.'F'", "F");
         Tables(q, "DBDEMOS", {"A", "B", "C"});
         Link(q, jkLeftOuter, "A.K", "B.K");
         // A link from B, which was itself joined, continues the same chain after B's join.
         Link(q, jkLeftOuter, "B.K", "C.K");
     },
     {"SELECT DISTINCT", "\tA.'F' AS F", "FROM", "\t':DBDEMOS:A' A LEFT OUTER JOIN ':DBDEMOS:B' B",
      "\tON (A.'K' = B.'K') LEFT OUTER JOIN ':DBDEMOS:C' C", "\tON (B.'K' = C.'K')"}},
    {"TwoOuterLinksBetweenTheSameTablesShareTheirOn",
     [](TOrvoQuery& q) {
         Field(q, "A.'F'", "F");
         Tables(q, "DBDEMOS", {"A", "B"});
         Link(q, jkLeftOuter, "A.K", "B.K");
         // Two outer links between the same pair merge into one ON joined by AND rather than
         // joining B twice.
         Link(q, jkLeftOuter, "A.L", "B.L");
     },
     {"SELECT DISTINCT", "\tA.'F' AS F", "FROM", "\t':DBDEMOS:A' A LEFT OUTER JOIN ':DBDEMOS:B' B",
      "\tON (A.'K' = B.'K' AND A.'L' = B.'L')"}},
    {"ATableJoinedFromTwoTablesOfOneChainComesAfterBoth",
     [](TOrvoQuery& q) {
         Field(q, "A.'F'", "F");
         Tables(q, "DBDEMOS", {"A", "B", "C"});
         Link(q, jkLeftOuter, "A.K", "B.K");
         Link(q, jkLeftOuter, "A.K", "C.K");
         // B needs C for its second condition, so C is written first and B after it with both
         // conditions in one ON.
         Link(q, jkLeftOuter, "C.L", "B.L");
     },
     {"SELECT DISTINCT", "\tA.'F' AS F", "FROM", "\t':DBDEMOS:A' A LEFT OUTER JOIN ':DBDEMOS:C' C",
      "\tON (A.'K' = C.'K') LEFT OUTER JOIN ':DBDEMOS:B' B", "\tON (A.'K' = B.'K' AND C.'L' = B.'L')"}},
    {"ATableJoinedFromTwoInnerLinkedTablesFollowsTheirCrossJoin",
     [](TOrvoQuery& q) {
         Field(q, "A.'F'", "F");
         Tables(q, "DBDEMOS", {"A", "B", "C", "D"});
         Link(q, jkLeftOuter, "A.K", "B.K");
         // B is joined from both A and C; since A and C are linked only by an equal link, they are
         // written as a CROSS JOIN ahead of B.
         Link(q, jkLeftOuter, "C.K", "B.K");
         // The equal link still goes into WHERE, and D, linked to nothing, stays a separate comma
         // item.
         Link(q, jkEqual, "A.L", "C.L");
     },
     {"SELECT DISTINCT", "\tA.'F' AS F", "FROM",
      "\t':DBDEMOS:A' A CROSS JOIN ':DBDEMOS:C' C LEFT OUTER JOIN ':DBDEMOS:B' B",
      "\tON (A.'K' = B.'K' AND C.'K' = B.'K'),", "\t':DBDEMOS:D' D", "WHERE", "\t(A.'L' = C.'L')"}},
    {"OuterLinkToAnUnknownAlias",
     [](TOrvoQuery& q) {
         Field(q, "A.'F'", "F");
         Tables(q, "DBDEMOS", {"A"});
         // An unknown alias on the To side is left out without an error; the same alias on the
         // From side is refused in the error test below.
         Link(q, jkLeftOuter, "A.K", "GONE.K");
     },
     {"SELECT DISTINCT", "\tA.'F' AS F", "FROM", "\t':DBDEMOS:A' A"}},
    {"DirectoryTablesInNormalMode",
     [](TOrvoQuery& q) {
         Field(q, "customer.'CustNo'", "CustNo");
         // A directory database is joined straight to the file name inside one quoted name,
         // without the colon form used for aliases.
         Table(q, "C:\\DATA\\", "customer.db", "customer");
         // The apostrophe in the path is doubled inside the quotes: o'brien becomes o''brien.
         Table(q, "/home/ann/o'brien/", "orders.dbf", "orders");
     },
     {"SELECT DISTINCT", "\tcustomer.'CustNo' AS CustNo", "FROM",
      "\t'C:\\DATA\\customer.db' customer,", "\t'/home/ann/o''brien/orders.dbf' orders"}},
    // Any name a database can hold reaches the engine intact: an apostrophe
    // is written twice in quotes, a "]" twice in brackets.
    {"NamesWithApostrophesInNormalMode",
     [](TOrvoQuery& q) {
         // Registering the alias lets the session resolve O'Neil; the alias then appears with its
         // apostrophe doubled in the table names.
         q.DBSession()->AddAlias("O'Neil", "SQLITE");
         Field(q, "B.'it''s'", "its");
         Table(q, "O'Neil", "Bob's", "B");
         Table(q, "O'Neil", "T", "T");
         // The link field it's is split off by Link and written quoted as 'it''s'.
         Link(q, jkEqual, "B.it's", "T.K");
     },
     {"SELECT DISTINCT", "\tB.'it''s' AS its", "FROM", "\t':O''Neil:Bob''s' B,", "\t':O''Neil:T' T", "WHERE",
      "\t(B.'it''s' = T.'K')"}},
    {"NamesWithApostrophesAndBracketsInBracketMode",
     [](TOrvoQuery& q) {
         Field(q, "B.'it''s'", "its");
         Field(q, "B.'a]b'", "ab");
         // In brackets a closing bracket is doubled, so Bob's] becomes [Bob's]]], while its
         // apostrophe stays single.
         Table(q, "ACCESS", "Bob's]", "B");
         Table(q, "ACCESS", "T", "T");
         // Link fields are bracketed the same way: x]y becomes [x]]y].
         Link(q, jkEqual, "B.x]y", "T.K");
     },
     {"SELECT DISTINCT", "\tB.[it's] AS its,", "\tB.[a]]b] AS ab", "FROM", "\t[Bob's]]] B,", "\t[T] T", "WHERE",
      "\t(B.[x]]y] = T.[K])"},
     "ACCESS"},
    {"DirectoryTableInBracketMode",
     [](TOrvoQuery& q) {
         Field(q, "customer.'CustNo'", "CustNo");
         Table(q, "C:\\DATA\\", "customer.db", "customer");
         // A directory table keeps its quoted path even in bracket mode; only tables of the
         // bracket database are bracketed.
         Table(q, "ACCESS", "ORDERS", "ORDERS");
     },
     {"SELECT DISTINCT", "\tcustomer.[CustNo] AS CustNo", "FROM", "\t'C:\\DATA\\customer.db' customer,",
      "\t[ORDERS] ORDERS"},
     "ACCESS"},
    // A table of another database, which no path lets into such a
    // definition, keeps its database: the engine then refuses the mix
    // instead of reading the Access table of that name.
    {"AnotherDatabasesTableInBracketModeKeepsItsDatabase",
     [](TOrvoQuery& q) {
         q.DBSession()->AddAlias("ACCESS2", "MSACCESS");
         Field(q, "a.'Freight'", "Freight");
         Table(q, "DBDEMOS", "ORDERS", "a");
         Table(q, "ACCESS", "Customers", "b");
         // ACCESS2 keeps the ':ACCESS2:Orders' form although it was registered with an Access
         // driver: bracket mode covers only the one database DatabaseName names.
         Table(q, "ACCESS2", "Orders", "c");
     },
     {"SELECT DISTINCT", "\ta.[Freight] AS Freight", "FROM", "\t':DBDEMOS:ORDERS' a,", "\t[Customers] b,",
      "\t':ACCESS2:Orders' c"},
     "ACCESS"},
    {"BracketModeGroupsAndSortsWithoutAField",
     [](TOrvoQuery& q) {
         Table(q, "ACCESS", "T", "T");
         Field(q, "COUNT(*)", "N");
         Field(q, "T.'A' || T.'B' || 'c'", "AB");
         // A group or sort name that matches no field label is written as it stands.
         Group(q, "Missing");
         Group(q, "AB");
         Sort(q, sdAscending, "N");
         // A direction of 9 writes no suffix at all, while sdAscending writes ASC.
         Sort(q, 9, "Missing");
     },
     {"SELECT DISTINCT", "\tCOUNT(*) AS N,", "\tT.[A] || T.[B] || 'c' AS AB", "FROM", "\t[T] T",
      "GROUP BY", "\tMissing,", "\tT.[A] || T.[B] || 'c'", "ORDER BY", "\tCOUNT(*) ASC,",
      "\tMissing"},
     "ACCESS"},
    // Every field of a typed expression is bracketed; its texts stay.
    {"BracketModeBracketsEveryFieldOfAnExpression",
     [](TOrvoQuery& q) {
         Table(q, "ACCESS", "Order Details", "OrderDetails");
         Field(q, "SUM (OrderDetails.'UnitPrice' * OrderDetails.'Quantity')", "Amount");
         // Every quoted field after an alias dot is bracketed, even with a space after the dot,
         // while string literals such as '.''x''' keep their quotes and doubled apostrophes.
         Field(q, "OrderDetails.'Note' || '.''x''' || OrderDetails.'it''s' || OrderDetails. 'Far'", "Text");
         Field(q, "'US'", "Country");
         // Criteria expressions are bracketed too, and the literal 'x.' is left alone although it
         // holds a dot.
         Criteria(q, "OrderDetails.'Ship' || 'x.'", cmEqual, "'a.b'");
         Sort(q, sdDescending, "Amount");
     },
     {"SELECT DISTINCT", "\tSUM (OrderDetails.[UnitPrice] * OrderDetails.[Quantity]) AS Amount,",
      "\tOrderDetails.[Note] || '.''x''' || OrderDetails.[it's] || OrderDetails. [Far] AS Text,",
      "\t'US' AS Country", "FROM", "\t[Order Details] OrderDetails", "WHERE",
      "\t(OrderDetails.[Ship] || 'x.' = 'a.b')", "ORDER BY",
      "\tSUM (OrderDetails.[UnitPrice] * OrderDetails.[Quantity]) DESC"},
     "ACCESS"},
    // Outer joins of a joined table and further ones of a table follow in
    // the chain of the table that starts it, the table's own first.
    // A RIGHT join after other outer joins would drop the rows they keep
    // (refused, see the errors below); first in its item it is written.
    {"OuterJoinsChainAndFanOutAfterARightJoin",
     [](TOrvoQuery& q) {
         HeadDefinition(q);
         Tables(q, "DBDEMOS", {"C", "D"});
         // The RIGHT link starts the item with C; A's two LEFT links then follow in link order
         // inside the same item.
         Link(q, jkRightOuter, "C.L", "A.L");
         Link(q, jkLeftOuter, "A.K", "B.K");
         Link(q, jkLeftOuter, "A.M", "D.M");
     },
     {"SELECT DISTINCT", "\tA.'F' AS F", "FROM", "\t':DBDEMOS:C' C RIGHT OUTER JOIN ':DBDEMOS:A' A",
      "\tON (C.'L' = A.'L') LEFT OUTER JOIN ':DBDEMOS:B' B", "\tON (A.'K' = B.'K') LEFT OUTER JOIN ':DBDEMOS:D' D",
      "\tON (A.'M' = D.'M')"}},
    // Criteria on totals are tested after grouping, by the total itself.
    {"TotalsGoIntoHaving",
     [](TOrvoQuery& q) {
         CompaniesWithOrderCounts(q, "DBDEMOS");
         // This criterion names the label of a COUNT field, so it moves to HAVING with the label
         // replaced by the aggregate expression, while the Company criterion stays in WHERE.
         Criteria(q, "COUNTOrderNo", cmGreaterOrEqual, "2");
     },
     {"SELECT DISTINCT", "\tCUSTOMER.'Company' AS Company,", "\tCOUNT (ORDERS.'OrderNo') AS COUNTOrderNo", "FROM",
      "\t':DBDEMOS:CUSTOMER' CUSTOMER LEFT OUTER JOIN ':DBDEMOS:ORDERS' ORDERS",
      "\tON (CUSTOMER.'CustNo' = ORDERS.'CustNo')", "WHERE", "\t(Company LIKE 'A%')", "GROUP BY", "\tCompany",
      "HAVING", "\t(COUNT (ORDERS.'OrderNo') >= 2)", "ORDER BY", "\tCOUNTOrderNo DESC"}},
    {"TotalsGoIntoHavingInBracketMode",
     [](TOrvoQuery& q) {
         CompaniesWithOrderCounts(q, "ACCESS");
         // In bracket mode the HAVING line uses the bracketed expression, and the between form
         // keeps its inner "And".
         Criteria(q, "COUNTOrderNo", cmBetween, "1", "9");
     },
     {"SELECT DISTINCT", "\tCUSTOMER.[Company] AS Company,", "\tCOUNT (ORDERS.[OrderNo]) AS COUNTOrderNo", "FROM",
      "\t[CUSTOMER] CUSTOMER LEFT OUTER JOIN [ORDERS] ORDERS", "\tON (CUSTOMER.[CustNo] = ORDERS.[CustNo])", "WHERE",
      "\t(Company LIKE 'A%')", "GROUP BY", "\tCUSTOMER.[Company]", "HAVING",
      "\t(COUNT (ORDERS.[OrderNo]) > 1) And (COUNT (ORDERS.[OrderNo]) < 9)", "ORDER BY",
      "\tCOUNT (ORDERS.[OrderNo]) DESC"},
     "ACCESS"},
    // Only totals: they keep their OR in HAVING, and WHERE keeps the link.
    {"TotalsJoinedByOr",
     [](TOrvoQuery& q) {
         HeadDefinition(q);
         Field(q, "MAX (B.'G')", "MAXG");
         Link(q, jkEqual, "A.K", "B.K");
         Criteria(q, "MAXG", cmLess, "3");
         // Both criteria are on the total, so both go to HAVING with their OR, and WHERE keeps
         // only the link condition.
         Criteria(q, "MAXG", cmGreater, "7", "", cwOr);
     },
     {"SELECT DISTINCT", "\tA.'F' AS F,", "\tMAX (B.'G') AS MAXG", "FROM", "\t':DBDEMOS:A' A,", "\t':DBDEMOS:B' B",
      "WHERE", "\t(A.'K' = B.'K')", "HAVING", "\t(MAX (B.'G') < 3) OR", "\t(MAX (B.'G') > 7)"}},
    // A total joined by OR to a plain criterion cannot be split: the text
    // stays as it always was, and the engine names the misuse.
    {"AnOrAcrossTheSplitStaysInWhere",
     [](TOrvoQuery& q) {
         HeadDefinition(q);
         Field(q, "SUM (B.'G')", "SUMG");
         Criteria(q, "F", cmEqual, "1");
         // The plain criterion and the total are joined by OR, so nothing moves: both stay in
         // WHERE under their labels.
         Criteria(q, "SUMG", cmGreater, "7", "", cwOr);
     },
     {"SELECT DISTINCT", "\tA.'F' AS F,", "\tSUM (B.'G') AS SUMG", "FROM", "\t':DBDEMOS:A' A,", "\t':DBDEMOS:B' B",
      "WHERE", "\t(F = 1) OR", "\t(SUMG > 7)"}},
};

// The generator returns each case's Name as its test name, so every Name must be unique and made
// only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SQLGenerationTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace

// Generation into a separate list must fail on an alias the session cannot resolve and leave that
// list empty.
TEST(SQLGenerationErrorsTest, UnknownAliasEndsGenerationWithAnEmptyText)
{
    TTestSession session;
    TOrvoQuery query;
    query.SetDBSession(&session);
    Field(query, "A.'F'", "F");
    Table(query, "ELSEWHERE", "A", "A");
    query.SQL().Add("SELECT 1");
    // Set so the test can prove that the failed generation does not overwrite DatabaseName.
    query.SetDatabaseName("KEPT");
    int changes = 0;
    TStringList lines;
    lines.Add("old");
    // Counts change notifications on the target list to check what it reports while being emptied.
    lines.OnChange = [&](TStringList*) { ++changes; };
    try {
        query.WriteSQL(lines);
        FAIL() << "no error for an unknown alias";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Invalid alias name ELSEWHERE");
    }
    // After the throw the list is empty and its update count is back at zero, so no update stays
    // open; two notifications were seen for a list that began with one line.
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_EQ(lines.UpdateCount(), 0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(query.DatabaseName(), "KEPT");
}

// Outer links that no statement can hold as they stand: writing them
// anyway left out a table or a condition, and gave other rows.
TEST(SQLGenerationErrorsTest, OuterLinksThatCannotBeWrittenAreRefusedNamingTheLink)
{
    // Each refusal adds only links; the query around them is always field A.'F' over tables A, B
    // and C.
    struct TRefusal {
        const char* Name;
        std::function<void(TOrvoQuery&)> Links;
        const char* Message;
    };
    const TRefusal refusals[] = {
        {"TwoTablesJoinedToEachOther",
         [](TOrvoQuery& q) {
             Link(q, jkLeftOuter, "A.K", "B.K");
             Link(q, jkLeftOuter, "B.L", "A.L");
         },
         "The link A.K = B.K cannot be written into a statement. The outer links join B in a circle, so that no "
         "table of the circle comes first; make one of the links an inner link."},
        {"ACircleThroughThreeTables",
         [](TOrvoQuery& q) {
             Link(q, jkEqual, "A.K", "C.K");
             Link(q, jkLeftOuter, "A.K", "B.K");
             Link(q, jkLeftOuter, "B.K", "C.K");
             Link(q, jkLeftOuter, "C.K", "A.K");
         },
         "The link A.K = B.K cannot be written into a statement. The outer links join B in a circle, so that no "
         "table of the circle comes first; make one of the links an inner link."},
        {"JoinedBothWays",
         [](TOrvoQuery& q) {
             Link(q, jkLeftOuter, "A.K", "C.K");
             Link(q, jkRightOuter, "B.K", "C.K");
         },
         "The link B.K = C.K cannot be written into a statement. C would be the joined side of both a LEFT and a "
         "RIGHT outer join; make the links one kind, or one of them an inner link."},
        {"AnInnerLinkToTheOptionalSideOfALeftJoin",
         [](TOrvoQuery& q) {
             Link(q, jkLeftOuter, "A.K", "B.K");
             Link(q, jkEqual, "C.L", "B.L");
         },
         "The link C.L = B.L cannot be written into a statement. The outer link A.K = B.K keeps rows without a "
         "row of B, and this inner link to B would drop them again. Make this link an outer link too, or the other "
         "one an inner link."},
        {"AnInnerLinkToATableBeforeARightJoin",
         [](TOrvoQuery& q) {
             Link(q, jkRightOuter, "A.K", "B.K");
             Link(q, jkEqual, "A.L", "C.L");
         },
         "The link A.L = C.L cannot be written into a statement. The outer link A.K = B.K keeps rows without a "
         "row of A, and this inner link to A would drop them again. Make this link an outer link too, or the other "
         "one an inner link."},
        {"OuterLinksFromTablesNothingElseJoins",
         [](TOrvoQuery& q) {
             Link(q, jkLeftOuter, "A.K", "B.K");
             Link(q, jkLeftOuter, "C.K", "B.K");
         },
         "The link C.K = B.K cannot be written into a statement. B is the joined side of outer links from tables "
         "that nothing else joins, so which of their rows are meant cannot be told; link those tables, or make one "
         "of the outer links an inner link."},
        {"ARightJoinAfterAnotherOuterJoin",
         [](TOrvoQuery& q) {
             Link(q, jkLeftOuter, "A.K", "B.K");
             Link(q, jkRightOuter, "B.L", "C.L");
         },
         "The link B.L = C.L cannot be written into a statement. Its RIGHT outer join would drop rows that the "
         "outer link A.K = B.K keeps; make one of the two an inner link."},
        {"FromATableThatIsGone",
         [](TOrvoQuery& q) { Link(q, jkLeftOuter, "GONE.K", "B.K"); },
         "The link GONE.K = B.K cannot be written into a statement. GONE is not a table of the query."},
        {"ATableToItself",
         [](TOrvoQuery& q) { Link(q, jkLeftOuter, "A.K", "A.L"); },
         "The link A.K = A.L cannot be written into a statement. An outer link cannot join a table to itself; add "
         "the table a second time under another alias and link the two."},
    };
    for (const TRefusal& r : refusals) {
        // Names the refusal in any failure message, since all of them run in one test.
        SCOPED_TRACE(r.Name);
        // A fresh session and query per refusal, so no link of an earlier case leaks into the
        // next.
        TTestSession session;
        TOrvoQuery query;
        query.SetDBSession(&session);
        Field(query, "A.'F'", "F");
        Tables(query, "DBDEMOS", {"A", "B", "C"});
        r.Links(query);
        try {
            query.UpdateSQL();
            // Reaching this line means no error was raised; the generated text is printed to show
            // what was written instead.
            FAIL() << query.SQL().Text().toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), r.Message);
        }
    }
}

TEST(SQLGenerationErrorsTest, DirectoriesAndEmptyDatabasesAreNotAskedForADriver)
{
    TTestSession session;
    TOrvoQuery query;
    query.SetDBSession(&session);
    Table(query, "C:\\DATA\\", "a.db", "a");
    Table(query, "/data/", "b.dbf", "b");
    Table(query, "", "/data/c.db", "c");
    Table(query, "DBDEMOS", "D", "D");
    Table(query, "ACCESS", "E", "E");
    Table(query, "NEVERASKED", "F", "F");
    // The expected Asked list holds only DBDEMOS and ACCESS, so the two directories, the empty
    // database and NEVERASKED are never looked up in this run.
    query.UpdateSQL();
    EXPECT_EQ(session.Asked, (QStringList{"DBDEMOS", "ACCESS"}));
    // With no fields the lines are SELECT DISTINCT, FROM, then a, b and c, so index 4 is the table
    // c whose database is empty.
    EXPECT_EQ(query.SQL().Strings(4), "\t c,") << "an empty database writes the alias alone";
}

TEST(SQLGenerationErrorsTest, TargetHearsOfTheEmptyingAndOfTheNewText)
{
    TTestSession session;
    TOrvoQuery query;
    query.SetDBSession(&session);
    // The same definition is written twice into different targets to compare their notification
    // counts.
    BuildDemonstration(query);
    const struct {
        QStringList Before;
        int Changes;
    } cases[] = {{{}, 1}, {{"a", "b"}, 2}};
    for (const auto& c : cases) {
        TStringList lines(c.Before);
        int changes = 0;
        lines.OnChange = [&](TStringList*) { ++changes; };
        query.WriteSQL(lines);
        EXPECT_EQ(changes, c.Changes);
        EXPECT_EQ(lines.Lines(), DemonstrationSQL());
    }
}

TEST(SQLGenerationErrorsTest, BracketModeOnAnOpenQueryCannotChangeItsDatabase)
{
    TTestSession session;
    TOrvoQuery query;
    query.SetDBSession(&session);
    CompaniesWithOrderCounts(query, "ACCESS");
    query.SQL().Add("SELECT 1");
    // The query is opened on its stand-alone text so that generation must change the database of
    // an open dataset.
    query.Open();
    TStringList preview;
    try {
        query.WriteSQL(preview);
        FAIL() << "the database of an open query changed";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Cannot perform this operation on an open dataset");
    }
    // The preview already holds all 12 lines when the error comes, because the text is written
    // before the database name is set.
    EXPECT_EQ(preview.Count(), 12) << "the text is complete before the name is set";
    query.UpdateSQL();
    // UpdateSQL on the query's own text succeeds and sets ACCESS, as the message says it closes
    // the query first.
    EXPECT_EQ(query.DatabaseName(), "ACCESS") << "changing its own text closes the query first";
}

// The statement that runs names each criterion's column by its expression,
// so that no engine has to resolve a label in WHERE and no value typed by
// the user is read again; the text the component shows keeps the labels.
TEST(SQLGenerationLabelsTest, TheRunnableTextNamesEachCriterionsColumnByItsExpression)
{
    const struct {
        const char* name;
        QString database;
        QStringList shown;    // the criteria lines of WriteSQL
        QStringList runnable; // and of RunnableSQL
    } cases[] = {
        // A field of a table that is no output column (C.'Country') is
        // named as such in both texts, in the statement's dialect.
        {"engine dialect",
         "DBDEMOS",
         {"\t(Text <> CAST('10' AS Text)) AND", "\t(Total > 100) AND", "\t(Gone = 1) AND", "\t(C.'Country' = 'US')"},
         {"\t((C.'Company') <> CAST('10' AS Text)) AND", "\t((O.'ItemsTotal') > 100) AND", "\t(Gone = 1) AND",
          "\t(C.'Country' = 'US')"}},
        {"bracket mode",
         "ACCESS",
         {"\t(Text <> CAST('10' AS Text)) AND", "\t(Total > 100) AND", "\t(Gone = 1) AND", "\t(C.[Country] = 'US')"},
         {"\t((C.[Company]) <> CAST('10' AS Text)) AND", "\t((O.[ItemsTotal]) > 100) AND", "\t(Gone = 1) AND",
          "\t(C.[Country] = 'US')"}},
    };
    // Both dialects build the same definition; only the table database differs.
    for (const auto& c : cases) {
        TTestSession session;
        TOrvoQuery query;
        query.SetDBSession(&session);
        Table(query, c.database, "CUSTOMER", "C");
        Table(query, c.database, "ORDERS", "O");
        Field(query, "C.'Company'", "Text");
        Field(query, "O.'ItemsTotal'", "Total");
        // Typed values are never read again, whatever names they hold.
        Criteria(query, "Text", cmNotEqual, "CAST('10' AS Text)");
        Criteria(query, "Total", cmGreater, "100");
        // A name that is no label stays as it is.
        Criteria(query, "Gone", cmEqual, "1");
        Criteria(query, "C.'Country'", cmEqual, "'US'");
        query.UpdateSQL();
        const QStringList shown = query.SQL().Lines();
        // RunnableSQL returns one string with CRLF line ends; splitting and skipping empty parts
        // makes it comparable with the lines of SQL().
        const QStringList runnable = query.RunnableSQL().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Four lines after WHERE are exactly the four criteria lines of this definition.
        EXPECT_EQ(shown.mid(shown.indexOf("WHERE") + 1, 4), c.shown) << c.name;
        EXPECT_EQ(runnable.mid(runnable.indexOf("WHERE") + 1, 4), c.runnable) << c.name;
        // Apart from the criteria, the two texts are the same.
        EXPECT_EQ(shown.size(), runnable.size()) << c.name;
        // Reading SQL() again must give the same lines, so producing the runnable text leaves the
        // shown text unchanged.
        EXPECT_EQ(query.SQL().Lines(), shown) << c.name;
    }
}
