/*
 * Starts the oqtool executable at OQTOOL_PATH as a child process and checks its exit code,
 * standard output and standard error. OQToolTest's SetUp writes the query file q.oqf, which
 * left-joins CUSTOMER to ORDERS under the alias SALES. It also writes a SQLite database with three
 * customers and three orders, and an alias file naming that database; tests hand this file over
 * with --aliases or rewrite it. RunTool points XDG_CONFIG_HOME at a folder in the temporary
 * directory, so no user alias file is read. OQToolStopTest builds a view whose query never
 * finishes, signals the tool while the query runs, and expects the status 128 plus the signal.
 */
#include "QtPrinters.h"

#include "OrvoQuery.h"
#include "Session.h"
#include "platform/db/drivers/PostgresTestData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sqlite3.h>
#include <sys/types.h>

using namespace orvoquery;

namespace {

struct TRun {
    // Exit code of the run; the two texts after it are standard output and standard error, each
    // decoded as UTF-8.
    int ExitCode;
    QString Out;
    QString Err;
};

TRun RunTool(const QStringList& args, const QString& configHome)
{
    QProcess process;
    // The user's own alias file stays out of the tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // configHome is a folder that is never created, so the default alias file there does not exist
    // and only a file passed with --aliases supplies aliases.
    environment.insert("XDG_CONFIG_HOME", configHome);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(OQTOOL_PATH), args);
    // The run gets up to 30 seconds. A timeout fails the expectation but still returns whatever
    // output was read.
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class OQToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        TOrvoQuery query;
        for (const char* name : {"CUSTOMER", "ORDERS"}) {
            const auto table = MakeTableRec("SALES", name, name);
            query.OQTables().Add(&table);
        }
        // A left outer join; the dump test expects it printed as JoinKind 6.
        const auto link = MakeLinkRec(jkLeftOuter, "CUSTOMER", "CustNo", "ORDERS", "CustNo");
        query.OQTableLinks().Add(&link);
        const auto field = MakeFieldRec("CUSTOMER.'Company'", "Company");
        query.OQFields().Add(&field);
        const auto sort = MakeSortRec(sdDescending, "Company");
        query.OQSorts().Add(&sort);
        File = Dir.filePath("q.oqf");
        query.SaveToFile(File);

        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Dir.filePath("sales.sqlite").toUtf8().constData(), &db), SQLITE_OK);
        // Customer 1's Company holds a comma and double quotes, so CSV output must quote it and
        // double the inner quotes: Alder, "the elder" becomes "Alder, ""the elder""". Birch has no
        // order, so only the outer join keeps it.
        ASSERT_EQ(sqlite3_exec(db, R"(
            CREATE TABLE CUSTOMER (CustNo INTEGER, Company VARCHAR(30));
            INSERT INTO CUSTOMER VALUES (1, 'Alder, "the elder"'), (2, 'Birch'), (3, 'Cedar');
            CREATE TABLE ORDERS (OrderNo INTEGER, CustNo INTEGER);
            INSERT INTO ORDERS VALUES (10, 1), (11, 1), (12, 3);)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        QFile aliases(AliasFile);
        ASSERT_TRUE(aliases.open(QIODevice::WriteOnly));
        // The path is relative. The aliases test takes its resolved form from a TSession loading
        // this same file rather than spelling it out.
        aliases.write("[SALES]\ndriver=SQLITE\npath=sales.sqlite\n");
    }

    TRun Run(const QStringList& args) { return RunTool(args, Dir.filePath("config")); }

    QTemporaryDir Dir;
    QString File;
    // Initialised from Dir, which is declared before it and so exists by then; declaring AliasFile
    // first would call filePath on an unconstructed directory.
    QString AliasFile = Dir.filePath("aliases.ini");
};

} // namespace

