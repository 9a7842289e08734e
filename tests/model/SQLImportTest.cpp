/*
 * Tests that ImportSQL turns SQL text into a query definition, refuses what a definition cannot
 * hold, and reads back the SQL a definition writes. Every test gives ImportSQL a resolver built
 * from the same callbacks: Find names the databases holding a table, Fields reads its fields
 * through CatalogFields, Driver comes from AccessDriver, and Choose picks one database when
 * several match. Imports are checked through Compact, which renders a definition as six text
 * lines. Refusals must carry a reason, a 1-based line and column, and leave the definition exactly
 * as it was. The round trip writes random definitions from a seeded generator as SQL, imports
 * them, writes them again and compares the two texts.
 */
#include "DemoDefinition.h"
#include "OQEditing.h"
#include "OQJoinPlan.h"
#include "OQSQLImport.h"
#include "OrvoQuery.h"
#include "StringList.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <random>

using namespace orvoquery;

namespace {

// The definition in a few lines: tables (alias=database:table), links,
// output fields, criteria as the Where page shows them, groups, sorts.
QStringList Compact(const TOrvoQuery& q)
{
    // One list per returned line, so the result always has six entries in this order: tables,
    // links, fields, criteria, groups, sorts. An empty section gives an empty string, which is why
    // every expected value in the cases has six strings.
    QStringList tables, links, fields, criteria, groups, sorts;
    for (int i = 0; i < q.OQTables().Count(); ++i) {
        const auto t = q.OQTables().Read<TOQTableRec>(i);
        tables.append(t.Alias.Text() + u'=' + t.Database.Text() + u':' + t.TableName.Text());
    }
    for (int i = 0; i < q.OQTableLinks().Count(); ++i) {
        const auto l = q.OQTableLinks().Read<TOQLinkRec>(i);
        // The join kind is appended only for kinds at or above jkLeftOuter, so inner links print
        // bare. The expected strings show LEFT joins as /6 and RIGHT joins as /7.
        links.append(LinkText(l) + (l.JoinKind >= jkLeftOuter ? QStringLiteral(" /%1").arg(l.JoinKind) : QString()));
    }
    for (int i = 0; i < q.OQFields().Count(); ++i) {
        const auto f = q.OQFields().Read<TOQFieldRec>(i);
        // The column name follows after a blank only when it is set, so a star field prints as "*"
        // alone.
        fields.append(f.SelectExpr.Text() + (f.ColumnName.IsEmpty() ? QString() : u' ' + f.ColumnName.Text()));
    }
    for (int i = 0; i < q.OQCriterias().Count(); ++i)
        criteria.append(CriteriaText(i, q.OQCriterias().Read<TOQCriteriaRec>(i)));
    for (int i = 0; i < q.OQGroups().Count(); ++i)
        groups.append(q.OQGroups().Read<TOQGroupRec>(i).ColumnName.Text());
    for (int i = 0; i < q.OQSorts().Count(); ++i)
        sorts.append(SortLineText(q.OQSorts().Read<TOQSortRec>(i)));
    // DISTINCT prefixes the tables line whenever Duplicate() is true, so a lost DISTINCT shows up
    // in the first line.
    return {(q.Duplicate() ? QStringLiteral("DISTINCT ") : QString()) + tables.join(QStringLiteral(", ")),
            links.join(QStringLiteral("; ")),
            fields.join(QStringLiteral("; ")),
            criteria.join(QStringLiteral("; ")),
            groups.join(QStringLiteral(", ")),
            sorts.join(QStringLiteral(", "))};
}

// The fields of the tables the tests name, whatever their database; a
// table not listed cannot be read.
std::optional<QStringList> CatalogFields(const TOQTableMatch& table)
{
    // Keys are upper case and the lookup upper-cases the table name, so "Parts" of WAREHOUSE and
    // the file "levels.dbf" both find their entries. The database in the match is ignored.
    static const QHash<QString, QStringList> catalog{
        {"CUSTOMER", {"CustNo", "Company", "Country", "City"}},
        {"ORDERS", {"OrderNo", "CustNo", "ItemsTotal", "SaleDate", "CustomerID", "OrderID"}},
        {"ITEMS", {"OrderNo", "PartNo", "Qty"}},
        {"EMPLOYEE", {"EmpNo", "LastName", "Salary"}},
        {"PARTS", {"PartNo", "Description"}},
        {"LEVELS.DBF", {"PartNo", "Level"}},
        {"CUSTOMERS", {"CustomerID", "Company"}},
        {"ORDER DETAILS", {"OrderID", "ProductID", "UnitPrice", "Quantity"}},
    };
    // A name not in the catalog gives nullopt, meaning its fields cannot be read. The NOFIELDS
    // refusal case depends on this.
    const auto found = catalog.find(table.TableName.toUpper());
    return found == catalog.end() ? std::nullopt : std::optional<QStringList>(*found);
}

// ACCESS is an Access database.
QString AccessDriver(const QString& database)
{
    // The comparison is exact and case-sensitive, so only the alias spelled ACCESS gets the
    // MSACCESS driver.
    return database == "ACCESS" ? "MSACCESS" : "STANDARD";
}

// Tables found by name: CUSTOMER, ORDERS and ITEMS in DBDEMOS, PARTS in
// two aliases, Customers, Orders and Order Details (so written) in ACCESS,
// and NOFIELDS, whose fields cannot be read.
TOQTableResolver TestResolver(QStringList* asked = nullptr)
{
    TOQTableResolver resolver;
    // The case-sensitive Access check comes first: "Orders" goes to ACCESS as written, while
    // "ORDERS" or "orders" goes to DBDEMOS upper-cased. Any other name gives an empty list, which
    // is how NOSUCH gets refused.
    resolver.Find = [](const QString& name) {
        const QString upper = name.toUpper();
        if (name == "Orders" || name == "Customers" || name == "Order Details")
            return QList<TOQTableMatch>{{"ACCESS", name}};
        if (upper == "CUSTOMER" || upper == "ORDERS" || upper == "ITEMS" || upper == "NOFIELDS")
            return QList<TOQTableMatch>{{"DBDEMOS", upper}};
        if (upper == "PARTS")
            return QList<TOQTableMatch>{{"DBDEMOS", "PARTS"}, {"WAREHOUSE", "Parts"}};
        return QList<TOQTableMatch>();
    };
    resolver.Fields = CatalogFields;
    resolver.Driver = AccessDriver;
    // The prompt is recorded only when a list was passed in, and the last database offered is
    // picked. With two PARTS matches, the last is WAREHOUSE, as the expected lines show.
    resolver.Choose = [asked](const QString& name, const QStringList& databases) {
        if (asked)
            asked->append(name + u':' + databases.join(u','));
        return databases.back();
    };
    return resolver;
}

// One parameterized case. Name gives the test its name and its printed form. Expected holds the
// six Compact lines; an empty list would let an import error pass, as the test body shows.
struct TImportCase {
    const char* Name;
    QString Sql;
    QStringList Expected;
};

// gtest finds this overload by argument-dependent lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const TImportCase& c, std::ostream* os)
{
    *os << c.Name;
}

// Each expected list traces the importer's rewriting. For example, "order by Orders desc, 1"
// becomes "D - Orders, A - Company" because position 1 is the first output column. "between 10 and
// 20" becomes ">= 10 AND <= 20". Access dates such as #1/2/1996 2:05 PM# become '1996-01-02
// 14:05:00'.
const TImportCase kImportCases[] = {
    {"EngineDialectAsTheDefinitionWritesIt",
     "SELECT DISTINCT\n\tC.'CustNo' AS CustNo,\n\tO.'ItemsTotal' AS Total\nFROM\n\t':DBDEMOS:CUSTOMER' C,\n"
     "\t':DBDEMOS:ORDERS' O\nWHERE\n\t(C.'CustNo' = O.'CustNo') AND\n\t(Total > 100)\nORDER BY\n\tCustNo ASC",
     {"DISTINCT C=DBDEMOS:CUSTOMER, O=DBDEMOS:ORDERS", "C.CustNo = O.CustNo", "C.'CustNo' CustNo; O.'ItemsTotal' Total",
      "Total > 100", "", "A - CustNo"}},
    {"StandardFormsWithJoins",
     "select c.Company, count(o.OrderNo) as Orders from customer c inner join orders o on o.CustNo = c.CustNo "
     "where c.Country = 'US' and o.ItemsTotal between 10 and 20 group by c.Company having count(o.OrderNo) >= 2 "
     "order by Orders desc, 1",
     {"c=DBDEMOS:CUSTOMER, o=DBDEMOS:ORDERS", "c.CustNo = o.CustNo", "c.'Company' Company; count(o.'OrderNo') Orders",
      "c.'Country' = 'US'; AND o.'ItemsTotal' >= 10 AND <= 20; AND Orders >= 2", "Company", "D - Orders, A - Company"}},
    {"QuotedAndBracketedNames",
     "SELECT \"c\".\"Company\" AS \"Company\", o.[ItemsTotal] FROM \"CUSTOMER\" AS \"c\" LEFT OUTER JOIN [ORDERS] o "
     "ON (c.CustNo = o.CustNo) WHERE c.\"Company\" LIKE 'A%' OR o.ItemsTotal IS NULL",
     {"c=DBDEMOS:CUSTOMER, o=DBDEMOS:ORDERS", "c.CustNo = o.CustNo /6",
      "c.'Company' Company; o.'ItemsTotal' ItemsTotal",
      "c.'Company' LIKE 'A%'; OR o.'ItemsTotal' IS NULL", "", ""}},
    {"OuterJoinsThatChainAndFanOut",
     "SELECT * FROM CUSTOMER C LEFT JOIN ORDERS O ON C.CustNo = O.CustNo RIGHT JOIN ITEMS I ON I.OrderNo = O.OrderNo "
     "LEFT JOIN ORDERS O2 ON C.CustNo = O2.CustNo",
     {"C=DBDEMOS:CUSTOMER, O=DBDEMOS:ORDERS, I=DBDEMOS:ITEMS, O2=DBDEMOS:ORDERS",
      "C.CustNo = O.CustNo /6; O.OrderNo = I.OrderNo /7; C.CustNo = O2.CustNo /6", "*", "", "", ""}},
    {"AnOuterJoinOnSeveralEqualitiesIsALinkEach",
     "SELECT * FROM CUSTOMER C CROSS JOIN ITEMS I LEFT JOIN ORDERS O ON (C.CustNo = O.CustNo AND O.OrderNo = "
     "I.OrderNo) AND C.Addr1 = O.ShipToAddr1",
     {"C=DBDEMOS:CUSTOMER, I=DBDEMOS:ITEMS, O=DBDEMOS:ORDERS",
      "C.CustNo = O.CustNo /6; I.OrderNo = O.OrderNo /6; C.Addr1 = O.ShipToAddr1 /6", "*", "", "", ""}},
    {"RightJoinWrittenTheOtherWayRound",
     "SELECT * FROM ORDERS RIGHT JOIN CUSTOMER ON CUSTOMER.CustNo = ORDERS.CustNo",
     {"ORDERS=DBDEMOS:ORDERS, CUSTOMER=DBDEMOS:CUSTOMER", "ORDERS.CustNo = CUSTOMER.CustNo /7", "*", "", "", ""}},
    {"AJoinsLinkIsDrawnFromTheTableBeforeIt",
     "SELECT * FROM CUSTOMER C JOIN ORDERS O ON O.CustNo > C.CustNo AND O.OrderNo <= C.CustNo WHERE O.A < C.B",
     {"C=DBDEMOS:CUSTOMER, O=DBDEMOS:ORDERS", "C.CustNo < O.CustNo; C.CustNo >= O.OrderNo; O.A < C.B", "*", "", "",
      ""}},
    {"AnOrGroupAfterTheLinks",
     "SELECT C.Company AS Company FROM CUSTOMER C, ORDERS O WHERE C.CustNo = O.CustNo AND (C.Country = 'US' OR "
     "C.Country IN ('UK', 'IE') AND O.ItemsTotal <> 5)",
     {"C=DBDEMOS:CUSTOMER, O=DBDEMOS:ORDERS", "C.CustNo = O.CustNo", "C.'Company' Company",
      "C.'Country' = 'US'; OR C.'Country' IN ( 'UK', 'IE' ); AND O.'ItemsTotal' <> 5", "", ""}},
    {"FilesAndTablesOfSeveralAliasesChosen",
     "SELECT P.PartNo AS PartNo FROM PARTS P, '/data/stock/levels.dbf' L WHERE P.PartNo = L.PartNo -- comment\n;",
     {"P=WAREHOUSE:Parts, L=/data/stock/:levels.dbf", "P.PartNo = L.PartNo", "P.'PartNo' PartNo", "", "", ""}},
    {"BracketDialectOfAnAccessDatabase",
     "SELECT DISTINCT\n\tCUSTOMER.[Company] AS Company,\n\tCOUNT (O.[OrderNo]) AS N\nFROM\n"
     "\t[Customers] CUSTOMER LEFT OUTER JOIN [Orders] O\n\tON (CUSTOMER.[CustomerID] = O.[CustomerID])\nGROUP BY\n"
     "\tCUSTOMER.[Company]\nHAVING\n\t(COUNT (O.[OrderNo]) > 1) And (COUNT (O.[OrderNo]) < 9)",
     {"DISTINCT CUSTOMER=ACCESS:Customers, O=ACCESS:Orders", "CUSTOMER.CustomerID = O.CustomerID /6",
      "CUSTOMER.'Company' Company; COUNT (O.'OrderNo') N", "N > 1 AND < 9", "Company", ""}},
    // Names read as SQL reads them: in WHERE and GROUP BY a name alone is
    // the field of the one table that has it, in ORDER BY and HAVING the
    // output column first.
    {"ANameInWhereIsTheTablesFieldBeforeALabel",
     "SELECT c.Company AS Country FROM CUSTOMER c WHERE Country = 'US' OR City = 'Kapaa'",
     {"c=DBDEMOS:CUSTOMER", "", "c.'Company' Country", "c.'Country' = 'US'; OR c.'City' = 'Kapaa'", "", ""}},
    {"ANameThatIsItsColumnsOwnFieldStaysTheColumn",
     "SELECT c.Country AS Country, COUNT(c.CustNo) AS N FROM CUSTOMER c WHERE Country <> 'US' GROUP BY Country",
     {"c=DBDEMOS:CUSTOMER", "", "c.'Country' Country; COUNT(c.'CustNo') N", "Country <> 'US'", "Country", ""}},
    {"GroupByANameIsTheFieldsOutputColumn",
     "SELECT c.Country AS Land, c.Company AS Country, COUNT(c.CustNo) AS N FROM CUSTOMER c GROUP BY Country, "
     "c.Company",
     {"c=DBDEMOS:CUSTOMER", "", "c.'Country' Land; c.'Company' Country; COUNT(c.'CustNo') N", "", "Land, Country",
      ""}},
    {"OrderByANameOfNoColumnIsTheFieldsColumn",
     "SELECT c.Company AS Country, c.City AS Town FROM CUSTOMER c ORDER BY Country DESC, City",
     {"c=DBDEMOS:CUSTOMER", "", "c.'Company' Country; c.'City' Town", "", "", "D - Country, A - Town"}},
    {"AFieldOfSeveralTablesIsTheColumnOfThatName",
     "SELECT c.CustNo AS CustNo, o.OrderNo AS OrderNo FROM CUSTOMER c, ORDERS o WHERE c.CustNo = o.CustNo AND "
     "CustNo = 1 ORDER BY CustNo",
     {"c=DBDEMOS:CUSTOMER, o=DBDEMOS:ORDERS", "c.CustNo = o.CustNo", "c.'CustNo' CustNo; o.'OrderNo' OrderNo",
      "CustNo = 1", "", "A - CustNo"}},
    // An output column's expression written differently in GROUP BY,
    // HAVING and ORDER BY.
    {"AnExpressionIsKnownHoweverWritten",
     "SELECT UPPER(c.Country) AS U, COUNT(*) AS N FROM CUSTOMER c GROUP BY upper( /* the land */ \"c\".[Country] )\n"
     "HAVING count( * ) > 1 ORDER BY Upper(Country), ((COUNT(*))) DESC",
     {"c=DBDEMOS:CUSTOMER", "", "UPPER(c.'Country') U; COUNT(*) N", "N > 1", "U", "A - U, D - N"}},
    // As Access's SQL view writes statements.
    {"JoinsInParenthesesAsAccessWritesThem",
     "SELECT C.Company FROM (CUSTOMER C INNER JOIN ORDERS O ON C.CustNo = O.CustNo) INNER JOIN ITEMS I ON "
     "O.OrderNo = I.OrderNo",
     {"C=DBDEMOS:CUSTOMER, O=DBDEMOS:ORDERS, I=DBDEMOS:ITEMS", "C.CustNo = O.CustNo; O.OrderNo = I.OrderNo",
      "C.'Company' Company", "", "", ""}},
    {"OuterJoinsNestedInParentheses",
     "SELECT * FROM ((CUSTOMER C LEFT JOIN ORDERS O ON C.CustNo = O.CustNo) LEFT OUTER JOIN ITEMS I ON "
     "(O.OrderNo = I.OrderNo)) RIGHT JOIN ORDERS O2 ON O2.CustNo = C.CustNo",
     {"C=DBDEMOS:CUSTOMER, O=DBDEMOS:ORDERS, I=DBDEMOS:ITEMS, O2=DBDEMOS:ORDERS",
      "C.CustNo = O.CustNo /6; O.OrderNo = I.OrderNo /6; C.CustNo = O2.CustNo /7", "*", "", "", ""}},
    {"InnerJoinsOfJoinsInParentheses",
     "SELECT * FROM CUSTOMER C INNER JOIN (ORDERS O INNER JOIN (ITEMS I) ON O.OrderNo = I.OrderNo) ON "
     "O.CustNo = C.CustNo",
     {"C=DBDEMOS:CUSTOMER, O=DBDEMOS:ORDERS, I=DBDEMOS:ITEMS", "O.OrderNo = I.OrderNo; C.CustNo = O.CustNo", "*", "",
      "", ""}},
    {"ParenthesesAroundEveryConditionAndTotal",
     "SELECT C.Company, Sum(O.ItemsTotal) AS SumOfItemsTotal FROM CUSTOMER C INNER JOIN ORDERS O ON C.CustNo = "
     "O.CustNo\nWHERE (((C.Country)='US') AND ((O.ItemsTotal)>5) AND ((O.SaleDate) Is Not Null))\nGROUP BY "
     "C.Company\nHAVING (((Sum(O.ItemsTotal))>50000))",
     {"C=DBDEMOS:CUSTOMER, O=DBDEMOS:ORDERS", "C.CustNo = O.CustNo",
      "C.'Company' Company; Sum(O.'ItemsTotal') SumOfItemsTotal",
      "C.'Country' = 'US'; AND O.'ItemsTotal' > 5; AND O.'SaleDate' IS NOT NULL; AND SumOfItemsTotal > 50000",
      "Company", ""}},
    {"DistinctRowOfOneTableIsEveryRow", "SELECT DISTINCTROW Customers.Company FROM Customers",
     {"Customers=ACCESS:Customers", "", "Customers.'Company' Company", "", "", ""}},
    {"AccessTextsAndPatterns",
     "SELECT Customers.Company FROM Customers WHERE Customers.Company Like \"A*\" AND Customers.CustomerID IN "
     "(\"ALFKI\", 'BO?AP') OR Customers.Company = \"O'Brien\" AND Customers.Company LIKE '10?%' AND "
     "Customers.Company = \"Company\"",
     {"Customers=ACCESS:Customers", "", "Customers.'Company' Company",
      "Customers.'Company' LIKE 'A%'; AND Customers.'CustomerID' IN ( 'ALFKI', 'BO?AP' ); OR Customers.'Company' = "
      "'O''Brien'; AND Customers.'Company' LIKE '10?%'; AND Customers.'Company' = \"Company\"",
      "", ""}},
    {"ANameWithBlanksReferredToWithoutAlias",
     "SELECT Orders.OrderID, [Order Details].UnitPrice, [Order Details].* FROM Orders INNER JOIN [Order Details] "
     "ON Orders.OrderID = [Order Details].OrderID WHERE [Order Details].Quantity > [Order Details].UnitPrice * 2",
     {"Orders=ACCESS:Orders, OrderDetails=ACCESS:Order Details", "Orders.OrderID = OrderDetails.OrderID",
      "Orders.'OrderID' OrderID; OrderDetails.'UnitPrice' UnitPrice; OrderDetails.*",
      "OrderDetails.'Quantity' > OrderDetails.UnitPrice * 2", "", ""}},
    {"AccessDatesAsTheBuilderWritesDates",
     "SELECT O.OrderNo FROM ORDERS O WHERE O.SaleDate >= #1/1/1995# AND O.SaleDate < #12/31/1995 14:30:00# OR "
     "O.SaleDate BETWEEN #1995-3-4# AND #1/2/1996 2:05 PM#",
     {"O=DBDEMOS:ORDERS", "", "O.'OrderNo' OrderNo",
      "O.'SaleDate' >= '1995-01-01'; AND O.'SaleDate' < '1995-12-31 14:30:00'; "
      "OR O.'SaleDate' >= '1995-03-04' AND <= '1996-01-02 14:05:00'",
      "", ""}},
};

// Fixture with no state of its own; every run reads its case through GetParam.
class SQLImportTest : public testing::TestWithParam<TImportCase> {};

} // namespace

