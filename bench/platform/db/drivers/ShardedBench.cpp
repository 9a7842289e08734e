// The POSTGRESQL driver on a table partitioned over two shards: the grouped
// query (join, criteria, GROUP BY, SUM, ORDER BY) over 1,000,000 orders of
// 10,000 customers through TQuery, and the same native SQL through psql.
// The orders are hashed on their number over two postgres_fdw foreign
// tables; the same query over an unpartitioned copy shows what the shards
// cost. The server comes from OQ_TEST_PG_HOST, _PORT, _DATABASE and _USER,
// its shards from OQ_TEST_PG_SHARDS (scripts/pg-clusters starts all three);
// without them every case is skipped. The data lives in the schema
// oq_bench_sharded of the server and of each shard, made on the first run.

#include "Field.h"
#include "PostgresDriver.h"
#include "PostgresTestServer.h"
#include "Query.h"
#include "Session.h"

#include <QProcess>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

using namespace orvoquery;

namespace {

// The query as the builder writes it, with the criteria naming their
// table's columns: what is measured is the statement's run, and so the
// text needs no rewriting before the server gets it.
QStringList GroupedSQL(const QString& orders)
{
    return {"SELECT DISTINCT",
            "\tCUSTOMER.'Company' AS Company,",
            "\tCUSTOMER.'Country' AS Country,",
            "\tSUM (ORDERS.'ItemsTotal') AS Total",
            "FROM",
            "\t':PG:oq_bench_sharded.CUSTOMER' CUSTOMER,",
            "\t':PG:oq_bench_sharded." + orders + "' ORDERS",
            "WHERE",
            "\t(CUSTOMER.'CustNo' = ORDERS.'CustNo') AND",
            "\t(CUSTOMER.'Country' = 'US') AND",
            "\t(ORDERS.'ItemsTotal' >= 5000)",
            "GROUP BY",
            "\tCompany,",
            "\tCountry",
            "ORDER BY",
            "\tTotal DESC"};
}

// The text the driver hands the server for the same query.
QByteArray NativeSQL(const QString& orders)
{
    const TAliasInfo alias{"PG", "POSTGRESQL", ServerParams()};
    const auto serverTable = [](const QString& name) {
        const qsizetype dot = name.indexOf(u'.');
        return u'"' + name.left(dot) + QLatin1String("\".\"") + name.mid(dot + 1) + u'"';
    };
    return TPostgresDriver::TranslateSQL(alias, GroupedSQL(orders).join(u'\n'), serverTable).toUtf8();
}

const char* OrdersTable(const benchmark::State& state)
{
    return state.range(0) != 0 ? "ORDERS" : "ORDERS_LOCAL";
}

// A connection of the benchmark itself, for making the data.
class TAdminConnection {
public:
    explicit TAdminConnection(const QByteArray& connectionInfo) : FConnection(PQconnectdb(connectionInfo.constData())) {}
    ~TAdminConnection() { PQfinish(FConnection); }
    TAdminConnection(const TAdminConnection&) = delete;
    TAdminConnection& operator=(const TAdminConnection&) = delete;

    bool Ok(std::string& error) const
    {
        if (PQstatus(FConnection) != CONNECTION_OK)
            error = PQerrorMessage(FConnection);
        return error.empty();
    }