TEST_F(OQToolTest, SqlPrintsTheTextOfEitherDialect)
{
    const struct {
        QStringList Options;
        QString Out;
    } cases[] = {
        {{},
         "SELECT DISTINCT\n\tCUSTOMER.'Company' AS Company\nFROM\n"
         "\t':SALES:CUSTOMER' CUSTOMER LEFT OUTER JOIN ':SALES:ORDERS' ORDERS\n"
         "\tON (CUSTOMER.'CustNo' = ORDERS.'CustNo')\nORDER BY\n\tCompany DESC\n"},
        {{"--driver", "SALES=MSACCESS", "--driver", "OTHER=SQLITE"},
         "SELECT DISTINCT\n\tCUSTOMER.[Company] AS Company\nFROM\n"
         "\t[CUSTOMER] CUSTOMER LEFT OUTER JOIN [ORDERS] ORDERS\n"
         "\tON (CUSTOMER.[CustNo] = ORDERS.[CustNo])\nORDER BY\n\tCUSTOMER.[Company] DESC\n"},
        // The local engine receives the text as written.
        {{"--as-sent"},
         "SELECT DISTINCT\n\tCUSTOMER.'Company' AS Company\nFROM\n"
         "\t':SALES:CUSTOMER' CUSTOMER LEFT OUTER JOIN ':SALES:ORDERS' ORDERS\n"
         "\tON (CUSTOMER.'CustNo' = ORDERS.'CustNo')\nORDER BY\n\tCompany DESC\n"},
    };
    for (const auto& c : cases) {
        // --aliases stands before the command, and each case's options follow the file.
        const TRun run = Run(QStringList{"--aliases", AliasFile, "sql", File} + c.Options);
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        EXPECT_EQ(run.Out, c.Out);
    }
}

TEST_F(OQToolTest, DumpShowsEveryRecord)
{
    // No --aliases is given: dump reads the stored definition without resolving any alias.
    const TRun run = Run({"dump", File});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out,
              "Version 10\nDuplicate true\nTables 2\n"
              "  0: Database \"SALES\", TableName \"CUSTOMER\", Alias \"CUSTOMER\"\n"
              "  1: Database \"SALES\", TableName \"ORDERS\", Alias \"ORDERS\"\n"
              "Links 1\n  0: CUSTOMER.CustNo -> ORDERS.CustNo, JoinKind 6 Left Outer Join (*=)\n"
              "Fields 1\n  0: SelectExpr \"CUSTOMER.'Company'\", ColumnName \"Company\"\n"
              "Criterias 0\nGroups 0\nSorts 1\n  0: \"Company\" DESC\n");
}

TEST_F(OQToolTest, FailuresGoToStandardErrorWithTheirStatus)
{
    const QString missing = Dir.filePath("missing.oqf");
    const struct {
        QStringList Args;
        int ExitCode;
        QString Err;
    } cases[] = {
        {{"sql", missing}, 1, "Can't open file " + missing + ".\n"},
        {{"dump", missing}, 1, "Can't open file " + missing + ".\n"},
        {{"sql", File}, 1, "Invalid alias name SALES\n"},
        {{"tables", "NOSUCH"}, 1, "Invalid alias name NOSUCH\n"},
        {{"aliases", "--aliases", Dir.filePath("missing.ini")}, 1,
         "Cannot read the alias file " + Dir.filePath("missing.ini") + ": it does not exist\n"},
        {{"--aliases"}, 2, {}},
        {{"aliases", "--aliases"}, 2, {}},
        {{"aliases", "--aliases="}, 2, {}},
        {{"--aliases", AliasFile, "aliases", "--aliases", AliasFile}, 2, {}},
        {{"tables"}, 2, {}},
        {{"sql"}, 2, {}},
        {{"sql", File, "--driver"}, 2, {}},
        {{"sql", File, "--driver", "NOEQUALS"}, 2, {}},
        {{"sql", File, "--as-sent", "--as-sent"}, 2, {}},
        {{"run", File, "--as-sent"}, 2, {}},
        {{"frobnicate", File}, 2, {}},
    };
    for (const auto& c : cases) {
        const TRun run = Run(c.Args);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Args.join(' ').toStdString();
        // No case writes anything to standard output, whatever its status.
        EXPECT_TRUE(run.Out.isEmpty());
        if (c.ExitCode == 1)
            EXPECT_EQ(run.Err, c.Err);
        else
            EXPECT_TRUE(run.Err.startsWith("usage: oqtool")) << run.Err.toStdString();
    }
}