TEST_P(SQLImportTest, StatementsBecomeTheDefinitionTheyDescribe)
{
    const TImportCase& c = GetParam();
    TOrvoQuery query;
    // An ESQLImportError fails the test unless the case expects no lines. The return skips the
    // comparison, since a refused import leaves nothing to compare.
    try {
        ImportSQL(c.Sql, query, TestResolver());
    } catch (const ESQLImportError& e) {
        if (!c.Expected.isEmpty())
            FAIL() << e.Message().toStdString();
        return;
    }
    // The whole six-line rendering must match, so an extra link or a dropped sort fails even when
    // the rest is right.
    EXPECT_EQ(Compact(query), c.Expected);
}

// The case Name becomes the test name, so each Name must be unique and made only of identifier
// characters.
INSTANTIATE_TEST_SUITE_P(Statements, SQLImportTest, testing::ValuesIn(kImportCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Each refusal must come with its reason, line and column, and the definition present before the
// call must be unchanged afterwards.
TEST(SQLImportRefusalTest, WhatADefinitionCannotHoldIsRefusedWithItsPlaceAndNothingIsImported)
{
    const struct {
        QString Sql;
        int Line;
        int Column;
        const char* Reason;
    } cases[] = {
        {"SELECT A FROM CUSTOMER UNION SELECT B FROM ORDERS", 1, 24, "UNION cannot be kept"},
        {"WITH t AS (SELECT 1) SELECT * FROM t", 1, 1, "WITH clause"},
        {"SELECT * FROM (SELECT 1) X", 1, 15, "subquery in FROM"},
        {"SELECT C.CustNo,\n  ROW_NUMBER() OVER (ORDER BY C.CustNo) FROM CUSTOMER C", 2, 16, "window function"},
        {"SELECT * FROM CUSTOMER LIMIT 5", 1, 24, "LIMIT cannot be kept"},
        {"SELECT * FROM CUSTOMER C LEFT JOIN ORDERS O ON C.CustNo = O.CustNo AND O.ItemsTotal > 5", 1, 72,
         "one equality"},
        {"SELECT * FROM CUSTOMER C, ITEMS I LEFT JOIN ORDERS O ON C.CustNo = O.CustNo", 1, 57,
         "a table joined before it"},
        {"SELECT * FROM CUSTOMER C FULL JOIN ORDERS O ON C.CustNo = O.CustNo", 1, 26, "FULL join"},
        {"SELECT C.Company FROM CUSTOMER C WHERE C.A = 1 AND (C.B = 2 OR C.C = 3)", 1, 52, "read AND before OR"},
        {"SELECT C.Company FROM CUSTOMER C WHERE NOT C.A = 1", 1, 40, "NOT has no operator"},
        {"SELECT C.Company FROM CUSTOMER C WHERE C.A NOT IN (1)", 1, 44, "NOT IN"},
        {"SELECT C.Company FROM NOSUCH C", 1, 23, "No alias holds a table named NOSUCH"},
        {"SELECT C.Company FROM CUSTOMER C, ORDERS C", 1, 35, "names two tables"},
        {"SELECT C.Country FROM CUSTOMER C GROUP BY C.Country HAVING SUM(C.x) > 5", 1, 60, "no output column"},
        {"SELECT C.Country AS Country, SUM(C.x) AS S FROM CUSTOMER C GROUP BY Country HAVING S > 5 OR\n"
         "  Country = 'US'",
         2, 3, "joined by AND"},
        {"SELECT C.Company FROM CUSTOMER C WHERE C.Company = 'open", 1, 52, "not closed"},
        {"SELECT C.Company FROM CUSTOMER C ORDER BY 3", 1, 43, "no output column 3"},
        {"SELECT C.Company, SUM(C.x) FROM CUSTOMER C GROUP BY C.City", 1, 53, "C.City is no output column"},
        {"SELECT C.Company FROM CUSTOMER C WHERE C.A = 1 extra", 1, 48, "should end here"},
        {"SELECT c.Company AS Country, COUNT(c.CustNo) AS N FROM CUSTOMER c\nGROUP BY Country", 2, 10,
         "GROUP BY Country groups by the field c.'Country', which is no output column"},
        {"SELECT c.Company FROM CUSTOMER c, ORDERS o WHERE CustNo = 1", 1, 50,
         "CustNo is a field of several tables (c, o): name its table"},
        {"SELECT c.Company FROM CUSTOMER c, ORDERS o ORDER BY CustNo", 1, 53, "CustNo is a field of several tables"},
        {"SELECT n.Company AS Country FROM NOFIELDS n WHERE Country = 'US'", 1, 51,
         "Country could be the output column or a field of n, whose fields cannot be read"},
        {"SELECT * FROM CUSTOMER C LEFT JOIN (ORDERS O INNER JOIN ITEMS I ON O.OrderNo = I.OrderNo) ON "
         "C.CustNo = O.CustNo",
         1, 36, "outer join of joins in parentheses"},
        {"SELECT * FROM (CUSTOMER C INNER JOIN ORDERS O ON C.CustNo = O.CustNo) J", 1, 71,
         "name for joins in parentheses"},
        {"SELECT * FROM ((SELECT 1) X)", 1, 16, "subquery in FROM"},
        {"SELECT DISTINCTROW C.Company FROM CUSTOMER C, ORDERS O", 1, 8, "DISTINCTROW over several tables"},
        {"SELECT C.Company FROM Customers C WHERE C.Company LIKE \"[A-C]*\"", 1, 56, "Access's [lists]"},
        {"SELECT O.OrderNo FROM ORDERS O\nWHERE O.SaleDate > #13/1/1995#", 2, 20, "#13/1/1995# is no date"},
        {"SELECT O.OrderNo FROM ORDERS O WHERE O.SaleDate > #1/1/95#", 1, 51, "#1/1/95# is no date"},
        {"SELECT O.OrderNo FROM ORDERS O WHERE O.SaleDate > #1/1/1995 25:00#", 1, 51, "is no date"},
        {"SELECT O.OrderNo FROM ORDERS O WHERE O.SaleDate > #1/1/1995\n", 1, 51, "The date is not closed"},
    };
    // The SQL is traced on failure, because the cases share one loop and would otherwise be told
    // apart only by their numbers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql.toStdString());
        TOrvoQuery query;
        // The definition is filled before the import, so a refusal that had already added or
        // cleared records would change the Compact snapshot. An empty query would hide that.
        BuildDemonstration(query);
        const QStringList before = Compact(query);
        try {
            ImportSQL(c.Sql, query, TestResolver());
            // Reached only when ImportSQL returned without throwing, which every case here
            // forbids.
            ADD_FAILURE() << "imported";
        } catch (const ESQLImportError& e) {
            EXPECT_TRUE(e.Reason.contains(c.Reason)) << e.Reason.toStdString();
            EXPECT_EQ(e.Line, c.Line);
            EXPECT_EQ(e.Column, c.Column);
            // Message() must prefix the reason with the same place, written as "Line L, column C:
            // ".
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Line %1, column %2: ").arg(c.Line).arg(c.Column)));
        }
        // Checked after both branches, so even a refused import must leave every section as it
        // found it.
        EXPECT_EQ(Compact(query), before);
    }
}

// Orders and Customers are tables of the Access alias ACCESS: a statement
// that joins them with a table of any other database is refused at that
// table; the Access tables alone are imported.
TEST(SQLImportRefusalTest, AnAccessTableBesideAnotherDatabasesTableIsRefusedAtIt)
{
    // Appended to every expected reason, so the cases list only the part naming the two databases.
    const QString tail = QStringLiteral(" in one query: a query on an Access database reads that database alone.");
    const struct {
        QString Sql;
        // 0 marks a statement expected to import. Refusals in these tests report columns from 1,
        // so an unexpected refusal of the first case also fails the column check.
        int Column; // 0: imported
        QString Reason;
    } cases[] = {
        {"SELECT O.OrderID FROM Orders O, Customers C", 0, ""},
        {"SELECT C.Company FROM CUSTOMER C, Orders O", 35,
         "The table Orders of the Access database ACCESS cannot be joined with tables of DBDEMOS"},
        {"SELECT O.OrderID FROM [Orders] O INNER JOIN ':DBDEMOS:ORDERS' D ON O.OrderID = D.OrderNo", 45,
         "The table ORDERS of DBDEMOS cannot be joined with tables of the Access database ACCESS"},
        {"SELECT O.OrderID FROM Orders O, '/data/parts.db' P", 33,
         "The table parts.db of the folder /data/ cannot be joined with tables of the Access database ACCESS"},
    };
    // One session is shared by every case and set on each query before the definition is built.
    TTestSession session;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql.toStdString());
        TOrvoQuery query;
        query.SetDBSession(&session);
        BuildDemonstration(query);
        const QStringList before = Compact(query);
        try {
            // On success the column must be 0 and exactly the two Access tables must be there. In
            // "SELECT C.Company FROM CUSTOMER C, Orders O", the refusal comes at column 35, where
            // Orders starts, because CUSTOMER came first from DBDEMOS.
            ImportSQL(c.Sql, query, TestResolver());
            EXPECT_EQ(c.Column, 0) << "imported";
            EXPECT_EQ(query.OQTables().Count(), 2);
        } catch (const ESQLImportError& e) {
            // The reason is compared whole, tail included, unlike the earlier test, which matches
            // only a fragment.
            EXPECT_EQ(e.Column, c.Column);
            EXPECT_EQ(e.Reason, c.Reason + tail);
            EXPECT_EQ(Compact(query), before);
        }
    }
}

