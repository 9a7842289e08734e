/*
 * Table-driven tests of the free functions that turn typed criterion values into SQL.
 * CriterionValueText writes a typed value for a field kind and an operator code.
 * CriterionValueProblem returns a message for input the kind refuses and an empty string
 * otherwise. ColumnKind works out the kind of a query's output column. Every written value is also
 * fed back through CriterionValueText to check that a second pass changes nothing.
 */
#include "QtPrinters.h"

#include "OQCriterionValue.h"
#include "OrvoQuery.h"

#include <QLocale>

#include <gtest/gtest.h>

using enum TFieldType;

// Texts are trimmed and quoted with inner apostrophes doubled; numbers stay bare only when they
// parse with a dot, so "1,5" becomes a text. For ftUnknown the value's form decides. NULL,
// CURRENT_DATE, true for a boolean, function calls and parenthesised expressions pass as written.
// IN splits on commas outside quotes, drops empty items and unwraps one parenthesised subquery.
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
        // An apostrophe or a double quote inside a word is a letter of it,
        // whichever item holds it; so is one that nothing closes.
        {"O'Brien, Lyon", ftString, cmIn, "'O''Brien' , 'Lyon'"},
        {"La maison d'Asie, Bon app'", ftString, cmIn, "'La maison d''Asie' , 'Bon app'''"},
        {"'it's', x", ftString, cmIn, "'it''s' , 'x'"},
        {"12\" pipe, 10\" pipe", ftString, cmIn, "'12\" pipe' , '10\" pipe'"},
        {"Rock 'n' Roll, Jazz", ftString, cmIn, "'Rock ''n'' Roll' , 'Jazz'"},
        {"'open, shut", ftString, cmIn, "'''open' , 'shut'"},
        // A subquery in parentheses is the list itself.
        {"(SELECT EmployeeID FROM T)", ftInteger, cmIn, "SELECT EmployeeID FROM T"},
        {" ( (select X FROM T) ) ", ftInteger, cmIn, "select X FROM T"},
        {"(1), (2)", ftInteger, cmIn, "(1) , (2)"},
        {"B%", ftString, cmLike, "'B%'"},
        {"100", ftInteger, cmNotLike, "'100'"},
        // Values no operator writes stay as they are.
        {"x y", ftString, cmIsNull, "x y"},
        {"x y", ftString, cmNone, "x y"},
        {"", ftString, cmEqual, ""},
    };
    for (const auto& c : cases) {
        // Operator codes such as cmEqual or cmIn are passed as small integers, so the same value
        // can be written differently per operator.
        const QString written = CriterionValueText(c.typed, c.kind, c.command);
        EXPECT_EQ(written, c.written) << c.typed.toStdString();
        // Written once, a value stays as it is when it is saved again.
        EXPECT_EQ(CriterionValueText(written, c.kind, c.command), written) << c.typed.toStdString();
    }
}

// Dates as users type them where the program speaks American English or
// German: the locale's short form becomes ISO, which every engine reads;
// what is no date in either form is refused, naming both.
TEST(CriterionValueTest, DatesTypedInTheLocaleAreWrittenAsISOOrRefused)
{
    // An empty written means the input must be refused.
    const struct {
        QLocale::Language language;
        QLocale::Country country;
        QString typed;
        TFieldType kind;
        uint8_t command;
        QString written; // empty: refused
    } cases[] = {
        {QLocale::English, QLocale::UnitedStates, "1/1/1995", ftDateTime, cmEqual, "'1995-01-01'"},
        {QLocale::English, QLocale::UnitedStates, "12/29/1995", ftDate, cmLessOrEqual, "'1995-12-29'"},
        {QLocale::English, QLocale::UnitedStates, "12/29/1995 9:05", ftDateTime, cmLess, "'1995-12-29 09:05:00'"},
        {QLocale::English, QLocale::UnitedStates, "1995-12-29 23:59:59.999999", ftDateTime, cmLess,
         "'1995-12-29 23:59:59.999999'"},
        {QLocale::English, QLocale::UnitedStates, "1995-12-29", ftDateTime, cmEqual, "'1995-12-29'"},
        {QLocale::English, QLocale::UnitedStates, "1995-12-29T9:05", ftDateTime, cmEqual, "'1995-12-29 09:05:00'"},
        {QLocale::English, QLocale::UnitedStates, "1995-12-29 10:30:00+02", ftDateTime, cmEqual,
         "'1995-12-29 10:30:00+02'"},
        {QLocale::English, QLocale::UnitedStates, "1/1/1995, 12/29/1995", ftDate, cmIn,
         "'1995-01-01' , '1995-12-29'"},
        {QLocale::English, QLocale::UnitedStates, "29.12.1995", ftDate, cmEqual, ""},
        {QLocale::English, QLocale::UnitedStates, "2/30/1995", ftDate, cmEqual, ""},
        {QLocale::English, QLocale::UnitedStates, "1/1/95", ftDate, cmEqual, ""},
        {QLocale::English, QLocale::UnitedStates, "1995-13-01", ftDateTime, cmGreater, ""},
        {QLocale::English, QLocale::UnitedStates, "12/29/1995 25:00", ftDateTime, cmEqual, ""},
        {QLocale::English, QLocale::UnitedStates, "1/1/1995, soon", ftDate, cmIn, ""},
        {QLocale::German, QLocale::Germany, "1.1.1995", ftDateTime, cmEqual, "'1995-01-01'"},
        {QLocale::German, QLocale::Germany, "29.12.1995", ftDate, cmBetweenOrEqual, "'1995-12-29'"},
        {QLocale::German, QLocale::Germany, "12/29/1995", ftDate, cmEqual, ""},
        // What is meant as SQL, and texts, stay as they were.
        {QLocale::German, QLocale::Germany, "CURRENT_DATE", ftDate, cmEqual, "CURRENT_DATE"},
        {QLocale::German, QLocale::Germany, "'29.12.1995'", ftDate, cmEqual, "'29.12.1995'"},
        {QLocale::German, QLocale::Germany, "1.1.1995", ftString, cmEqual, "'1.1.1995'"},
        {QLocale::German, QLocale::Germany, "1.1.1995", ftDate, cmLike, "'1.1.1995'"},
    };
    for (const auto& c : cases) {
        // setDefault changes the locale for the whole process; it is reset to C after the loop so
        // later tests are unaffected.
        QLocale::setDefault(QLocale(c.language, c.country));
        const QString problem = CriterionValueProblem(c.typed, c.kind, c.command);
        if (c.written.isEmpty()) {
            // A refusal must name the accepted forms using 1995-12-29 as the example: ISO, plus
            // month/day/year in English or day.month.year in German.
            EXPECT_TRUE(problem.contains("1995-12-29")) << c.typed.toStdString() << ": " << problem.toStdString();
            EXPECT_TRUE(problem.contains(c.language == QLocale::German ? "29.12.1995" : "12/29/1995"))
                << problem.toStdString();
            continue;
        }
        EXPECT_EQ(problem, "") << c.typed.toStdString();
        // Accepted dates come out in ISO; for example, "12/29/1995 9:05" in English becomes
        // '1995-12-29 09:05:00', with hour and seconds padded.
        const QString written = CriterionValueText(c.typed, c.kind, c.command);
        EXPECT_EQ(written, c.written) << c.typed.toStdString();
        EXPECT_EQ(CriterionValueText(written, c.kind, c.command), written) << c.typed.toStdString();
    }
    QLocale::setDefault(QLocale::c());
}

