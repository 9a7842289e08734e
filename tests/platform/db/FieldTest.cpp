#include "QtPrinters.h"

#include "EngineFixture.h"
#include "Field.h"
#include "Query.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

using namespace orvoquery;

namespace {

// Doubles as psql writes them (extra_float_digits 1, its default): the
// shortest digits that read back as the same double.
const struct {
    double Value;
    const char* Text;
} kDoubles[] = {
    {0.30000000000000004, "0.30000000000000004"},
    {141.18781249999998, "141.18781249999998"},
    {1.2345678901234568e17, "1.2345678901234568e+17"},
    {2.2250738585072014e-308, "2.2250738585072014e-308"},
    {5e-324, "5e-324"},
    {1.7976931348623157e308, "1.7976931348623157e+308"},
    {123456789012345.6, "123456789012345.6"},
    {1e15, "1e+15"},
    {1e14, "100000000000000"},
    {1e-5, "1e-05"},
    {0.0001, "0.0001"},
    {100, "100"},
    {-0.0, "-0"},
    {0.1, "0.1"},
    {std::numeric_limits<double>::infinity(), "Infinity"},
    {-std::numeric_limits<double>::infinity(), "-Infinity"},
    {std::numeric_limits<double>::quiet_NaN(), "NaN"},
};

class FieldTest : public EngineFixture {};

} // namespace

TEST(FloatTextTest, ADoubleIsItsShortestTextThatReadsBackTheSame)
{
    for (const auto& c : kDoubles) {
        EXPECT_EQ(FloatText(c.Value), QLatin1String(c.Text)) << c.Text;
        if (!std::isfinite(c.Value))
            continue;
        double back = 0;
        const auto [end, error] = std::from_chars(c.Text, c.Text + std::strlen(c.Text), back);
        EXPECT_TRUE(error == std::errc() && std::memcmp(&back, &c.Value, sizeof back) == 0) << c.Text;
    }
}

// A double of a SQLite table comes out of AsString exactly; the grid may
// show fewer digits.
TEST_F(FieldTest, AsStringGivesADoubleExactly)
{
    QStringList rows;
    for (const auto& c : kDoubles) {
        if (std::isfinite(c.Value))
            rows.append(QStringLiteral("(%1)").arg(QLatin1String(c.Text)));
    }
    ExecOnSales("CREATE TABLE D (N INTEGER PRIMARY KEY, R REAL); INSERT INTO D (R) VALUES " + rows.join(u',') +
                ";");
    TQuery query;
    query.SetDBSession(&Session);
    query.SQL().Assign({"SELECT D.R FROM ':SALES:D' D ORDER BY D.N"});
    query.Open();
    for (const auto& c : kDoubles) {
        if (!std::isfinite(c.Value))
            continue;
        ASSERT_FALSE(query.Eof());
        // SQLite keeps -0.0 as 0.
        EXPECT_EQ(query.Fields(0)->AsString(), QLatin1String(std::signbit(c.Value) && c.Value == 0 ? "0" : c.Text));
        query.Next();
    }
}