// Two tables named PARTS are resolved with one prompt. The first takes its table name as its
// alias, and both become WAREHOUSE:Parts, the database Choose returns.
TEST(SQLImportRefusalTest, SeveralAliasesWithATableAreAskedOrNamed)
{
    QStringList asked;
    TOrvoQuery query;
    ImportSQL("SELECT * FROM PARTS, PARTS P2", query, TestResolver(&asked));
    EXPECT_EQ(asked, QStringList({"PARTS:DBDEMOS,WAREHOUSE"})) << "asked once per name";
    EXPECT_EQ(Compact(query).front(), "PARTS=WAREHOUSE:Parts, P2=WAREHOUSE:Parts");

    // The same resolver without Choose cannot settle a name found in several databases, so the
    // import must be refused with a message naming them. The query from the first import is reused
    // here.
    TOQTableResolver unattended = TestResolver();
    unattended.Choose = nullptr;
    try {
        ImportSQL("SELECT * FROM PARTS", query, unattended);
        ADD_FAILURE() << "imported";
    } catch (const ESQLImportError& e) {
        EXPECT_EQ(e.Reason, "The table PARTS is in several aliases (DBDEMOS, WAREHOUSE): name it as ':ALIAS:PARTS'.");
    }
}

// Parentheses cost the same at every level, up to a depth far beyond real
// statements; deeper ones are refused at once, whatever their depth.
TEST(SQLImportRefusalTest, DeepParenthesesImportUpToTheLimitAndAreRefusedBeyondIt)
{
    // Wraps the WHERE condition in depth parentheses and the ORDER BY name in depth-10, so both
    // clauses are nested. The prefix "SELECT C.Company FROM CUSTOMER C WHERE " is 39 characters,
    // so the first parenthesis sits at column 40.
    const auto nested = [](int depth) {
        return "SELECT C.Company FROM CUSTOMER C WHERE " + QString(depth, u'(') + "C.Country = 'US'" +
               QString(depth, u')') + " ORDER BY " + QString(depth - 10, u'(') + "C.Company" +
               QString(depth - 10, u')');
    };
    TOrvoQuery query;
    ImportSQL(nested(1000), query, TestResolver());
    // mid(3) drops the tables, links and fields lines. The 1000 levels vanish and leave the plain
    // criterion and sort.
    EXPECT_EQ(Compact(query).mid(3), QStringList({"C.'Country' = 'US'", "", "A - Company"}));
    // Both depths must be refused with the identical message at column 1040, the 1001st opening
    // parenthesis (40 + 1000). This shows the refusal happens where the limit is crossed, not
    // after reading the whole depth.
    for (const int depth : {1001, 100000}) {
        try {
            ImportSQL(nested(depth), query, TestResolver());
            ADD_FAILURE() << depth << " levels imported";
        } catch (const ESQLImportError& e) {
            EXPECT_EQ(e.Message(), "Line 1, column 1040: Parentheses are nested more than 1000 levels deep here, "
                                   "deeper than a statement is imported.");
        }
    }
}

