#include "QtPrinters.h"

#include "OQEditing.h"
#include "OrvoQuery.h"

#include <gtest/gtest.h>

TEST(EditingTest, AnExpressionRefersToATableOnlyByItsWholeAliasBeforeAFullStop)
{
    const struct {
        QString expr;
        QString alias;
        bool refers;
    } cases[] = {
        {"A.'Name'", "A", true},
        {"SUM (A.'Total')", "A", true},
        {"SUBSTRING (A.'Name' FROM 1 FOR 3)", "A", true},
        {"A.'X' + B.'Y'", "B", true},
        {"(A.'X')", "A", true},
        // Another table whose alias merely ends with the removed one.
        {"DATA.'Name'", "A", false},
        {"SUM (DATA.'Total')", "A", false},
        // Letter case counts, as it does for aliases everywhere.
        {"a.'Name'", "A", false},
        {"A", "A", false},
        {"'A.txt'", "A", false},
        {"", "A", false},
        {"A.'Name'", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RefersToAlias(c.expr, c.alias), c.refers) << c.expr.toStdString() << " / " << c.alias.toStdString();
}

TEST(EditingTest, RemovingATableKeepsTheFieldsOfAnAliasThatEndsLikeIt)
{
    TOrvoQuery query;
    for (const auto& table : {MakeTableRec("DB", "T1", "A"), MakeTableRec("DB", "T2", "DATA")})
        query.OQTables().Add(&table);
    for (const auto& field : {MakeFieldRec("A.'Name'", "Name"), MakeFieldRec("DATA.'Name'", "Name1")})
        query.OQFields().Add(&field);
    const auto sort = MakeSortRec(sdDescending, "Name1");
    query.OQSorts().Add(&sort);

    DeleteTableRecords(query, "A");
    ASSERT_EQ(query.OQTables().Count(), 1);
    EXPECT_EQ(query.OQTables().At<TOQTableRec>(0)->Alias.Text(), "DATA");
    EXPECT_EQ(ColumnNames(query), QStringList({"Name1"}));
    EXPECT_EQ(query.OQSorts().Count(), 1);
}

TEST(EditingTest, LinesShowEachOperatorWithItsValuesAndTheirConnective)
{
    const struct {
        int index;
        TOQCriteriaRec criteria;
        QString line;
    } cases[] = {
        {0, MakeCriteriaRec("CustNo", cmEqual, "1221"), "CustNo = 1221"},
        {1, MakeCriteriaRec("CustNo", cmEqual, "1221"), "AND CustNo = 1221"},
        {1, MakeCriteriaRec("CustNo", cmNotEqual, "1", "", cwOr), "OR CustNo <> 1"},
        {0, MakeCriteriaRec("A", cmLess, "1"), "A < 1"},
        {0, MakeCriteriaRec("A", cmLessOrEqual, "1"), "A <= 1"},
        {0, MakeCriteriaRec("A", cmGreater, "1"), "A > 1"},
        {0, MakeCriteriaRec("A", cmGreaterOrEqual, "1"), "A >= 1"},
        {0, MakeCriteriaRec("A", cmBetween, "1", "9"), "A > 1 AND < 9"},
        {1, MakeCriteriaRec("ItemsTotal", cmBetweenOrEqual, "100", "500"), "AND ItemsTotal >= 100 AND <= 500"},
        {0, MakeCriteriaRec("A", cmIsNotNull, ""), "A IS NOT NULL"},
        {1, MakeCriteriaRec("Company", cmIsNull, ""), "AND Company IS NULL"},
        // A value left in a hidden edit still shows.
        {0, MakeCriteriaRec("A", cmIsNull, "x"), "A IS NULLx"},
        {1, MakeCriteriaRec("State", cmIn, "'CA' , 'HI'"), "AND State IN ( 'CA' , 'HI' )"},
        {0, MakeCriteriaRec("A", cmLike, "'B%'"), "A LIKE 'B%'"},
        {0, MakeCriteriaRec("A", cmNotLike, "'B%'"), "A NOT LIKE 'B%'"},
        {0, MakeCriteriaRec("A", cmNone, "1"), "A1"},
        {0, MakeCriteriaRec("A", 14, "1"), "A1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CriteriaText(c.index, c.criteria), c.line) << c.line.toStdString();
}
