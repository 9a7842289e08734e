// Stopping long statements in every engine: a cancel from the progress
// window, an alias's timeout=, the local engine's memory ceiling, and a
// server statement left running by a result that is closed.

#include "QtPrinters.h"

#include "EngineFixture.h"
#include "LongWork.h"
#include "PostgresTestData.h"
#include "PostgresTestServer.h"
#include "Query.h"
#include "SQLiteCursor.h"
#include "Session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using namespace orvoquery;

namespace {

const QString AccessFiles = QStringLiteral(OQ_TEST_ACCESS_DIR);

// A window program's observer that presses Cancel at the first chance,
// remembering when.
class TCancellingObserver : public TLongWork::TObserver {
public:
    TCancellingObserver() { TLongWork::SetObserver(this); }
    ~TCancellingObserver() override { TLongWork::SetObserver(nullptr); }
    void Progress(qint64) override
    {
        if (!Pressed.isValid()) {
            Pressed.start();
            TLongWork::Cancel();
        }
    }
    void Finished() override {}
    QElapsedTimer Pressed;
};

// A statement that runs for minutes in its engine.
struct TSlowCase {
    const char* Name;
    const char* Database;
    const char* Sql;
};

void PrintTo(const TSlowCase& c, std::ostream* out)
{
    *out << c.Name;
}

const TSlowCase SlowCases[] = {
    {"LocalEngine", "SALES",
     "SELECT COUNT(*) FROM (WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 4000000000) "
     "SELECT n FROM r)"},
    // Paradox, CSV and xBase files read by the engine's table readers.
    {"DesktopFiles", "DBDEMOS",
     "SELECT COUNT(*) FROM ':DBDEMOS:ITEMS' a, ':DBDEMOS:ORDERS' b, ':DBDEMOS:CUSTOMER' c, ':DBDEMOS:EMPLOYEE' d"},
    {"Access", "NWIND",
     "SELECT COUNT(*) FROM ':NWIND:Orders' a, ':NWIND:Order Details' b, ':NWIND:Customers' c, ':NWIND:Shippers' d"},
    {"Server", "PG", "SELECT pg_sleep(3600.25) IS NULL"},
};

// How many statements the test server runs for backends that Condition
// picks.
int ServerRuns(const QString& condition)
{
    TAdminConnection admin;
    return admin
        .Exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND (%1) "
                             "AND pid <> pg_backend_pid()")
                  .arg(condition))
        .toInt();
}

// Ends what an earlier run that failed left running on the server.
void EndServerStatements(const QString& condition)
{
    TAdminConnection admin;
    admin.Exec(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE (%1) "
                              "AND pid <> pg_backend_pid()")
                   .arg(condition));
}

// The number of such statements once it is Expected, or after a few
// seconds (a backend starts a statement, and ends a cancelled one at its
// next check, a moment after it is asked to).
int ServerRunsAfterAWhile(const QString& condition, int expected)
{
    int running = ServerRuns(condition);
    for (int i = 0; i < 50 && running != expected; ++i) {
        QThread::msleep(100);
        running = ServerRuns(condition);
    }
    return running;
}

class StoppingTest : public EngineFixture, public testing::WithParamInterface<TSlowCase> {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        const QString database = GetParam().Database;
        if (database == "NWIND") {
            if (!QFile::exists(QDir(AccessFiles).filePath("nwind.mdb")))
                GTEST_SKIP() << "no Access test files in " << AccessFiles.toStdString();
            Params = {{"path", QDir(AccessFiles).filePath("nwind.mdb")}};
            Driver = "MSACCESS";
        } else if (database == "PG") {
            if (ServerParams().isEmpty())
                GTEST_SKIP() << "no test server: OQ_TEST_PG_HOST, _PORT, _DATABASE and _USER are not set";
            MakeTestData();
            EndServerStatements("query LIKE '%pg_sleep(3600.25)%'");
            Params = ServerParams();
            Driver = "POSTGRESQL";
        } else if (database == "DBDEMOS") {
            Params = {{"path", SampleDataPath()}};
            Driver = "STANDARD";
        } else {
            Params = {{"path", SalesFile}};
            Driver = "SQLITE";
        }
        Session.AddAlias(database, Driver, Params);
        Query.SetDBSession(&Session);
        Query.SetDatabaseName(database);
        Query.SQL().SetText(GetParam().Sql);
    }

    // The error Query.Open ended with; empty when it opened.
    QString OpenError(bool* timedOut = nullptr)
    {
        try {
            Query.Open();
        } catch (const EWorkStopped& e) {
            if (timedOut)
                *timedOut = e.TimedOut();
            return e.Message();
        } catch (const EDatabaseError& e) {
            return "not stopped: " + e.Message();
        }
        return QString();
    }

    QString Driver;
    QMap<QString, QString> Params;
    TQuery Query;
};

} // namespace