namespace {

// Random definitions of the kinds the editor makes, over four tables.
class TDefinitionMaker {
public:
    // The seeded mt19937 makes each seed give the same definition on every run, so the seed in the
    // round trip's trace reproduces a failure.
    explicit TDefinitionMaker(unsigned seed) : R(seed) {}

    // Appends to q rather than clearing it. Every table is placed in the one database given.
    void Make(TOrvoQuery& q, const QString& database)
    {
        static const std::pair<const char*, QStringList> catalog[] = {
            {"CUSTOMER", {"CustNo", "Company", "Country", "City"}},
            {"ORDERS", {"OrderNo", "CustNo", "ItemsTotal", "SaleDate"}},
            {"ITEMS", {"OrderNo", "PartNo", "Qty"}},
            {"EMPLOYEE", {"EmpNo", "LastName", "Salary"}},
        };
        // DISTINCT is chosen one time in two.
        q.SetDuplicate(Chance(2));
        // One to four tables, drawn with repetition, so the same catalog table can appear more
        // than once.
        const int tables = 1 + Pick(4);
        std::vector<std::pair<QString, QStringList>> chosen; // alias, fields
        for (int t = 0; t < tables; ++t) {
            const auto& [name, columns] = catalog[Pick(4)];
            // The alias is either the table name or T plus the index. If it is already taken, it
            // becomes A plus the index, which no earlier alias can equal. For example, a second
            // ORDERS at index 1 that drew its table name becomes A1.
            QString alias = Chance(2) ? QString::fromLatin1(name) : QStringLiteral("T%1").arg(t);
            bool taken = false;
            for (const auto& c : chosen)
                taken = taken || c.first == alias;
            if (taken)
                alias = QStringLiteral("A%1").arg(t);
            AppendTableRecord(q, database, QString::fromLatin1(name), alias);
            chosen.push_back({alias, columns});
        }
        // Links: inner ones of any comparison; outer ones that chain and
        // fan out as the statement can write them.
        QHash<QString, uint8_t> outerJoined;
        // Each ordered pair of distinct tables gets a link with chance one in three, so two tables
        // can be linked both ways.
        for (int a = 0; a < tables; ++a) {
            for (int b = 0; b < tables; ++b) {
                if (a == b || !Chance(3))
                    continue;
                const QString& from = chosen[size_t(a)].first;
                const QString& to = chosen[size_t(b)].first;
                // Pick(8) draws any kind from 0 to 7, so both inner comparisons and outer kinds
                // are produced.
                uint8_t kind = uint8_t(Pick(8));
                // A table may be joined by several outer links, all of one
                // kind, and never to a table joined from it (no circles:
                // a < b).
                if (kind >= jkLeftOuter) {
                    // An outer link to an earlier table becomes jkEqual. Otherwise the target
                    // takes the outer kind it already has, and only the first outer link fixes
                    // that kind.
                    if (b < a)
                        kind = jkEqual;
                    else
                        kind = outerJoined.value(to, kind);
                    // Only outer kinds are recorded. A link turned into jkEqual never marks its
                    // target as outer joined.
                    if (kind >= jkLeftOuter)
                        outerJoined.insert(to, kind);
                }
                // Each side uses a random field of its own table, so the two fields need not have
                // the same name.
                AppendLinkRecord(q, kind, from, Column(chosen[size_t(a)]), to, Column(chosen[size_t(b)]));
            }
        }
        // Output fields, each under its own name.
        QStringList labels, totals;
        // One to five output fields, labelled F0 up to F4, so every label is unique and each field
        // is named.
        const int fields = 1 + Pick(5);
        for (int f = 0; f < fields; ++f) {
            const auto& table = chosen[size_t(Pick(tables))];
            const QString field = QualifiedField(table.first, Column(table));
            // Forms 0 and 1 are both the bare field, making it twice as likely. SUM, COUNT and MAX
            // count as totals; UPPER stays a plain label.
            static const char* const forms[] = {"%1", "%1", "SUM (%1)", "COUNT (%1)", "UPPER (%1)", "MAX(%1)"};
            const int form = Pick(6);
            const QString expression = QString::fromLatin1(forms[form]).arg(field);
            const QString label = QStringLiteral("F%1").arg(f);
            AppendFieldRecord(q, expression, label);
            (form == 2 || form == 3 || form == 5 ? totals : labels).append(label);
        }
        // Criteria on labels, totals and fields of tables; criteria of both
        // kinds are joined by AND, as the editor keeps them.
        const int criteria = Pick(5);
        // Both flags are set while the criteria are made; the CriteriaWith values are settled only
        // after the loop.
        bool plain = false, onTotals = false;
        std::vector<TOQCriteriaRec> made;
        for (int c = 0; c < criteria; ++c) {
            QString field;
            // Kind 0 uses a label and kind 1 uses a total. An empty list, like kind 2, falls back
            // to a qualified table field, which counts as plain.
            const int kind = Pick(3);
            if (kind == 0 && !labels.isEmpty()) {
                field = labels.at(Pick(int(labels.size())));
                plain = true;
            } else if (kind == 1 && !totals.isEmpty()) {
                field = totals.at(Pick(int(totals.size())));
                onTotals = true;
            } else {
                const auto& table = chosen[size_t(Pick(tables))];
                field = QualifiedField(table.first, Column(table));
                plain = true;
            }
            // Command is drawn from 1 to 13.
            const auto command = uint8_t(1 + Pick(13));
            static const char* const values[] = {"42", "'O''Brien'", "-3.5", "'A%'", "CURRENT_DATE"};
            // IN gets a three-item list; other commands get one value from the table.
            const QString value1 = command == cmIn ? QStringLiteral("1, 'two', 3") : QString::fromLatin1(values[Pick(5)]);
            // Only the two BETWEEN commands take the second value.
            const QString value2 = command == cmBetween || command == cmBetweenOrEqual ? QStringLiteral("99") : QString();
            // IS NULL and IS NOT NULL get no value at all.
            const bool noValue = command == cmIsNull || command == cmIsNotNull;
            // Joined by OR one time in three.
            made.push_back(MakeCriteriaRec(field, command, noValue ? QString() : value1, value2,
                                           uint8_t(Chance(3) ? cwOr : cwAnd)));
        }
        // When plain criteria and criteria on totals are mixed, every criterion is forced to AND
        // before it is added. This matches the refusal of a HAVING part joined by OR.
        for (auto& c : made) {
            if (plain && onTotals)
                c.CriteriaWith = cwAnd;
            q.OQCriterias().Add(&c);
        }
        // Zero to two groups, drawn only from plain labels, possibly the same label twice.
        for (int g = Pick(3); g > 0 && !labels.isEmpty(); --g) {
            const auto group = MakeGroupRec(labels.at(Pick(int(labels.size()))));
            q.OQGroups().Add(&group);
        }
        const QStringList all = labels + totals;
        // Zero to two sorts over any output label, with a direction drawn from 0 or 1.
        for (int s = Pick(3); s > 0 && !all.isEmpty(); --s) {
            const auto sort = MakeSortRec(uint8_t(Pick(2)), all.at(Pick(int(all.size()))));
            q.OQSorts().Add(&sort);
        }
    }

private:
    // Uniform over 0 to n-1, so n must be at least 1. The callers always pass at least 1, since
    // tables, fields and each catalog table's fields are never zero.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(R); }
    // True with probability 1/oneIn; Chance(3) is true one time in three.
    bool Chance(int oneIn) { return Pick(oneIn) == 0; }
    QString Column(const std::pair<QString, QStringList>& table) { return table.second.at(Pick(int(table.second.size()))); }

