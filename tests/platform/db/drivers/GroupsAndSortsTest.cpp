#include "QtPrinters.h"

#include "EngineCases.h"
#include "Exception.h"
#include "Field.h"
#include "OrvoQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace orvoquery;

namespace {

// Groups and sorts name output columns by their labels. A label may also be
// the name of a table's column, of another table or of the same one; the
// rows must be those of the output column all the same. Customers 1 (Alder
// & Sons, US), 2 (Birch Ltd, UK, no orders) and 3 (Cedar Inc, US); orders 10
// and 12 of customer 1, 11 and 13 of customer 3, totals 1200.5, 7000, 5000,
// 99.99.
struct TGroupCase {
    const char* Name;
    std::vector<std::pair<QString, QString>> Fields; // expression, label
    QStringList Groups;
    std::vector<std::pair<QString, uint8_t>> Sorts; // label, direction
    QStringList Rows;                               // their numbers, in order when sorted
};

void PrintTo(const TGroupCase& c, std::ostream* os)
{
    *os << c.Name;
}

const TGroupCase kCases[] = {
    {"OrdersPerCustomer",
     {{"C.'CustNo'", "CustNo"}, {"COUNT(O.'OrderNo')", "Orders"}},
     {"CustNo"},
     {{"CustNo", sdAscending}},
     {"1|2", "3|2"}},
    {"GroupOnALabelThatIsAnotherColumnOfTheTable",
     {{"C.'Country'", "Company"}, {"COUNT(O.'OrderNo')", "Orders"}},
     {"Company"},
     {},
     {"4"}},
    {"GroupsOnSwappedLabels",
     {{"C.'Company'", "Country"}, {"C.'Country'", "Company"}, {"MAX(C.'CustNo')", "Most"},
      {"COUNT(O.'OrderNo')", "Orders"}},
     {"Country", "Company"},
     {{"Country", sdDescending}},
     {"3|2", "1|2"}},
    {"SortOnALabelThatIsAnotherColumnOfTheTable",
     {{"C.'Company'", "Country"}, {"O.'OrderNo'", "OrderNo"}},
     {},
     {{"Country", sdDescending}, {"OrderNo", sdAscending}},
     {"11", "13", "10", "12"}},
    {"SortOnALabelThatIsAColumnOfTheOtherTable",
     {{"O.'OrderNo'", "Number"}, {"O.'ItemsTotal'", "CustNo"}},
     {},
     {{"CustNo", sdDescending}},
     {"11|7000", "12|5000", "10|1200.5", "13|99.99"}},
};

using GroupsAndSortsTest = EngineCasesTest<TGroupCase>;

} // namespace

TEST_P(GroupsAndSortsTest, GroupAndSortByTheOutputColumnWhateverTheTablesCallTheirColumns)
{
    const TGroupCase& c = Case();
    TOrvoQuery query;
    query.SetDBSession(&Session);
    for (const auto& table : {MakeTableRec(Database, "CUSTOMER", "C"), MakeTableRec(Database, "ORDERS", "O")})
        query.OQTables().Add(&table);
    const auto link = MakeLinkRec(jkEqual, "C", "CustNo", "O", "CustNo");
    query.OQTableLinks().Add(&link);
    for (const auto& [expr, label] : c.Fields) {
        const auto field = MakeFieldRec(expr, label);
        query.OQFields().Add(&field);
    }
    for (const QString& column : c.Groups) {
        const auto group = MakeGroupRec(column);
        query.OQGroups().Add(&group);
    }
    for (const auto& [column, direction] : c.Sorts) {
        const auto sort = MakeSortRec(direction, column);
        query.OQSorts().Add(&sort);
    }
    query.UpdateSQL();
    // The text the component holds and shows keeps naming them by label.
    if (!c.Groups.isEmpty()) {
        EXPECT_TRUE(query.SQL().Text().contains(QStringLiteral("GROUP BY\r\n\t") + c.Groups.front()))
            << query.SQL().Text().toStdString();
    }

    QStringList rows;
    try {
        for (query.Open(); !query.Eof(); query.Next()) {
            QStringList values;
            for (int i = 0; i < query.FieldCount(); ++i) {
                // The numbers tell the rows apart (the servers' companies
                // are written otherwise); totals may come as 7000 or
                // 7000.00 depending on the engine's kind for money.
                const TField* field = query.Fields(i);
                const TFieldType kind = field->DataType();
                if (kind >= TFieldType::ftSmallint && kind <= TFieldType::ftBCD)
                    values.append(QString::number(field->AsString().toDouble()));
            }
            rows.append(values.join(u'|'));
        }
    } catch (const Exception& e) {
        FAIL() << e.Message().toStdString() << "\n" << query.RunnableSQL().toStdString();
    }
    if (c.Sorts.empty()) {
        std::sort(rows.begin(), rows.end());
        QStringList expected = c.Rows;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rows, expected) << query.RunnableSQL().toStdString();
    } else {
        EXPECT_EQ(rows, c.Rows) << query.RunnableSQL().toStdString();
    }
}

OQ_INSTANTIATE_ENGINE_CASES(GroupsAndSortsTest, kCases);
