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

// How much of the result a run reads.
enum class TReading {
    FirstRow,  // open and stand on the first row, as a grid's first look
    OneField,  // every row, one field's value of each
    AllFields, // every row, every field as a Qt value, as an export needs
};

// Opens the query and reads what Reading says: for its first row kept as a
// grid keeps its rows, otherwise read once front to back.
inline void RunDemonstrationQuery(TSession& session, const QString& prefix, TReading reading,
                                  benchmark::State& state)
{
    TQuery query;
    query.SetDBSession(&session);
    query.UniDirectional = reading != TReading::FirstRow;
    query.SQL().Assign(DemonstrationSQL(prefix));
    try {
        query.Open();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    qint64 sum = 0;
    switch (reading) {
    case TReading::FirstRow:
        break;
    case TReading::OneField:
        for (; !query.Eof(); query.Next())
            sum += query.Fields(1)->Value().toLongLong();
        break;
    case TReading::AllFields:
        for (; !query.Eof(); query.Next()) {
            for (int i = 0; i < query.FieldCount(); ++i)
                benchmark::DoNotOptimize(query.Fields(i)->Value());
            ++sum;
        }
        break;
    }
    benchmark::DoNotOptimize(sum);
}
