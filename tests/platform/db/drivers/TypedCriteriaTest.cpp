#include "QtPrinters.h"

#include "EngineCases.h"
#include "Exception.h"
#include "Field.h"
#include "OQCriterionValue.h"
#include "OQFault.h"
#include "OrvoQuery.h"
#include "Table.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvoquery;

namespace {

// A value as the user types it into the Where page, and the customers the
// criterion selects. %1 in a value is the database's alias.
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
    const QString written = CriterionValueText(c.Typed.arg(Database), kind, c.Command);
    EXPECT_EQ(written, c.Written.arg(Database));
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
