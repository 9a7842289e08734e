/*
 * Checks the editing helpers that change or render a query definition. These cover whether an
 * expression names an alias, deleting a table together with its fields, criteria and link line
 * text, field expressions with unique column names, adding a table's fields, and tracing a column
 * to its table. Most tests fill a TOrvoQuery with MakeTableRec and AppendFieldRecord and compare
 * the outcome against a case table.
 */
#include "QtPrinters.h"

#include "OQEditing.h"
#include "OrvoQuery.h"

#include <gtest/gtest.h>

// An alias counts only as a whole word followed directly by a full stop, matched with case. A
// suffix of a longer alias, a lower-case spelling, a bare name, a quoted text or empty input on
// either side does not count.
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

// Deleting alias A must remove the field A.'Name' but keep DATA.'Name'. The sort on Name1 survives
// because its column remains.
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

// Index 0 is the first line, which has no connective; later lines start with the record's AND or
// OR. A range prints both bounds with a bare second operator, so 1 and 9 give "A > 1 AND < 9". An
// unknown operator code such as 14, or cmNone, joins name and value with nothing between them.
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

// The function text is matched without regard to case and written in upper case: "sum" gives SUM
// (ORDERS.'ItemsTotal') and column SUMItemsTotal. Column names keep only label characters and get
// a number when taken: CustNo taken gives CustNo1, and CustNo and CustNo1 taken give CustNo2.
TEST(EditingTest, FieldExpressionsWrapTheirFunctionAndGetUniqueColumnNames)
{
    TOrvoQuery query;
    const struct {
        QString alias;
        QString field;
        QString function;
        QStringList taken;
        QString expression;
        QString column;
    } cases[] = {
        {"CUSTOMER", "CustNo", "", {}, "CUSTOMER.'CustNo'", "CustNo"},
        {"CUSTOMER", "CustNo", "", {"CustNo"}, "CUSTOMER.'CustNo'", "CustNo1"},
        {"CUSTOMER", "CustNo", "", {"CustNo", "CustNo1"}, "CUSTOMER.'CustNo'", "CustNo2"},
        {"ORDERS", "ItemsTotal", "SUM", {}, "SUM (ORDERS.'ItemsTotal')", "SUMItemsTotal"},
        {"ORDERS", "ItemsTotal", "sum", {}, "SUM (ORDERS.'ItemsTotal')", "SUMItemsTotal"},
        {"ORDERS", "ItemsTotal", "Avg", {}, "AVG (ORDERS.'ItemsTotal')", "AVGItemsTotal"},
        {"ORDERS", "OrderNo", "COUNT", {}, "COUNT (ORDERS.'OrderNo')", "COUNTOrderNo"},
        {"ORDERS", "OrderNo", "MIN", {}, "MIN (ORDERS.'OrderNo')", "MINOrderNo"},
        {"ORDERS", "OrderNo", "MAX", {}, "MAX (ORDERS.'OrderNo')", "MAXOrderNo"},
        {"CUSTOMER", "City", "UPPER", {}, "UPPER (CUSTOMER.'City')", "UPPERCity"},
        {"CUSTOMER", "City", "LOWER", {}, "LOWER (CUSTOMER.'City')", "LOWERCity"},
        {"CUSTOMER", "City", "TRIM", {}, "TRIM (CUSTOMER.'City')", "TRIMCity"},
        {"CUSTOMER", "Company", "SUBSTRING", {}, "SUBSTRING (CUSTOMER.'Company', 1, 20)", "SUBSTRINGCompany"},
        // A typed text that is no function wraps nothing but names the column.
        {"CUSTOMER", "CustNo", "abs", {}, "CUSTOMER.'CustNo'", "ABSCustNo"},
        {"ORDERS", "Unit Price", "", {}, "ORDERS.'Unit Price'", "UnitPrice"},
        {"ORDERS", "Amount (Net).Value", "", {}, "ORDERS.'Amount (Net).Value'", "AmountNetValue"},
        // An apostrophe is doubled in the expression and left out of the
        // column name, where it would end the label early.
        {"B", "it's", "MAX", {}, "MAX (B.'it''s')", "MAXits"},
        // Only what every engine takes unquoted as a label: letters, digits
        // and underscores, no leading digit, no word of SQL.
        {"O", "Discount %", "AVG", {}, "AVG (O.'Discount %')", "AVGDiscount"},
        {"O", "Order", "", {}, "O.'Order'", "Order_"},
        {"O", "2024 Sales", "", {}, "O.'2024 Sales'", "_2024Sales"},
        {"O", "%", "", {}, "O.'%'", "Column"},
        {"O", "Straße", "", {}, "O.'Straße'", "Straße"},
    };
    for (const auto& c : cases) {
        // Fields are cleared for each case, so only that case's taken names exist. They get a
        // dummy expression because only column names decide uniqueness.
        query.OQFields().Clear();
        for (const QString& column : c.taken)
            AppendFieldRecord(query, "X.'Y'", column);
        const TOQFieldChoice choice = BuildFieldExpression(query, c.alias, c.field, c.function);
        EXPECT_EQ(choice.Expression, c.expression) << c.field.toStdString() << " " << c.function.toStdString();
        EXPECT_EQ(choice.ColumnName, c.column) << c.field.toStdString() << " " << c.function.toStdString();
    }
}

