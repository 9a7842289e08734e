#include "QtPrinters.h"

#include "DataSetRows.h"
#include "EngineCases.h"
#include "Exception.h"
#include "OQSQLImport.h"
#include "OrvoQuery.h"
#include "Query.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvoquery;

namespace {

// A statement as another tool writes it, imported, gives the rows the
// statement gives on the engine. ByHand is the statement as the engine
// takes it, where that differs (an Access date literal); Rows how many rows
// both give, so that a case cannot pass on two empty results.
struct TImportedRowsCase {
    const char* Name;
    QString Sql;
    QString ByHand;
    int Rows;
    bool Ordered = false;
};

void PrintTo(const TImportedRowsCase& c, std::ostream* os)
{
    *os << c.Name;
}

// The rows of both, in the order ORDER BY fixes, or else sorted.
void ExpectSameRows(TDataSet& imported, TDataSet& byHand, const TImportedRowsCase& c)
{
    QStringList rows = DataSetRows(imported);
    QStringList expected = DataSetRows(byHand);
    if (!c.Ordered) {
        rows.sort();
        expected.sort();
    }
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(rows.size(), c.Rows) << rows.join('\n').toStdString();
}

// Customers 1 (US), 2 (UK, no orders) and 3 (US); orders 10 and 12 of
// customer 1, 11 and 13 of customer 3, totals 1200.5, 7000, 5000, 99.99.
// %1 is the database's alias; names are quoted as a server needs them.
const TImportedRowsCase kCases[] = {
    {"ANameInWhereIsTheTablesFieldNotTheColumnOfThatName",
     "SELECT c.\"Company\" AS \"Country\" FROM ':%1:CUSTOMER' c WHERE \"Country\" = 'US'", "", 2},
    {"ANameInGroupByIsTheTablesField",
     "SELECT c.\"Country\" AS Land, COUNT(o.\"OrderNo\") AS N FROM ':%1:CUSTOMER' c LEFT JOIN ':%1:ORDERS' o ON "
     "o.\"CustNo\" = c.\"CustNo\" GROUP BY \"Country\"",
     "", 2},
    {"OrderByAColumnsExpressionWrittenDifferently",
     "SELECT UPPER(c.\"Company\") AS U, c.\"CustNo\" FROM ':%1:CUSTOMER' c ORDER BY upper( /* the name */ "
     "c.'Company' ) DESC",
     "", 3, true},
    {"JoinsInParentheses",
     "SELECT c.\"Company\", o.\"OrderNo\", c2.\"Country\" FROM (':%1:CUSTOMER' c INNER JOIN ':%1:ORDERS' o ON "
     "c.\"CustNo\" = o.\"CustNo\") LEFT JOIN ':%1:CUSTOMER' c2 ON c2.\"CustNo\" = o.\"CustNo\"",
     "", 4},
    {"InnerJoinsOfJoinsInParentheses",
     "SELECT c.\"Company\", o.\"OrderNo\" FROM ':%1:CUSTOMER' c INNER JOIN (':%1:ORDERS' o INNER JOIN "
     "':%1:CUSTOMER' c2 ON o.\"CustNo\" = c2.\"CustNo\") ON c.\"CustNo\" = o.\"CustNo\" WHERE "
     "(((c2.\"Country\")='US') AND ((o.\"ItemsTotal\")>1000))",
     "", 3},
    {"HavingInParentheses",
     "SELECT c.\"Company\", Sum(o.\"ItemsTotal\") AS SumOfItemsTotal FROM ':%1:CUSTOMER' c INNER JOIN ':%1:ORDERS' "
     "o ON c.\"CustNo\" = o.\"CustNo\" GROUP BY c.\"Company\" HAVING (((Sum(o.\"ItemsTotal\"))>6500))",
     "", 1},
    {"AccessDates",
     "SELECT o.\"OrderNo\" FROM ':%1:ORDERS' o WHERE o.\"SaleDate\" >= #1/3/2024# AND o.\"SaleDate\" <= "
     "#2/1/2024 5:46:00 PM#",
     "SELECT o.\"OrderNo\" FROM ':%1:ORDERS' o WHERE o.\"SaleDate\" >= '2024-01-03' AND o.\"SaleDate\" <= "
     "'2024-02-01 17:46:00'",
     2},
};

using ImportedRowsTest = EngineCasesTest<TImportedRowsCase>;

} // namespace

TEST_P(ImportedRowsTest, AnImportedStatementGivesTheRowsOfTheStatement)
{
    const TImportedRowsCase& c = Case();
    TOrvoQuery query;
    query.SetDBSession(&Session);
    TQuery byHand;
    byHand.SetDBSession(&Session);
    byHand.SQL().Assign({(c.ByHand.isEmpty() ? c.Sql : c.ByHand).arg(Database)});
    try {
        ImportSQL(c.Sql.arg(Database), query, SessionTableResolver(Session));
        query.UpdateSQL();
        query.Open();
        byHand.Open();
    } catch (const Exception& e) {
        FAIL() << e.Message().toStdString() << "\n" << query.SQL().Text().toStdString();
    }
    ExpectSameRows(query, byHand, c);
}

