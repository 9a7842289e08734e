// Importing a statement whose conditions are nested N parentheses deep:
// linear in N up to the depth a statement is imported to, and a deeper
// one refused at once (it once took 31 s for 40,000 levels and overflowed
// the stack at 100,000).

#include "Exception.h"
#include "OQSQLImport.h"
#include "OrvoQuery.h"

#include <benchmark/benchmark.h>

namespace {

QString Nested(int depth)
{
    return QStringLiteral("SELECT C.Company FROM CUSTOMER C WHERE ") + QString(depth, u'(') +
           QStringLiteral("C.Country = 'US'") + QString(depth, u')') + QStringLiteral(" ORDER BY C.Company");
}

TOQTableResolver Resolver()
{
    TOQTableResolver resolver;
    resolver.Find = [](const QString& name) { return QList<TOQTableMatch>{{QStringLiteral("DBDEMOS"), name}}; };
    return resolver;
}

void BM_ImportSQL_NestedParentheses(benchmark::State& state)
{
    const QString sql = Nested(int(state.range(0)));
    const TOQTableResolver resolver = Resolver();
    for (auto _ : state) {
        TOrvoQuery query;
        try {
            ImportSQL(sql, query, resolver);
        } catch (const orvoquery::Exception&) {
            // Deeper than a statement is imported: refused, as measured.
        }
        benchmark::DoNotOptimize(query.OQCriterias().Count());
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_ImportSQL_NestedParentheses)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ImportSQL_NestedParentheses)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);
