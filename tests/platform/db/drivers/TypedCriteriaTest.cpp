#include "QtPrinters.h"

#include "EngineCases.h"
#include "Exception.h"
#include "Field.h"
#include "OQCriterionValue.h"
#include "OQFault.h"
#include "OrvoQuery.h"
#include "Table.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvoquery;

namespace {

// A value as the user types it into the Where page, and the customers the
// criterion selects. %1 in a value is the database's alias, %2 the
// test's folder.
struct TTypedCase {
    const char* Name;
    const char* Column;
    uint8_t Command;
    QString Typed;
    QString Typed2;
    QString Written; // the value as the criterion stores and the SQL holds it
    QStringList CustNos;
};

void PrintTo(const TTypedCase& c, std::ostream* os)
{
    *os << c.Name;
}

// Customers 1 Alder & Sons (US, 2024-03-01), 2 Birch Ltd (UK, no date),
// 3 Cedar (US, 2023-12-24).
const TTypedCase kCases[] = {
    {"ApostropheInAText", "Company", cmEqual, "O'Brien", "", "'O''Brien'", {}},
    {"NumberOnATextField", "Company", cmEqual, "1001", "", "'1001'", {}},
    {"NumberOnANumberField", "CustNo", cmEqual, "3", "", "3", {"3"}},
    {"DateOnADateField", "LastInvoice", cmEqual, "2024-03-01", "", "'2024-03-01'", {"1"}},
    {"DateThatMatchesNothing", "LastInvoice", cmEqual, "2021-02-20", "", "'2021-02-20'", {}},
    {"DatesOfABetween", "LastInvoice", cmBetweenOrEqual, "2024-01-01", "2024-12-31", "'2024-01-01'", {"1"}},
    {"Null", "LastInvoice", cmEqual, "NULL", "", "NULL", {}},
    {"FunctionCall", "Company", cmEqual, "UPPER('birch ltd')", "", "UPPER('birch ltd')", {}},
    {"FunctionCallOfAColumn", "Company", cmEqual, "TRIM(' Birch Ltd ')", "", "TRIM(' Birch Ltd ')", {"2"}},
    {"Subquery", "CustNo", cmEqual, "(SELECT MIN(X.'CustNo') FROM ':%1:CUSTOMER' X)", "",
     "(SELECT MIN(X.'CustNo') FROM ':%1:CUSTOMER' X)", {"1"}},
    {"AlreadyQuoted", "Company", cmEqual, "'Birch Ltd'", "", "'Birch Ltd'", {"2"}},
    {"InWithThreeNames", "Company", cmIn, "Alder & Sons, Birch Ltd, O'Brien", "",
     "'Alder & Sons' , 'Birch Ltd' , 'O''Brien'", {"1", "2"}},
    {"InWithNumbers", "CustNo", cmIn, "1,3", "", "1 , 3", {"1", "3"}},
    // An apostrophe inside a word is a letter of it, whichever item holds
    // it; one that ends an item too.
    {"InWithAnApostropheInTheFirstItem", "Company", cmIn, "O'Brien, Birch Ltd", "", "'O''Brien' , 'Birch Ltd'",
     {"2"}},
    {"InWithApostrophesInsideWords", "Company", cmIn, "La maison d'Asie, Birch Ltd, Bon app'", "",
     "'La maison d''Asie' , 'Birch Ltd' , 'Bon app'''", {"2"}},
    // A subquery in parentheses gives the list, not one value of it.
    {"InWithAParenthesisedSubquery", "CustNo", cmIn,
     "(SELECT X.'CustNo' FROM ':%1:CUSTOMER' X WHERE X.'Country' = 'US')", "",
     "SELECT X.'CustNo' FROM ':%1:CUSTOMER' X WHERE X.'Country' = 'US'", {"1", "3"}},
    // Texts that look like tables are texts: the engine looks up no alias
    // and reads no file for them (%2 holds a damaged Paradox table).
    {"APathOfNoFileIsAText", "Company", cmEqual, "/tmp/nothing.csv", "", "'/tmp/nothing.csv'", {}},
    {"AnAliasTableIsAText", "Company", cmEqual, ":NOALIAS:X", "", "':NOALIAS:X'", {}},
    {"APathOfAFileIsAText", "Company", cmNotEqual, "%2/damaged.db", "", "'%2/damaged.db'", {"1", "2", "3"}},
    {"LikePattern", "Company", cmLike, "B%", "", "'B%'", {"2"}},
    {"NotLikePattern", "Company", cmNotLike, "B%", "", "'B%'", {"1", "3"}},
};

// Each case on the local engine over a SQLite alias and on a PostgreSQL
// server: the written value must run on both, with the same rows.
using TypedCriteriaTest = EngineCasesTest<TTypedCase>;

} // namespace

TEST_P(TypedCriteriaTest, TypedValuesAreWrittenAsTheFieldsKindNeedsAndRun)
{
    const TTypedCase& c = Case();
    TOrvoQuery query;
    query.SetDBSession(&Session);
    const auto table = MakeTableRec(Database, "CUSTOMER", "C");
    query.OQTables().Add(&table);
    for (const char* column : {"CustNo", "Company", "Country", "LastInvoice"}) {
        const auto field = MakeFieldRec(QStringLiteral("C.'%1'").arg(column), column);
        query.OQFields().Add(&field);
    }
    // The kinds as the editor learns them: from the table the engine opens.
    TTable customer;
    customer.SetDBSession(&Session);
    customer.SetDatabaseName(Database);
    customer.SetTableName("CUSTOMER");
    customer.Open();
    const TFieldType kind = ColumnKind(query, c.Column, [&](const QString& alias, const QString& name) {
        EXPECT_EQ(alias, "C");
        const TField* field = customer.FindField(name);
        return field ? field->DataType() : TFieldType::ftUnknown;
    });
    QFile damaged(Dir.filePath("damaged.db"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("no Paradox table");
    damaged.close();
    const auto filled = [this](QString text) {
        return text.replace(QLatin1String("%1"), Database).replace(QLatin1String("%2"), Dir.path());
    };
    const QString written = CriterionValueText(filled(c.Typed), kind, c.Command);
    EXPECT_EQ(written, filled(c.Written));
    const auto criteria =
        MakeCriteriaRec(c.Column, c.Command, written, CriterionValueText(c.Typed2, kind, cmEqual));
    query.OQCriterias().Add(&criteria);

    const TOQFault fault = CheckDefinition(query);
    EXPECT_TRUE(fault.IsNone()) << fault.Text().toStdString();
    query.UpdateSQL();
    QStringList custNos;
    try {
        for (query.Open(); !query.Eof(); query.Next())
            custNos.append(query.FieldByName("CustNo")->AsString());
    } catch (const Exception& e) {
        FAIL() << e.Message().toStdString() << "\n" << query.SQL().Text().toStdString();
    }
    std::sort(custNos.begin(), custNos.end());
    EXPECT_EQ(custNos, c.CustNos) << query.SQL().Text().toStdString();
}

OQ_INSTANTIATE_ENGINE_CASES(TypedCriteriaTest, kCases);
