// Writing the SQL of large definitions: N tables in a chain of outer links
// (each table the joined side of the link before it), with an output field
// and a criterion on its label per table. The time should grow with N, not
// with its square.

#include "OrvoQuery.h"
#include "StringList.h"

#include <benchmark/benchmark.h>

namespace {

void BuildChain(TOrvoQuery& query, int tables)
{
    for (int i = 0; i < tables; ++i) {
        const QString alias = QStringLiteral("T%1").arg(i);
        const auto table = MakeTableRec(QStringLiteral("/data/"), alias + QStringLiteral(".dbf"), alias);
        query.OQTables().Add(&table);
        const auto field = MakeFieldRec(alias + QStringLiteral(".'Name'"), QStringLiteral("Name%1").arg(i));
        query.OQFields().Add(&field);
        const auto criteria = MakeCriteriaRec(QStringLiteral("Name%1").arg(i), cmIsNotNull, QString());
        query.OQCriterias().Add(&criteria);
        if (i > 0) {
            const auto link = MakeLinkRec(jkLeftOuter, QStringLiteral("T%1").arg(i - 1), QStringLiteral("Id"), alias,
                                          QStringLiteral("Id"));
            query.OQTableLinks().Add(&link);
        }
    }
}

void BM_WriteSQL_OuterChain(benchmark::State& state)
{
    TOrvoQuery query;
    BuildChain(query, int(state.range(0)));
    for (auto _ : state) {
        TStringList lines;
        query.WriteSQL(lines);
        benchmark::DoNotOptimize(lines.Count());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriteSQL_OuterChain)->RangeMultiplier(4)->Range(1250, 20000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_RunnableSQL_LabelCriteria(benchmark::State& state)
{
    TOrvoQuery query;
    BuildChain(query, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(query.RunnableSQL().size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RunnableSQL_LabelCriteria)->RangeMultiplier(4)->Range(1250, 20000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
