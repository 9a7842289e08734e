#include "QtPrinters.h"

#include "OrvoQuery.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TRun {
    int ExitCode;
    QString Out;
    QString Err;
};

TRun RunTool(const QStringList& args)
{
    QProcess process;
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
    }

    QTemporaryDir Dir;
    QString File;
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
        {{"--driver", "SALES=MSACCESS", "--driver", "OTHER=STANDARD"},
         "SELECT DISTINCT\n\tCUSTOMER.[Company] AS Company\nFROM\n"
         "\t[CUSTOMER] CUSTOMER LEFT OUTER JOIN [ORDERS] ORDERS\n"
         "\tON (CUSTOMER.[CustNo] = ORDERS.[CustNo])\nORDER BY\n\tCUSTOMER.[Company] DESC\n"},
    };
    for (const auto& c : cases) {
        const TRun run = RunTool(QStringList{"sql", File} + c.Options);
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        EXPECT_EQ(run.Out, c.Out);
    }
}

TEST_F(OQToolTest, DumpShowsEveryRecord)
{
    const TRun run = RunTool({"dump", File});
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
        {{"sql"}, 2, {}},
        {{"sql", File, "--driver"}, 2, {}},
        {{"sql", File, "--driver", "NOEQUALS"}, 2, {}},
        {{"frobnicate", File}, 2, {}},
    };
    for (const auto& c : cases) {
        const TRun run = RunTool(c.Args);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Args.join(' ').toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
        if (c.ExitCode == 1)
            EXPECT_EQ(run.Err, c.Err);
        else
            EXPECT_TRUE(run.Err.startsWith("usage: oqtool")) << run.Err.toStdString();
    }
}