    // The one generator behind every draw, so the order of the calls in Make fixes the definition
    // a seed gives.
    std::mt19937 R;
};

} // namespace

// Whatever definition the editor can make (every output field named), its
// SQL read back writes the same SQL again, in either dialect.
TEST(SQLImportRoundTripTest, TheSQLOfADefinitionImportedWritesTheSameSQL)
{
    // One session is shared by the written and the imported definitions of every seed.
    TTestSession session;
    TOQTableResolver resolver;
    // Find names ACCESS for any table, always as a single match, so Choose is never needed and
    // stays unset.
    resolver.Find = [](const QString& name) { return QList<TOQTableMatch>{{"ACCESS", name}}; };
    resolver.Fields = CatalogFields;
    resolver.Driver = AccessDriver;
    int checked = 0;
    // Seeds run upward until 600 definitions have been compared. Each seed is tried in both
    // databases, and skipped or failed ones do not count.
    for (unsigned seed = 1; checked < 600; ++seed) {
        for (const char* database : {"DBDEMOS", "ACCESS"}) {
            SCOPED_TRACE(std::to_string(seed) + " " + database);
            TOrvoQuery original;
            original.SetDBSession(&session);
            TDefinitionMaker(seed).Make(original, database);
            // Links the generator refuses (an inner link to a table an
            // outer link may leave out) make no statement to read back.
            if (!PlanJoins(original).IsSound())
                continue;
            TStringList written;
            original.WriteSQL(written);
            TOrvoQuery imported;
            imported.SetDBSession(&session);
            try {
                // A refused import is reported with the written SQL and skipped, so it does not
                // count toward the 600.
                ImportSQL(written.Text(), imported, resolver);
            } catch (const ESQLImportError& e) {
                ADD_FAILURE() << e.Message().toStdString() << "\n" << written.Text().toStdString();
                continue;
            }
            TStringList again;
            imported.WriteSQL(again);
            // The texts are compared rather than the definitions, so records that differ but write
            // the same SQL still pass.
            EXPECT_EQ(again.Text().toStdString(), written.Text().toStdString());
            ++checked;
        }
    }
    EXPECT_GE(checked, 600);
}