// A clash appends a number to the whole name, so a taken CustNo1 gives CustNo11. Names compare
// without regard to case, so CUSTNO1 clashes too, while CUSTNO does not.
TEST(EditingTest, UniqueColumnNamesStayDistinctWithinWhatARecordHolds)
{
    TOrvoQuery query;
    // A number goes after the whole name, digits included.
    AppendFieldRecord(query, "A.'CustNo'", "CustNo1");
    EXPECT_EQ(MakeUniqueColumnName(query, "CustNo1"), "CustNo11");
    // No engine tells labels apart by letter case.
    EXPECT_EQ(MakeUniqueColumnName(query, "CUSTNO1"), "CUSTNO11");
    EXPECT_EQ(MakeUniqueColumnName(query, "CUSTNO"), "CUSTNO");
    EXPECT_EQ(MakeUniqueColumnName(query, "custno1"), "custno11");

    // Typed names longer than a record holds are cut first, and shortened
    // further to make room for the number, so that stored names differ.
    const QString typed = QString(60, u'N');
    // A 60-character name is cut to 50. Once that is taken, the next name is 49 N's plus "1",
    // still 50 long.
    const QString first = MakeUniqueColumnName(query, typed);
    EXPECT_EQ(first, QString(50, u'N'));
    AppendFieldRecord(query, "A.'X'", first);
    const QString second = MakeUniqueColumnName(query, typed);
    EXPECT_EQ(second, QString(49, u'N') + "1");
    AppendFieldRecord(query, "A.'X'", second);
    // The first field is CustNo1 from the start, 7 characters; both long names must be stored at
    // exactly 50.
    for (int i = 0; i < query.OQFields().Count(); ++i)
        EXPECT_EQ(query.OQFields().At<TOQFieldRec>(i)->ColumnName.Text().size(), i == 0 ? 7 : 50);
}

// AddAllTableFields returns the column names it added and skips any name already taken in any
// letter case. A field's space is dropped from its column name but kept in the quoted expression.
TEST(EditingTest, AddingAllFieldsOfATableSkipsColumnNamesAlreadyTaken)
{
    TOrvoQuery query;
    AppendFieldRecord(query, "CUSTOMER.'CustNo'", "CustNo");
    // CustNo is already taken, so only two of the three fields are added.
    EXPECT_EQ(AddAllTableFields(query, "ORDERS", {"CustNo", "Items Total", "OrderNo"}),
              QStringList({"ItemsTotal", "OrderNo"}));
    EXPECT_EQ(ColumnNames(query), QStringList({"CustNo", "ItemsTotal", "OrderNo"}));
    EXPECT_EQ(query.OQFields().At<TOQFieldRec>(1)->SelectExpr.Text(), "ORDERS.'Items Total'");
    EXPECT_EQ(AddAllTableFields(query, "ORDERS", {"CustNo", "OrderNo"}), QStringList());
    // Taken whatever its letter case.
    EXPECT_EQ(AddAllTableFields(query, "LOWER", {"custno", "ORDERNO", "Extra"}), QStringList({"Extra"}));
}

// The text before the first full stop of the column's expression is taken as the alias. When no
// table has that alias, TableName holds that text with no database, so SUM (C.'Total') gives "SUM
// (C" and X gives "X". An unknown column gives all empty.
TEST(EditingTest, AColumnComesFromTheTableWhoseAliasStartsItsExpression)
{
    TOrvoQuery query;
    const auto table = MakeTableRec("DBDEMOS", "CUSTOMER", "C");
    query.OQTables().Add(&table);
    AppendFieldRecord(query, "C.'Country'", "Country");
    AppendFieldRecord(query, "SUM (C.'Total')", "SUMTotal");
    AppendFieldRecord(query, "X.'Name'", "Name");
    const struct {
        QString column;
        QString database, table, alias;
    } cases[] = {
        {"Country", "DBDEMOS", "CUSTOMER", "C"},
        // A function's column starts with no alias: no table is found.
        {"SUMTotal", "", "SUM (C", ""},
        {"Name", "", "X", ""},
        {"Missing", "", "", ""},
    };
    for (const auto& c : cases) {
        const TOQColumnSource source = FindColumnSource(query, c.column);
        EXPECT_EQ(source.Database, c.database) << c.column.toStdString();
        EXPECT_EQ(source.TableName, c.table) << c.column.toStdString();
        EXPECT_EQ(source.Alias, c.alias) << c.column.toStdString();
    }
}

// Each comparison kind prints its operator. Outer joins and an unknown kind such as 99 print "=".
TEST(EditingTest, LinksReadWithTheComparisonOfTheirJoinKind)
{
    const struct {
        uint8_t joinKind;
        QString text;
    } cases[] = {
        {jkEqual, "C.CustNo = O.CustNo"},       {jkGreater, "C.CustNo > O.CustNo"},
        {jkLess, "C.CustNo < O.CustNo"},        {jkGreaterOrEqual, "C.CustNo >= O.CustNo"},
        {jkLessOrEqual, "C.CustNo <= O.CustNo"}, {jkNotEqual, "C.CustNo <> O.CustNo"},
        {jkLeftOuter, "C.CustNo = O.CustNo"},   {jkRightOuter, "C.CustNo = O.CustNo"},
        {99, "C.CustNo = O.CustNo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkText(MakeLinkRec(c.joinKind, "C", "CustNo", "O", "CustNo")), c.text) << int(c.joinKind);
}