TEST_P(StoppingTest, CancelStopsTheStatementWhereItRuns)
{
    TCancellingObserver observer;
    bool timedOut = true;
    EXPECT_EQ(OpenError(&timedOut), "The statement was cancelled");
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(Query.Active());
    ASSERT_TRUE(observer.Pressed.isValid());
    RecordProperty("CancelLatencyMs", int(observer.Pressed.elapsed()));
    std::printf("cancel latency %s: %lld ms\n", GetParam().Name, qint64(observer.Pressed.elapsed()));
    if (QString(GetParam().Database) == "PG") {
        EXPECT_EQ(ServerRunsAfterAWhile("query LIKE '%pg_sleep(3600.25)%'", 0), 0);
    }
    // The engine is free for the next statement.
    Query.SQL().SetText("SELECT 1 AS n");
    EXPECT_NO_THROW(Query.Open());
}

TEST_P(StoppingTest, AnAliasTimeoutEndsTheStatementWithItsReason)
{
    Params.insert("timeout", "0.3");
    Session.AddAlias(GetParam().Database, Driver, Params);
    bool timedOut = false;
    const QString error = OpenError(&timedOut);
    EXPECT_TRUE(timedOut) << error.toStdString();
    EXPECT_EQ(error, QStringLiteral("The statement ran longer than the 0.3 seconds that alias %1 allows "
                                    "(timeout=0.3 in the alias file) and was stopped")
                         .arg(GetParam().Database));
    if (QString(GetParam().Database) == "PG") {
        EXPECT_EQ(ServerRunsAfterAWhile("query LIKE '%pg_sleep(3600.25)%'", 0), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, StoppingTest, testing::ValuesIn(SlowCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EngineFixture, ARunawayStatementEndsAtTheMemoryCeiling)
{
    // UNION keeps every row it produced, to drop repeats: without a ceiling
    // it grows until the machine runs out of memory.
    const qint64 before = SQLiteMemoryLimit();
    SetSQLiteMemoryLimit(48 * 1024 * 1024);
    TQuery query;
    query.SetDBSession(&Session);
    query.SetDatabaseName("SALES");
    query.SQL().SetText(
        "SELECT COUNT(*) FROM (WITH RECURSIVE r(n) AS (SELECT 1 UNION SELECT n + 1 FROM r) SELECT n FROM r)");
    QString error;
    try {
        query.Open();
    } catch (const EDatabaseError& e) {
        error = e.Message();
    }
    SetSQLiteMemoryLimit(before);
    EXPECT_EQ(error, "The statement needs more memory than the engine may use (48 MB; the setting "
                     "ORVOQUERY_MEMORY_LIMIT_MB raises it) and was stopped");
    query.SQL().SetText("SELECT COUNT(*) AS n FROM [CUSTOMER]");
    EXPECT_NO_THROW(query.Open());
}

TEST(ServerStatementTest, ClosingAResultCancelsTheBatchTheServerIsStillReading)
{
    if (ServerParams().isEmpty())
        GTEST_SKIP() << "no test server: OQ_TEST_PG_HOST, _PORT, _DATABASE and _USER are not set";
    // The backend is told by the alias in its application name; its
    // statement is the FETCH, not the query.
    const QString backend = "application_name = 'Orvo Query PGCLOSE'";
    EndServerStatements(backend);
    // The first batch comes at once; the one asked for ahead of time
    // sleeps on its first row.
    TSession session;
    session.AddAlias("PGCLOSE", "POSTGRESQL", ServerParams());
    TQuery query;
    query.SetDBSession(&session);
    query.SetDatabaseName("PGCLOSE");
    query.SQL().SetText("SELECT n, CASE WHEN n > 1000 THEN pg_sleep(3600.5) END AS s "
                        "FROM generate_series(1, 5000) AS n");
    query.Open();
    ASSERT_FALSE(query.Eof());
    ASSERT_EQ(ServerRunsAfterAWhile(backend, 1), 1);
    query.Close();
    EXPECT_EQ(ServerRunsAfterAWhile(backend, 0), 0);
}