TEST(CriterionValueTest, ATextForANumberOrBooleanFieldIsRefusedWithTheFieldsKind)
{
    // misfit is the piece the message must start with; for an IN list only the bad item is named,
    // so "1, two , 3" reports two.
    const struct {
        QString typed;
        TFieldType kind;
        uint8_t command;
        QString misfit; // empty: it is taken
    } cases[] = {
        {"abc", ftInteger, cmEqual, "abc"},
        {" 1,5 ", ftFloat, cmGreater, "1,5"},
        {"1, two , 3", ftLargeint, cmIn, "two"},
        {"yes", ftBoolean, cmEqual, "yes"},
        {"42", ftInteger, cmEqual, ""},
        {"-1.5e3", ftCurrency, cmBetween, ""},
        {"NULL", ftInteger, cmEqual, ""},
        {"'5'", ftInteger, cmEqual, ""},
        {"ABS(-5)", ftInteger, cmEqual, ""},
        {"(SELECT MAX(X.'A') FROM T X)", ftInteger, cmLess, ""},
        {"(SELECT X.'A' FROM T X)", ftInteger, cmIn, ""},
        {"1, 2,,3", ftSmallint, cmIn, ""},
        {"true", ftBoolean, cmEqual, ""},
        {"1%", ftInteger, cmLike, ""},
        {"abc", ftString, cmEqual, ""},
        {"abc", ftUnknown, cmEqual, ""},
        {"abc", ftInteger, cmIsNull, ""},
        {"", ftInteger, cmEqual, ""},
    };
    for (const auto& c : cases) {
        const QString problem = CriterionValueProblem(c.typed, c.kind, c.command);
        if (c.misfit.isEmpty()) {
            EXPECT_EQ(problem, "") << c.typed.toStdString();
            continue;
        }
        // The message starts "<item> is no " and names the field's kind in parentheses, as
        // FieldTypeName writes it.
        EXPECT_TRUE(problem.startsWith(c.misfit + " is no ")) << problem.toStdString();
        EXPECT_TRUE(problem.contains(" (" + orvoquery::FieldTypeName(c.kind) + ").")) << problem.toStdString();
    }
}

TEST(CriterionValueTest, AColumnHasTheKindOfItsFieldOrOfItsFunction)
{
    // Holds one output column per case, named Column0, Column1 and so on in case order.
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
    // The field lookup: C.Company is a text, C.It's a boolean (found from the doubled apostrophe
    // in the expression), O.SaleDate a date, and any other field an integer.
    const TFieldKindOf kinds = [](const QString& alias, const QString& name) {
        if (alias == "C" && name == "Company")
            return ftString;
        if (alias == "C" && name == "It's")
            return ftBoolean;
        return alias == "O" && name == "SaleDate" ? ftDate : ftInteger;
    };
    // SUM and AVG give float whatever the field; COUNT gives integer; MIN and MAX keep the field's
    // kind; UPPER and SUBSTRING give string. A concatenation, ABS or a bare literal gives
    // ftUnknown.
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(int(ColumnKind(query, QStringLiteral("Column%1").arg(i), kinds)), int(cases[i].kind))
            << cases[i].expression.toStdString();
    // A column name the query does not have also gives ftUnknown.
    EXPECT_EQ(int(ColumnKind(query, "NoSuchColumn", kinds)), int(ftUnknown));
}
