// The MARIADB driver (Qt SQL's MySQL driver) against the server's own
// client: the demonstration query (join, DISTINCT, ORDER BY) over 1,000,000
// orders of 10,000 customers through TQuery, every row and every field
// read, and the same native SQL run by the mariadb client printing every
// row to /dev/null. The server comes from OQ_TEST_MARIADB_HOST, _PORT,
// _DATABASE, _USER and _OPTIONS (scripts/mariadb-server run makes one);
// without them every case is skipped. The data is made on the first run
// (tables oq_bench_customer and oq_bench_orders).

#include "DemonstrationQuery.h"
#include "Field.h"
#include "Query.h"
#include "Session.h"
#include "MariaDBTestServer.h"

#include <QProcess>

#include <benchmark/benchmark.h>

using namespace orvoquery;

namespace {

// The text TQuery sends the server for the demonstration query.
const char kNativeSQL[] =
    "SELECT DISTINCT CUSTOMER.`CustNo` AS CustNo, ORDERS.`OrderNo` AS OrderNo, "
    "CUSTOMER.`Company` AS Company, ORDERS.`ItemsTotal` AS ItemsTotal "
    "FROM `oq_bench_customer` CUSTOMER, `oq_bench_orders` ORDERS "
    "WHERE (CUSTOMER.`CustNo` = ORDERS.`CustNo`) ORDER BY CustNo ASC, OrderNo ASC";

// Same rows as the engine benchmark: order i belongs to customer
// 1001 + (i * 7919) mod 10000.
bool Ready(benchmark::State& state)
{
    if (MariaDBParams().isEmpty()) {
        state.SkipWithError("no server: OQ_TEST_MARIADB_HOST, _PORT, _DATABASE and _USER are not set");
        return false;
    }
    static QString error;
    static const bool made = [] {
        QStringList rows;
        if (!RunMariaDBClient(R"(
            SELECT GET_LOCK('oq_bench', 600) INTO @locked;
            CREATE TABLE IF NOT EXISTS oq_bench_customer (CustNo INT PRIMARY KEY, Company VARCHAR(30));
            INSERT IGNORE INTO oq_bench_customer SELECT seq, CONCAT('Company ', seq) FROM seq_1001_to_11000;
            CREATE TABLE IF NOT EXISTS oq_bench_orders (OrderNo INT PRIMARY KEY, CustNo INT, ItemsTotal DOUBLE,
                                                        INDEX (CustNo));
            INSERT IGNORE INTO oq_bench_orders
                SELECT seq, 1001 + (seq * 7919) % 10000, ((seq * 104729) % 1000000) / 100.0 FROM seq_1_to_1000000;
            ANALYZE TABLE oq_bench_customer, oq_bench_orders;
            SELECT RELEASE_LOCK('oq_bench') INTO @released;
        )", rows, error))
            return false;
        return RunMariaDBClient("SELECT COUNT(*) FROM oq_bench_orders", rows, error) && rows == QStringList{"1000000"};
    }();
    if (!made)
        state.SkipWithError(qPrintable(QStringLiteral("the benchmark's tables could not be made: ") + error));
    return made;
}

// Through the engine: connect, translate, run, read every field of every
// row as a Qt value of its kind, as an export needs it.
void BM_MariaDB_TQuery(benchmark::State& state)
{
    if (!Ready(state))
        return;
    TSession session;
    session.AddAlias("MDB", "MARIADB", MariaDBParams());
    for (auto _ : state)
        RunDemonstrationQuery(session, ":MDB:oq_bench_", TReading::AllFields, state);
}
BENCHMARK(BM_MariaDB_TQuery)->UseRealTime()->Unit(benchmark::kMillisecond);

// The server's own client running the native SQL, every row printed
// (tab-separated) to /dev/null. Process start and connection included, as
// they are for the engine.
void BM_MariaDB_Client(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const QMap<QString, QString> p = MariaDBParams();
    for (auto _ : state) {
        QProcess client;
        client.setStandardOutputFile(QProcess::nullDevice());
        client.start("mariadb", {"--defaults-file=" + p["optionfile"], "--batch", "--skip-column-names",
                                 "--database=" + p["database"], "--execute=" + QString::fromLatin1(kNativeSQL)});
        if (!client.waitForFinished(-1) || client.exitCode() != 0) {
            state.SkipWithError("the mariadb client failed");
            return;
        }
    }
}
BENCHMARK(BM_MariaDB_Client)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
