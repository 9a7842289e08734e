#pragma once

// The demonstration query (join, DISTINCT, ORDER BY) as the benchmarks run
// it through TQuery, on whichever database their tables come from.

#include "Field.h"
#include "Query.h"
#include "Session.h"

#include <benchmark/benchmark.h>

// The generated text over CUSTOMER and ORDERS named with Prefix
// (":SALES:" gives ':SALES:CUSTOMER').
inline QStringList DemonstrationSQL(const QString& prefix)
{
    return {"SELECT DISTINCT",
            "\tCUSTOMER.'CustNo' AS CustNo,",
            "\tORDERS.'OrderNo' AS OrderNo,",
            "\tCUSTOMER.'Company' AS Company,",
            "\tORDERS.'ItemsTotal' AS ItemsTotal",
            "FROM",
            "\t'" + prefix + "CUSTOMER' CUSTOMER,",
            "\t'" + prefix + "ORDERS' ORDERS",
            "WHERE",
            "\t(CUSTOMER.'CustNo' = ORDERS.'CustNo')",
            "ORDER BY",
            "\tCustNo ASC,",
            "\tOrderNo ASC"};
}

// Opens the query read once front to back; with AllRows reads every row,
// every value converted to its field's kind as a grid or an export needs.
inline void RunDemonstrationQuery(TSession& session, const QString& prefix, bool allRows,
                                  benchmark::State& state)
{
    TQuery query;
    query.SetDBSession(&session);
    query.UniDirectional = true;
    query.SQL().Assign(DemonstrationSQL(prefix));
    try {
        query.Open();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    qint64 sum = 0;
    if (allRows) {
        for (; !query.Eof(); query.Next())
            sum += query.Fields(1)->Value().toLongLong();
    }
    benchmark::DoNotOptimize(sum);
}
