// The POSTGRESQL driver against the server's own clients: the
// demonstration query (join, DISTINCT, ORDER BY) over 1,000,000 orders of
// 10,000 customers through TQuery, and the same native SQL through libpq
// directly (the same read-only transaction, cursor and batch sizes) and
// through psql. The server comes from OQ_TEST_PG_HOST, _PORT, _DATABASE and
// _USER (the password from libpq's own sources); without them every case
// is skipped. The data lives in the schema oq_bench, made on the first run.

#include "DemonstrationQuery.h"
#include "Field.h"
#include "Query.h"
#include "PostgresTestServer.h"
#include "Session.h"

#include <QElapsedTimer>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

using namespace orvoquery;

namespace {

const int kCustomers = 10000;
const int kOrders = 1000000;

// The text TQuery translates the demonstration query to.
const char kNativeSQL[] =
    "SELECT DISTINCT CUSTOMER.\"CustNo\" AS CustNo, ORDERS.\"OrderNo\" AS OrderNo, "
    "CUSTOMER.\"Company\" AS Company, ORDERS.\"ItemsTotal\" AS ItemsTotal "
    "FROM \"oq_bench\".\"customer\" CUSTOMER, \"oq_bench\".\"orders\" ORDERS "
    "WHERE (CUSTOMER.\"CustNo\" = ORDERS.\"CustNo\") ORDER BY CustNo ASC, OrderNo ASC";

// Same rows as the engine benchmark: order i belongs to customer
// 1001 + (i * 7919) mod 10000.
bool MakeData(std::string& error)
{
    PGconn* connection = PQconnectdb(ConnectionInfo().constData());
    const auto exec = [&](const char* sql) {
        PGresult* result = PQexec(connection, sql);
        const ExecStatusType status = PQresultStatus(result);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok)
            error = PQresultErrorMessage(result);
        QByteArray value = ok && PQntuples(result) > 0 ? QByteArray(PQgetvalue(result, 0, 0)) : QByteArray();
        PQclear(result);
        return value;
    };
    bool ok = PQstatus(connection) == CONNECTION_OK;
    if (!ok)
        error = PQerrorMessage(connection);
    else if (exec("SELECT to_regclass('oq_bench.ready_v1') IS NULL") == "t") {
        ok = !exec(R"(
            SET client_min_messages = warning;
            BEGIN;
            DROP SCHEMA IF EXISTS oq_bench CASCADE;
            CREATE SCHEMA oq_bench;
            CREATE TABLE oq_bench.customer ("CustNo" integer PRIMARY KEY, "Company" varchar(30));
            INSERT INTO oq_bench.customer SELECT c, 'Company ' || c FROM generate_series(1001, 11000) AS c;
            CREATE TABLE oq_bench.orders ("OrderNo" integer PRIMARY KEY, "CustNo" integer,
                                          "ItemsTotal" double precision);
            INSERT INTO oq_bench.orders
                SELECT o, 1001 + (o::bigint * 7919) % 10000, ((o::bigint * 104729) % 1000000) / 100.0
                FROM generate_series(1, 1000000) AS o;
            CREATE INDEX ON oq_bench.orders ("CustNo");
            CREATE TABLE oq_bench.ready_v1 ();
            COMMIT;
            ANALYZE oq_bench.customer;
            ANALYZE oq_bench.orders;
            SELECT 1;
        )").isEmpty();
    }
    PQfinish(connection);
    static_assert(kCustomers == 10000 && kOrders == 1000000, "the generated data above");
    return ok;
}

bool Ready(benchmark::State& state)
{
    if (ServerParams().isEmpty()) {
        state.SkipWithError("no server: OQ_TEST_PG_HOST, _PORT, _DATABASE and _USER are not set");
        return false;
    }
    static std::string error;
    static const bool made = MakeData(error);
    if (!made)
        state.SkipWithError(error.c_str());
    return made;
}

// Through the engine: connect, translate, open, read; every value of every
// row is converted to its field's kind, as a grid or an export needs it.
void BM_Postgres_TQuery(benchmark::State& state)
{
    if (!Ready(state))
        return;
    TSession session;
    session.AddAlias("PG", "POSTGRESQL", ServerParams());
    for (auto _ : state)
        RunDemonstrationQuery(session, ":PG:oq_bench.", state.range(0) != 0 ? TReading::OneField : TReading::FirstRow, state);
}
BENCHMARK(BM_Postgres_TQuery)->ArgName("allRows")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// libpq alone, the same way: a read-only transaction, a cursor, a first
// FETCH of 1000 rows and then 10000 at a time; values left as the text
// libpq holds (no conversion at all).
void BM_Postgres_Libpq(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state) {
        PGconn* connection = PQconnectdb(ConnectionInfo().constData());
        PQclear(PQexec(connection, "BEGIN READ ONLY"));
        PQclear(PQexec(connection, (QByteArray("DECLARE oq_rows NO SCROLL CURSOR FOR ") + kNativeSQL).constData()));
        qint64 sum = 0;
        int batch = 1000;
        for (;;) {
            PGresult* result =
                PQexec(connection, ("FETCH FORWARD " + QByteArray::number(batch) + " FROM oq_rows").constData());
            const int rows = PQntuples(result);
            for (int r = 0; r < rows; ++r) {
                sum += PQgetlength(result, r, 1);
                for (int f = 0; f < 4; ++f)
                    benchmark::DoNotOptimize(PQgetvalue(result, r, f));
                if (state.range(0) == 0)
                    break;
            }
            PQclear(result);
            if (state.range(0) == 0 || rows < batch)
                break;
            batch = 10000;
        }
        PQfinish(connection);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Postgres_Libpq)->ArgName("allRows")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// psql running the native SQL, output to /dev/null (unaligned, no headers):
// psql reads the whole result at once, then prints it. Process start and
// connection included, as they are for the engine.
void BM_Postgres_Psql(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const QMap<QString, QString> p = ServerParams();
    for (auto _ : state) {
        QProcess psql;
        psql.setStandardOutputFile(QProcess::nullDevice());
        psql.start("psql", {"-X", "-q", "-A", "-t", "-h", p["host"], "-p", p["port"], "-U", p["user"], "-d",
                            p["database"], "-c", kNativeSQL});
        if (!psql.waitForFinished(-1) || psql.exitCode() != 0) {
            state.SkipWithError("psql failed");
            return;
        }
    }
}
BENCHMARK(BM_Postgres_Psql)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