TEST_F(OQToolTest, RunPrintsTheResultAsCsv)
{
    const TRun run = Run({"--aliases", AliasFile, "run", File});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The join gives Alder once per order (10 and 11), Birch once with no order, and Cedar once.
    // DISTINCT collapses these to three names, and the descending sort gives Cedar, Birch, Alder.
    EXPECT_EQ(run.Out, "Company\nCedar\nBirch\n\"Alder, \"\"the elder\"\"\"\n");
}

TEST_F(OQToolTest, AliasesAndTablesAreListed)
{
    TRun run = Run({"--aliases", AliasFile, "aliases"});
    const TAliasInfo sales = [&] {
        TSession session;
        session.LoadAliasFile(AliasFile);
        return session.GetAliasInfo("SALES");
    }();
    // DBDEMOS with the STANDARD driver is listed after SALES even though the alias file does not
    // name it; its path is expected to be SampleDataPath().
    EXPECT_EQ(run.Out, "SALES\tSQLITE\t" + sales.Path() + "\nDBDEMOS\tSTANDARD\t" + SampleDataPath() + "\n");
    run = Run({"--aliases", AliasFile, "tables", "SALES"});
    // The table names are read from the SQLite database the SALES alias points at.
    EXPECT_EQ(run.Out, "CUSTOMER\nORDERS\n");
}

