/*
 * Checks how criteria are split between plain and total conditions. IsAggregateExpression decides
 * whether a field's expression calls a total function. HavingCriteria and UnsplittableCriterion
 * apply that to each criterion through the column name it names. The second test reuses one query
 * of six fields and clears its criteria for each case.
 */
#include "OQHaving.h"
#include "OrvoQuery.h"

#include <gtest/gtest.h>

namespace {

// SUM, COUNT, AVG and MAX count as totals with or without a space before the bracket, even inside
// another call such as ROUND. Text inside single, double or square-bracket quoting is skipped, a
// doubled apostrophe stays inside its quote, and MYSUM is no call of SUM.
TEST(HavingTest, AggregateExpressionsAreCallsOfTotalsOutsideQuotedNames)
{
    const struct {
        const char* Expression;
        bool Aggregate;
    } cases[] = {
        {"SUM (ORDERS.'ItemsTotal')", true},
        {"count(*)", true},
        {"AVG(O.[x]) / 2", true},
        {"ROUND (MAX (O.'Price'), 2)", true},
        {"ORDERS.'ItemsTotal'", false},
        {"UPPER (C.'Company')", false},
        {"O.'SUM (x)'", false},
        {"O.\"Max(\"", false},
        {"O.[count(]", false},
        {"O.'it''s SUM(' || C.'a'", false},
        {"MYSUM (O.'x')", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAggregateExpression(c.Expression), c.Aggregate) << c.Expression;
}

// A criterion is a total one when the first field with its column name has an aggregate
// expression. When both kinds are present, any OR after the first criterion makes the split
// impossible, and its index is reported. The first criterion's own connective joins nothing and is
// ignored.
TEST(HavingTest, TotalsAndPlainCriteriaSplitOnlyWhenAllAreJoinedByAnd)
{
    const auto And = cwAnd;
    const auto Or = cwOr;
    const struct {
        const char* Name;
        std::vector<std::pair<const char*, uint8_t>> Criteria; // column, connective
        std::vector<bool> Having;
        // Index of the criterion whose OR prevents the split, or -1 when all are of one kind or
        // joined by AND.
        int Unsplittable;
    } cases[] = {
        {"no criteria", {}, {}, -1},
        {"plain ones with OR", {{"Country", And}, {"Company", Or}}, {false, false}, -1},
        {"totals with OR", {{"Total", And}, {"Orders", Or}}, {true, true}, -1},
        {"both kinds by AND", {{"Country", And}, {"Total", And}, {"Company", And}}, {false, true, false}, -1},
        {"the first connective joins nothing", {{"Total", Or}, {"Country", And}}, {true, false}, -1},
        {"OR across the split", {{"Country", And}, {"Total", Or}}, {false, true}, 1},
        {"OR among totals beside a plain one", {{"Country", And}, {"Total", And}, {"Orders", Or}},
         {false, true, true}, 2},
        {"a name that is no label", {{"C.'Total'", And}, {"Nothing", Or}}, {false, false}, -1},
        {"the first field of a name decides", {{"Twice", And}, {"Total", Or}}, {false, true}, 1},
    };
    TOrvoQuery query;
    // Twice is declared twice, plain first and then as a MAX, so the case with Twice shows that
    // the first field decides.
    for (const auto& field : {MakeFieldRec("C.'Country'", "Country"), MakeFieldRec("C.'Company'", "Company"),
                              MakeFieldRec("SUM (O.'ItemsTotal')", "Total"), MakeFieldRec("COUNT (*)", "Orders"),
                              MakeFieldRec("C.'Twice'", "Twice"), MakeFieldRec("MAX (C.'Twice')", "Twice")})
        query.OQFields().Add(&field);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        query.OQCriterias().Clear();
        for (const auto& [column, with] : c.Criteria) {
            // Every criterion compares with "=" against 1; only the column and the connective
            // vary.
            const auto criterion = MakeCriteriaRec(column, cmEqual, "1", {}, with);
            query.OQCriterias().Add(&criterion);
        }
        const QList<bool> having = HavingCriteria(query);
        EXPECT_EQ(std::vector<bool>(having.begin(), having.end()), c.Having);
        EXPECT_EQ(UnsplittableCriterion(query), c.Unsplittable);
    }
}

} // namespace
