#include "QtPrinters.h"

#include "OutputLabels.h"

#include <gtest/gtest.h>

TEST(OutputLabelsTest, BareLabelsInWhereBecomeTheirExpressions)
{
    const QString head = "SELECT DISTINCT\n\tC.'CustNo' AS CustNo,\n\tSUBSTRING (C.'Company', 1, 20) AS Short,\n"
                         "\tO.'CustNo' AS CustNo1\nFROM\n\t':DB:CUSTOMER' C,\n\t':DB:ORDERS' O\nWHERE\n";
    const struct {
        const char* name;
        QString where;
        QString resolved;
    } cases[] = {
        {"a label that is also a column of two tables", "\t(CustNo = 1)", "\t((C.'CustNo') = 1)"},
        {"a numbered label", "\t(CustNo1 <> 3)", "\t((O.'CustNo') <> 3)"},
        {"a label of a function column", "\t(Short LIKE 'A%')", "\t((SUBSTRING (C.'Company', 1, 20)) LIKE 'A%')"},
        {"two criteria and a link condition",
         "\t(C.'CustNo' = O.'CustNo') AND\n\t((CustNo > 1) And (CustNo < 9) OR\n\t(Short IS NULL))",
         "\t(C.'CustNo' = O.'CustNo') AND\n\t(((C.'CustNo') > 1) And ((C.'CustNo') < 9) OR\n"
         "\t((SUBSTRING (C.'Company', 1, 20)) IS NULL))"},
        {"labels inside literals and quoted names stay", "\t(Short IN ( 'CustNo' , \"CustNo\" ))",
         "\t((SUBSTRING (C.'Company', 1, 20)) IN ( 'CustNo' , \"CustNo\" ))"},
        {"qualified names and table aliases stay", "\t(C.CustNo = O.'CustNo') AND (CustNo.x = 1)",
         "\t(C.CustNo = O.'CustNo') AND (CustNo.x = 1)"},
        {"functions and names that are no label stay", "\t(Short(Country) = country)",
         "\t(Short(Country) = country)"},
        {"letter case counts", "\t(custno = 1)", "\t(custno = 1)"},
        {"subqueries keep their own names",
         "\t(CustNo IN (SELECT CustNo FROM T WHERE CustNo > 0))",
         "\t((C.'CustNo') IN (SELECT CustNo FROM T WHERE CustNo > 0))"},
        {"comments are no names", "\t(CustNo = 1) -- CustNo\n", "\t((C.'CustNo') = 1) -- CustNo\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveOutputLabels(head + c.where), head + c.resolved) << c.name;
}

TEST(OutputLabelsTest, ClausesOtherThanWhereAndStatementsWithoutLabelsStayAsWritten)
{
    const QString cases[] = {
        // Groups and sorts name output columns, which engines allow there.
        "SELECT C.'A' AS A, SUM (C.'B') AS SB FROM T C WHERE (A = 1) GROUP BY A ORDER BY SB DESC",
        "SELECT A, B FROM T WHERE A = 1",
        "SELECT X AS A FROM T",
        "UPDATE T SET A = 1 WHERE A = 2",
        "",
        "SELECT X AS A FROM T WHERE 'unclosed",
        "SELECT [T].[X] AS A FROM [T] T WHERE ([A] = 1)",
    };
    const QString resolved[] = {
        "SELECT C.'A' AS A, SUM (C.'B') AS SB FROM T C WHERE ((C.'A') = 1) GROUP BY A ORDER BY SB DESC",
        "SELECT A, B FROM T WHERE A = 1",
        "SELECT X AS A FROM T",
        "UPDATE T SET A = 1 WHERE A = 2",
        "",
        "SELECT X AS A FROM T WHERE 'unclosed",
        "SELECT [T].[X] AS A FROM [T] T WHERE ([A] = 1)",
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ResolveOutputLabels(cases[i]), resolved[i]) << cases[i].toStdString();
}
