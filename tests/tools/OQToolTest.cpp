#include "QtPrinters.h"

#include "OrvoQuery.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

struct TRun {
    int ExitCode;
    QString Out;
    QString Err;
};

TRun RunTool(const QStringList& args, const QString& configHome)
{
    QProcess process;
    // The user's own alias file stays out of the tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", configHome);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(OQTOOL_PATH), args);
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
        aliases.write("[SALES]\ndriver=SQLITE\npath=sales.sqlite\n");
    }

    TRun Run(const QStringList& args) { return RunTool(args, Dir.filePath("config")); }

    QTemporaryDir Dir;
    QString File;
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
    };
    for (const auto& c : cases) {
        const TRun run = Run(QStringList{"--aliases", AliasFile, "sql", File} + c.Options);
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        EXPECT_EQ(run.Out, c.Out);
    }
}

TEST_F(OQToolTest, DumpShowsEveryRecord)
{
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
        {{"--aliases"}, 2, {}},
        {{"aliases", "--aliases"}, 2, {}},
        {{"aliases", "--aliases="}, 2, {}},
        {{"--aliases", AliasFile, "aliases", "--aliases", AliasFile}, 2, {}},
        {{"tables"}, 2, {}},
        {{"sql"}, 2, {}},
        {{"sql", File, "--driver"}, 2, {}},
        {{"sql", File, "--driver", "NOEQUALS"}, 2, {}},
        {{"frobnicate", File}, 2, {}},
    };
    for (const auto& c : cases) {
        const TRun run = Run(c.Args);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Args.join(' ').toStdString();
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
    EXPECT_EQ(run.Out, "Company\nCedar\nBirch\n\"Alder, \"\"the elder\"\"\"\n");
}

TEST_F(OQToolTest, AliasesAndTablesAreListed)
{
    TRun run = Run({"--aliases", AliasFile, "aliases"});
    EXPECT_EQ(run.Out, "SALES\tSQLITE\nDBDEMOS\tSTANDARD\n");
    run = Run({"--aliases", AliasFile, "tables", "SALES"});
    EXPECT_EQ(run.Out, "CUSTOMER\nORDERS\n");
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
    const TRun sql = Run({"sql", File, "--driver", "SALES=MSACCESS", "--aliases", AliasFile});
    EXPECT_EQ(sql.ExitCode, 0) << sql.Err.toStdString();
    EXPECT_TRUE(sql.Out.contains("[CUSTOMER]")) << sql.Out.toStdString();
}
