#include "QtPrinters.h"

#include "OQCriterionValue.h"
#include "OrvoQuery.h"

#include <gtest/gtest.h>

using enum TFieldType;

TEST(CriterionValueTest, TypedValuesBecomeLiteralsUnlessPlainlyMeantAsSQL)
{
    const struct {
        QString typed;
        TFieldType kind;
        uint8_t command;
        QString written;
    } cases[] = {
        {"O'Brien", ftString, cmEqual, "'O''Brien'"},
        {"  O'Brien  ", ftString, cmEqual, "'O''Brien'"},
        {"1001", ftString, cmEqual, "'1001'"},
        {"1001", ftInteger, cmEqual, "1001"},
        {"-1.5e3", ftFloat, cmGreater, "-1.5e3"},
        {".5", ftCurrency, cmLess, ".5"},
        {"1,5", ftFloat, cmEqual, "'1,5'"},
        {"abc", ftInteger, cmEqual, "'abc'"},
        {"2021-02-20", ftDate, cmEqual, "'2021-02-20'"},
        {"12:30", ftTime, cmLess, "'12:30'"},
        {"1001", ftUnknown, cmEqual, "1001"},
        {"Smith", ftUnknown, cmEqual, "'Smith'"},
        {"NULL", ftString, cmEqual, "NULL"},
        {"null", ftDate, cmEqual, "null"},
        {"CURRENT_DATE", ftDate, cmLessOrEqual, "CURRENT_DATE"},
        {"true", ftBoolean, cmEqual, "true"},
        {"true", ftString, cmEqual, "'true'"},
        {"'already quoted'", ftString, cmEqual, "'already quoted'"},
        {"''", ftString, cmEqual, "''"},
        // Apostrophes around a text whose own apostrophe is not doubled.
        {"'it's'", ftString, cmEqual, "'it''s'"},
        {"UPPER('x')", ftString, cmEqual, "UPPER('x')"},
        {"(SELECT MAX(X.'A') FROM T X)", ftInteger, cmEqual, "(SELECT MAX(X.'A') FROM T X)"},
        {"(1 + 2)", ftInteger, cmEqual, "(1 + 2)"},
        // A name, a blank and parentheses is a text, as is an unclosed one.
        {"Smith (UK)", ftString, cmEqual, "'Smith (UK)'"},
        {"UPPER('x'", ftString, cmEqual, "'UPPER(''x'''"},
        {"(a) or (b)", ftString, cmEqual, "'(a) or (b)'"},
        // A between's bounds, lists item by item, patterns as texts.
        {"A", ftString, cmBetween, "'A'"},
        {"Alder & Sons, Birch Ltd, O'Brien", ftString, cmIn, "'Alder & Sons' , 'Birch Ltd' , 'O''Brien'"},
        {"'a,b', c", ftString, cmIn, "'a,b' , 'c'"},
        {"1,2,,3", ftInteger, cmIn, "1 , 2 , 3"},
        {"'CA' , 'HI'", ftString, cmIn, "'CA' , 'HI'"},
        {"SELECT CustNo FROM T", ftInteger, cmIn, "SELECT CustNo FROM T"},
        {"B%", ftString, cmLike, "'B%'"},
        {"100", ftInteger, cmNotLike, "'100'"},
        // Values no operator writes stay as they are.
        {"x y", ftString, cmIsNull, "x y"},
        {"x y", ftString, cmNone, "x y"},
        {"", ftString, cmEqual, ""},
    };
    for (const auto& c : cases) {
        const QString written = CriterionValueText(c.typed, c.kind, c.command);
        EXPECT_EQ(written, c.written) << c.typed.toStdString();
        // Written once, a value stays as it is when it is saved again.
        EXPECT_EQ(CriterionValueText(written, c.kind, c.command), written) << c.typed.toStdString();
    }
}

TEST(CriterionValueTest, AColumnHasTheKindOfItsFieldOrOfItsFunction)
{
    TOrvoQuery query;
    const struct {
        QString expression;
        TFieldType kind;
    } cases[] = {
        {"C.'Company'", ftString},
        {"O.'SaleDate'", ftDate},
        {"SUM (O.'ItemsTotal')", ftFloat},
        {"AVG (O.'Items')", ftFloat},
        {"COUNT (O.'SaleDate')", ftInteger},
        {"MIN (O.'SaleDate')", ftDate},
        {"MAX (C.'It''s')", ftBoolean},
        {"UPPER (O.'SaleDate')", ftString},
        {"SUBSTRING (C.'Company', 1, 20)", ftString},
        {"C.'Company' || O.'SaleDate'", ftUnknown},
        {"ABS (O.'Items')", ftUnknown},
        {"42", ftUnknown},
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto field = MakeFieldRec(cases[i].expression, QStringLiteral("Column%1").arg(i));
        query.OQFields().Add(&field);
    }
    const TFieldKindOf kinds = [](const QString& alias, const QString& name) {
        if (alias == "C" && name == "Company")
            return ftString;
        if (alias == "C" && name == "It's")
            return ftBoolean;
        return alias == "O" && name == "SaleDate" ? ftDate : ftInteger;
    };
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(int(ColumnKind(query, QStringLiteral("Column%1").arg(i), kinds)), int(cases[i].kind))
            << cases[i].expression.toStdString();
    EXPECT_EQ(int(ColumnKind(query, "NoSuchColumn", kinds)), int(ftUnknown));
}