// Aliases added and removed from a shell: the user's other sections and
// comments stay, in their order, and a refused change leaves the file as it
// was.
TEST_F(OQToolTest, AliasAddAndRemoveEditTheAliasFileInPlace)
{
    // Two sections, each led by a comment line, so the cases can check which comments and blank
    // lines survive an edit.
    const QByteArray start = "; my databases\n[SALES]\ndriver=SQLITE\npath=sales.sqlite\n\n"
                             "; the shop's files\n[SHOP]\ndriver=STANDARD\npath=./\n";
    const auto write = [&](const QByteArray& text) {
        QFile file(AliasFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    const auto read = [&] {
        QFile file(AliasFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };
    const QString mdb = QStringLiteral(OQ_TEST_ACCESS_DIR "/nwind.mdb");
    const struct {
        QStringList Args;
        int ExitCode;
        QByteArray After; // empty: as it was
        QString Err;
    } cases[] = {
        {{"alias", "add", "NW", "--driver", "msaccess", "--path", mdb}, 0,
         start + "\n[NW]\ndriver=MSACCESS\npath=" + mdb.toUtf8() + "\n", {}},
        {{"alias", "add", "Local", "--path", "data", "--driver", "STANDARD"}, 0,
         start + "\n[Local]\ndriver=STANDARD\npath=" + QDir::current().absoluteFilePath("data").toUtf8() + "/\n", {}},
        {{"alias", "add", "PG", "--driver", "POSTGRESQL", "--host", "db.example", "--port", "5433", "--database",
          "shop", "--user", "clerk"},
         0, start + "\n[PG]\ndriver=POSTGRESQL\ndatabase=shop\nhost=db.example\nport=5433\nuser=clerk\n", {}},
        {{"alias", "remove", "SALES"}, 0, "; my databases\n; the shop's files\n[SHOP]\ndriver=STANDARD\npath=./\n", {}},
        {{"alias", "remove", "SHOP"}, 0, "; my databases\n[SALES]\ndriver=SQLITE\npath=sales.sqlite\n", {}},
        {{"alias", "add", "SALES", "--driver", "SQLITE", "--path", "x"}, 1, {},
         "The alias SALES is already in " + AliasFile + "\n"},
        {{"alias", "add", "X", "--driver", "FOXPRO", "--path", "x"}, 1, {}, "Unknown driver FOXPRO\n"},
        {{"alias", "add", "A:B", "--driver", "SQLITE", "--path", "x"}, 1, {},
         "The alias name A:B holds ':', which an alias name cannot hold\n"},
        {{"alias", "add", "X", "--driver", "SQLITE"}, 1, {}, "The driver SQLITE needs --path\n"},
        {{"alias", "remove", "NOSUCH"}, 1, {}, "There is no alias NOSUCH in " + AliasFile + "\n"},
        {{"alias", "add", "X", "--path", "x"}, 2, {}, {}},
        {{"alias", "add", "X", "--driver", "SQLITE", "--password", "secret"}, 2, {}, {}},
        {{"alias", "rename", "SALES"}, 2, {}, {}},
    };
    for (const auto& c : cases) {
        // Each case starts from the same text, so no case depends on the one before.
        write(start);
        const TRun run = Run(QStringList{"--aliases", AliasFile} + c.Args);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Args.join(' ').toStdString() << ": " << run.Err.toStdString();
        // An empty After means the file must still equal start, which is also what every refused
        // case expects.
        EXPECT_EQ(read(), c.After.isEmpty() ? start : c.After) << c.Args.join(' ').toStdString();
        // Only failures with status 1 have their message compared; usage errors are covered by the
        // failures test.
        if (c.ExitCode == 1) {
            EXPECT_EQ(run.Err, c.Err);
        }
    }

    // An alias added from the shell serves a query saved with its tables,
    // run in a process of its own.
    write(start);
    ASSERT_EQ(Run({"--aliases", AliasFile, "alias", "add", "NW", "--driver", "MSACCESS", "--path", mdb}).ExitCode, 0);
    TOrvoQuery query;
    const auto table = MakeTableRec("NW", "Shippers", "Shippers");
    query.OQTables().Add(&table);
    const auto field = MakeFieldRec("Shippers.[CompanyName]", "CompanyName");
    query.OQFields().Add(&field);
    query.SaveToFile(Dir.filePath("shippers.oqf"));
    // The saved query names only the alias NW, so it runs only if the alias that oqtool added can
    // be read by a later process.
    const TRun shippers = Run({"--aliases", AliasFile, "run", Dir.filePath("shippers.oqf")});
    EXPECT_EQ(shippers.ExitCode, 0) << shippers.Err.toStdString();
    EXPECT_TRUE(shippers.Out.startsWith("CompanyName\n")) << shippers.Out.toStdString();
    // A header plus at least two rows.
    EXPECT_GE(shippers.Out.count('\n'), 3);

    // A file with a fault is not touched; a missing one is made.
    write("[SALES]\n[SALES]\n");
    EXPECT_EQ(Run({"--aliases", AliasFile, "alias", "add", "NW", "--driver", "MSACCESS", "--path", mdb}).ExitCode, 1);
    EXPECT_EQ(read(), "[SALES]\n[SALES]\n");
    const QString fresh = Dir.filePath("new/folder/aliases.ini");
    // The folders new/folder do not exist yet; the add is expected to create them along with the
    // file.
    EXPECT_EQ(Run({"--aliases", fresh, "alias", "add", "NW", "--driver", "MSACCESS", "--path", mdb}).ExitCode, 0);
    const TRun listed = Run({"--aliases", fresh, "tables", "NW"});
    EXPECT_TRUE(listed.Out.startsWith("Categories\nCustomers\n")) << listed.Err.toStdString();
}

TEST_F(OQToolTest, AliasFileMayStandBeforeOrAfterTheCommand)
{
    const QStringList lines[] = {
        {"--aliases", AliasFile, "run", File},
        {"run", File, "--aliases", AliasFile},
        {"run", "--aliases", AliasFile, File},
        {"run", File, "--aliases=" + AliasFile},
    };
    for (const QStringList& args : lines) {
        const TRun run = Run(args);
        EXPECT_EQ(run.ExitCode, 0) << args.join(' ').toStdString() << ": " << run.Err.toStdString();
        EXPECT_EQ(run.Out, "Company\nCedar\nBirch\n\"Alder, \"\"the elder\"\"\"\n") << args.join(' ').toStdString();
    }
    // --driver and --aliases mix in one line; the bracketed name shows the driver override took
    // effect.
    const TRun sql = Run({"sql", File, "--driver", "SALES=MSACCESS", "--aliases", AliasFile});
    EXPECT_EQ(sql.ExitCode, 0) << sql.Err.toStdString();
    EXPECT_TRUE(sql.Out.contains("[CUSTOMER]")) << sql.Out.toStdString();
}

namespace {

// A query over one field of a view that never ends: on SQLite a recursion
// without end that finds no row, on the test server a sleep of an hour.
struct TStopCase {
    // Used as the test's name through PrintTo and the name generator below.
    const char* Name;
    // SLOWPG selects the Postgres setup in SetUp; any other value selects SQLite.
    const char* Alias;
    // Sent with kill while the statement runs; the tool must exit with 128 plus this value.
    int Signal;
};

// GoogleTest calls this to print a parameter, so failures name the case rather than dumping its
// bytes.
void PrintTo(const TStopCase& c, std::ostream* out)
{
    *out << c.Name;
}

const TStopCase StopCases[] = {
    {"LocalEngineTerminated", "SLOWDB", SIGTERM},
    {"LocalEngineInterrupted", "SLOWDB", SIGINT},
    {"ServerTerminated", "SLOWPG", SIGTERM},
};

class OQToolStopTest : public testing::TestWithParam<TStopCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        QFile aliases(Dir.filePath("aliases.ini"));
        ASSERT_TRUE(aliases.open(QIODevice::WriteOnly));
        if (QString(GetParam().Alias) == "SLOWPG") {
            const QMap<QString, QString> server = ServerParams();
            // With no server parameters set, the Postgres case is skipped rather than failed.
            if (server.isEmpty())
                GTEST_SKIP() << "no test server: OQ_TEST_PG_HOST, _PORT, _DATABASE and _USER are not set";
            TAdminConnection admin;
            // The advisory lock is held around the check and the creation, so concurrent runs
            // create the view only once; later runs find it with to_regclass and reuse it.
            admin.Exec("SELECT pg_advisory_lock(4243); "
                       "DO $$ BEGIN IF to_regclass('public.oq_slow') IS NULL THEN "
                       "CREATE VIEW oq_slow AS SELECT pg_sleep(3600.75) IS NULL AS n; END IF; END $$; "
                       "SELECT pg_advisory_unlock(4243)");
            aliases.write("[SLOWPG]\ndriver=POSTGRESQL\n");
            // Each server parameter becomes a key=value line of the SLOWPG section.
            for (auto it = server.cbegin(); it != server.cend(); ++it)
                aliases.write((it.key() + "=" + it.value() + "\n").toUtf8());
        } else {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(Dir.filePath("slow.sqlite").toUtf8().constData(), &db), SQLITE_OK);
            // The recursive CTE produces n without end, and WHERE n < 0 matches none of its rows,
            // so the statement never returns a row and runs until stopped.
            ASSERT_EQ(sqlite3_exec(db,
                                   "CREATE VIEW oq_slow AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
                                   "SELECT n + 1 FROM r) SELECT n FROM r WHERE n < 0",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(db);
            aliases.write("[SLOWDB]\ndriver=SQLITE\npath=slow.sqlite\n");
        }
        // Closed so the file is complete on disk before the tool reads it.
        aliases.close();
        TOrvoQuery query;
        const auto table = MakeTableRec(GetParam().Alias, "oq_slow", "oq_slow");
        query.OQTables().Add(&table);
        const auto field = MakeFieldRec("oq_slow.'n'", "n");
        query.OQFields().Add(&field);
        query.SaveToFile(Dir.filePath("slow.oqf"));
    }

    // How many statements of the tool's connection the server still runs.
    static QString ServerStatements()
    {
        TAdminConnection admin;
        // Counts the active server statements whose application_name is that of the tool's SLOWPG
        // connection. A count of "0" after the tool ends means its statement did not outlive it.
        return admin.Exec("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' "
                          "AND application_name = 'Orvo Query SLOWPG'");
    }

    QTemporaryDir Dir;
};

} // namespace

TEST_P(OQToolStopTest, ASignalStopsTheStatementWhereItRunsAndEndsTheTool)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", Dir.filePath("config"));
    process.setProcessEnvironment(environment);
    // The alias file is given after the command, as the tool allows.
    process.start(QStringLiteral(OQTOOL_PATH), {"run", Dir.filePath("slow.oqf"), "--aliases", Dir.filePath("aliases.ini")});
    ASSERT_TRUE(process.waitForStarted());
    // Well into its statement: connected, and the server or the engine busy.
    EXPECT_FALSE(process.waitForFinished(1500)) << process.readAllStandardError().toStdString();
    ::kill(pid_t(process.processId()), GetParam().Signal);
    ASSERT_TRUE(process.waitForFinished(15000));
    // A normal exit shows the tool caught the signal and returned its own status rather than being
    // killed. SIGTERM is 15 on Linux, so the status is 143; SIGINT is 2, giving 130.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 128 + GetParam().Signal);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              QStringLiteral("oqtool: stopped by signal %1\n").arg(GetParam().Signal));
    if (QString(GetParam().Alias) == "SLOWPG") {
        // Cancelled before the tool ended, the statement is gone at once.
        EXPECT_EQ(ServerStatements(), "0");
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, OQToolStopTest, testing::ValuesIn(StopCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(OQToolTest, ImportWritesTheQueryFileOfAStatementOrSaysWhereItCannot)
{
    const QString statement = Dir.filePath("orders.sql");
    QFile sql(statement);
    ASSERT_TRUE(sql.open(QIODevice::WriteOnly));
    sql.write("SELECT c.Company, COUNT(o.OrderNo) AS Orders\n"
              "FROM ':SALES:CUSTOMER' c LEFT JOIN ':SALES:ORDERS' o ON o.CustNo = c.CustNo\n"
              "GROUP BY c.Company HAVING COUNT(o.OrderNo) > 0 ORDER BY Orders DESC, c.Company");
    sql.close();
    // On success, import writes the query file to standard output, which the test saves and runs.
    const TRun import = Run({"--aliases", AliasFile, "import", statement});
    ASSERT_EQ(import.ExitCode, 0) << import.Err.toStdString();
    const QString imported = Dir.filePath("imported.oqf");
    QFile out(imported);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Written back as single-byte characters, one per character of the decoded output.
    out.write(import.Out.toLatin1());
    out.close();
    const TRun run = Run({"--aliases", AliasFile, "run", imported});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Grouped counts: Alder has 2 orders and Cedar 1, and Birch's 0 is dropped by HAVING. Ordering
    // by Orders descending puts Alder first.
    EXPECT_EQ(run.Out, "Company,Orders\n\"Alder, \"\"the elder\"\"\",2\nCedar,1\n");

    // No one to ask which alias is meant: the message names them. An
    // Access table beside another database's is refused at that table.
    QFile aliases(AliasFile);
    ASSERT_TRUE(aliases.open(QIODevice::Append));
    // A second alias, so the first refusal can mix a table of the MSACCESS driver with one of
    // DBDEMOS.
    aliases.write("[NW]\ndriver=MSACCESS\npath=" OQ_TEST_ACCESS_DIR "/nwind.mdb\n");
    aliases.close();
    const struct {
        const char* Sql;
        const char* Error;
    } refusals[] = {
        {"SELECT o.Freight\nFROM ':DBDEMOS:ORDERS' o, ':NW:Customers' c",
         "Line 2, column 27: The table Customers of the Access database NW cannot be joined with tables of DBDEMOS in "
         "one query: a query on an Access database reads that database alone."},
        {"SELECT c.Company\nFROM ':SALES:CUSTOMER' c UNION SELECT 1",
         "Line 2, column 26: UNION cannot be kept in a query definition: import one SELECT at a time."},
        {"SELECT * FROM customer",
         "Line 1, column 15: The table customer is in several aliases (DBDEMOS, SALES): name it as "
         "':ALIAS:customer'."},
    };
    for (const auto& c : refusals) {
        QFile bad(statement);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(c.Sql);
        bad.close();
        const TRun refused = Run({"--aliases", AliasFile, "import", statement});
        EXPECT_EQ(refused.ExitCode, 1);
        EXPECT_TRUE(refused.Out.isEmpty());
        // Every refusal exits with 1, prints nothing to standard output, and prefixes the message
        // with the statement file's name and a colon. The position in each message is the line and
        // column of the offending part of the statement.
        EXPECT_EQ(refused.Err, statement + ": " + c.Error + "\n");
    }
}