OQ_INSTANTIATE_ENGINE_CASES(ImportedRowsTest, kCases);

namespace {

// The same over an Access database, with statements as Access's SQL view
// writes them.
const TImportedRowsCase kAccessCases[] = {
    {"BracketedNamesWithBlanksAndDates",
     "SELECT [Order Details].OrderID, [Order Details].UnitPrice\nFROM Orders INNER JOIN [Order Details] ON "
     "Orders.OrderID = [Order Details].OrderID\nWHERE (((Orders.OrderDate)>=#1/1/1995# And "
     "(Orders.OrderDate)<#2/1/1995#) AND (([Order Details].Quantity)>30))",
     "SELECT [Order Details].OrderID, [Order Details].UnitPrice\nFROM Orders INNER JOIN [Order Details] ON "
     "Orders.OrderID = [Order Details].OrderID\nWHERE (((Orders.OrderDate)>='1995-01-01' And "
     "(Orders.OrderDate)<'1995-02-01') AND (([Order Details].Quantity)>30))",
     23},
    // A date is midnight of that day, as Access reads it, also where the
    // engine reads its dates as texts of date and time.
    {"ADateEqualsTheMomentOfMidnight",
     "SELECT Orders.OrderID, Customers.CompanyName FROM Customers INNER JOIN Orders ON Customers.CustomerID = "
     "Orders.CustomerID WHERE (((Orders.OrderDate)=#12/29/1995#))",
     "SELECT Orders.OrderID, Customers.CompanyName FROM Customers INNER JOIN Orders ON Customers.CustomerID = "
     "Orders.CustomerID WHERE Orders.OrderDate >= '1995-12-29' AND Orders.OrderDate < '1995-12-30'",
     2},
    // Access's texts in double quotes and its LIKE's wildcards.
    {"TextsAndPatternsAsAccessWritesThem",
     "SELECT Customers.CompanyName FROM Customers WHERE (((Customers.CompanyName) Like \"A*\") AND "
     "((Customers.Country)<>\"Mexico\")) OR (((Customers.CompanyName) Like \"?o*\"))",
     "SELECT Customers.CompanyName FROM Customers WHERE (Customers.CompanyName Like 'A%' AND "
     "Customers.Country <> 'Mexico') OR Customers.CompanyName Like '_o%'",
     17},
    {"JoinsInParenthesesAndATotalInParentheses",
     "SELECT Customers.Country, Sum([Order Details].UnitPrice*[Order Details].Quantity) AS Sales\n"
     "FROM (Customers INNER JOIN Orders ON Customers.CustomerID = Orders.CustomerID) INNER JOIN [Order Details] ON "
     "Orders.OrderID = [Order Details].OrderID\nGROUP BY Customers.Country\n"
     "HAVING (((Sum([Order Details].UnitPrice*[Order Details].Quantity))>50000))\n"
     "ORDER BY Sum([Order Details].[UnitPrice]*[Order Details].[Quantity]) DESC;",
     "", 10, true},
};

class ImportedAccessRowsTest : public testing::TestWithParam<TImportedRowsCase> {
protected:
    void SetUp() override
    {
        const QString file = QDir(QStringLiteral(OQ_TEST_ACCESS_DIR)).filePath("nwind.mdb");
        if (!QFile::exists(file))
            GTEST_SKIP() << "no Access test file " << file.toStdString();
        Session.AddAlias("NWIND", "MSACCESS", {{"path", file}});
    }

    TSession Session;
};

} // namespace

TEST_P(ImportedAccessRowsTest, AnImportedStatementGivesTheRowsOfTheStatement)
{
    const TImportedRowsCase& c = GetParam();
    TOQTableResolver resolver = SessionTableResolver(Session);
    // DBDEMOS has an ORDERS table too.
    resolver.Choose = [](const QString&, const QStringList&) { return QStringLiteral("NWIND"); };
    TOrvoQuery query;
    query.SetDBSession(&Session);
    TQuery byHand;
    byHand.SetDBSession(&Session);
    byHand.SetDatabaseName("NWIND");
    byHand.SQL().Assign({c.ByHand.isEmpty() ? c.Sql : c.ByHand});
    try {
        ImportSQL(c.Sql, query, resolver);
        query.UpdateSQL();
        query.Open();
        byHand.Open();
    } catch (const Exception& e) {
        FAIL() << e.Message().toStdString() << "\n" << query.SQL().Text().toStdString();
    }
    ExpectSameRows(query, byHand, c);
}

INSTANTIATE_TEST_SUITE_P(Access, ImportedAccessRowsTest, testing::ValuesIn(kAccessCases),
                         [](const auto& info) { return std::string(info.param.Name); });