    // The first value of the first row; a failure is kept in Error.
    QByteArray Exec(const QString& sql, std::string& error)
    {
        PGresult* result = PQexec(FConnection, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(result);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok && error.empty())
            error = PQresultErrorMessage(result);
        QByteArray value = ok && PQntuples(result) > 0 ? QByteArray(PQgetvalue(result, 0, 0)) : QByteArray();
        PQclear(result);
        return value;
    }

private:
    PGconn* FConnection;
};

// Customer c is in country c mod 5 of US, UK, DE, US, FR; order o belongs to
// customer 1001 + (o * 7919) mod 10000, as in the other benchmarks. The rows
// reach the shards through the partitioned table, by the hash of the order
// number.
bool MakeData(std::string& error)
{
    const QString ordersColumns = R"(("OrderNo" integer, "CustNo" integer, "ItemsTotal" double precision))";
    const QString orderRows = "SELECT o, 1001 + (o::bigint * 7919) % 10000, ((o::bigint * 104729) % 1000000) / 100.0 "
                              "FROM generate_series(1, 1000000) AS o";
    TAdminConnection admin(ConnectionInfo());
    if (!admin.Ok(error))
        return false;
    admin.Exec("SELECT pg_advisory_lock(4244)", error);
    if (admin.Exec("SELECT to_regclass('oq_bench_sharded.ready_v1') IS NULL", error) == "t") {
        const QMap<QString, QString> shards = ShardPorts();
        QString partitions;
        int remainder = 0;
        for (const QString& server : shards.keys()) {
            TAdminConnection shard(ShardConnectionInfo(shards[server]));
            if (!shard.Ok(error))
                return false;
            shard.Exec(R"(
                SET client_min_messages = warning;
                DROP SCHEMA IF EXISTS oq_bench_sharded CASCADE;
                CREATE SCHEMA oq_bench_sharded;
                CREATE TABLE oq_bench_sharded."ORDERS" )" + ordersColumns + ";", error);
            partitions += QStringLiteral(R"(
                CREATE FOREIGN TABLE oq_bench_sharded."ORDERS_%1" PARTITION OF oq_bench_sharded."ORDERS"
                    FOR VALUES WITH (MODULUS %2, REMAINDER %1)
                    SERVER %3 OPTIONS (schema_name 'oq_bench_sharded', table_name 'ORDERS');
            )").arg(remainder++).arg(shards.size()).arg(server);
        }
        admin.Exec(QStringLiteral(R"(
            SET client_min_messages = warning;
            BEGIN;
            DROP SCHEMA IF EXISTS oq_bench_sharded CASCADE;
            CREATE SCHEMA oq_bench_sharded;
            CREATE TABLE oq_bench_sharded."CUSTOMER" ("CustNo" integer PRIMARY KEY, "Company" varchar(30),
                                                      "Country" varchar(2));
            INSERT INTO oq_bench_sharded."CUSTOMER"
                SELECT c, 'Company ' || c, (ARRAY['US', 'UK', 'DE', 'US', 'FR'])[c % 5 + 1]
                FROM generate_series(1001, 11000) AS c;
            CREATE TABLE oq_bench_sharded."ORDERS" %1 PARTITION BY HASH ("OrderNo");
            %3
            INSERT INTO oq_bench_sharded."ORDERS" %2;
            CREATE TABLE oq_bench_sharded."ORDERS_LOCAL" %1;
            INSERT INTO oq_bench_sharded."ORDERS_LOCAL" %2;
            CREATE TABLE oq_bench_sharded.ready_v1 ();
            COMMIT;
            ANALYZE oq_bench_sharded."CUSTOMER";
            ANALYZE oq_bench_sharded."ORDERS";
            ANALYZE oq_bench_sharded."ORDERS_LOCAL";
        )").arg(ordersColumns, orderRows, partitions), error);
    }
    admin.Exec("SELECT pg_advisory_unlock(4244)", error);
    return error.empty();
}

bool Ready(benchmark::State& state)
{
    if (ServerParams().isEmpty() || ShardPorts().size() != 2) {
        state.SkipWithError("no sharded server: OQ_TEST_PG_HOST, _PORT, _DATABASE, _USER and OQ_TEST_PG_SHARDS "
                            "(two shards) are not set");
        return false;
    }
    static std::string error;
    static const bool made = MakeData(error);
    if (!made)
        state.SkipWithError(error.c_str());
    return made;
}

// Through the engine: connect, translate, open, read every row with every
// value converted to its field's kind, as a grid or an export needs it.
// The server does the work: iterations are counted by the clock, not by
// this process's CPU time.
void BM_Sharded_TQuery(benchmark::State& state)
{
    if (!Ready(state))
        return;
    TSession session;
    session.AddAlias("PG", "POSTGRESQL", ServerParams());
    for (auto _ : state) {
        TQuery query;
        query.SetDBSession(&session);
        query.UniDirectional = true;
        query.SQL().Assign(GroupedSQL(OrdersTable(state)));
        try {
            query.Open();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        double sum = 0;
        for (; !query.Eof(); query.Next())
            sum += query.Fields(2)->Value().toDouble();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Sharded_TQuery)->ArgName("sharded")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

// psql running the native SQL, output to /dev/null (unaligned, no headers).
// Process start and connection included, as they are for the engine.
void BM_Sharded_Psql(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const QMap<QString, QString> p = ServerParams();
    const QString sql = QString::fromUtf8(NativeSQL(OrdersTable(state)));
    for (auto _ : state) {
        QProcess psql;
        psql.setStandardOutputFile(QProcess::nullDevice());
        psql.start("psql", {"-X", "-q", "-A", "-t", "-h", p["host"], "-p", p["port"], "-U", p["user"], "-d",
                            p["database"], "-c", sql});
        if (!psql.waitForFinished(-1) || psql.exitCode() != 0) {
            state.SkipWithError("psql failed");
            return;
        }
    }
}
BENCHMARK(BM_Sharded_Psql)->ArgName("sharded")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
