/*
 * Checks that names holding an apostrophe or a closing bracket reach each driver through the SQL
 * that runs. The parameterized fixture makes a table Bob's with a field it's on the sales
 * database, a CSV file of that name in a folder and, when a server is set, a PostgreSQL copy; each
 * alias then opens a builder query over it. A separate test runs hand-written bracketed SQL on
 * SALES.
 */
#include "QtPrinters.h"

#include "DataSetRows.h"
#include "EngineFixture.h"
#include "Exception.h"
#include "OQEditing.h"
#include "OrvoQuery.h"
#include "PostgresTestData.h"
#include "PostgresTestServer.h"
#include "Query.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace orvoquery;

namespace {

// Names with an apostrophe reach every driver intact: an alias O'Neil, a
// table Bob's with a field it's (a file Bob's.csv of a folder).
class QuotedNamesTest : public EngineFixture, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        ExecOnSales(R"(CREATE TABLE "Bob's" ("it's" INTEGER, "x" TEXT);
                       INSERT INTO "Bob's" VALUES (1, 'one'), (2, 'two');)");
        QDir().mkpath(Dir.filePath("files"));
        QFile csv(Dir.filePath("files/Bob's.csv"));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        // The header line gives the field names, and the rows match the SQL tables, so one
        // expected result fits every driver.
        csv.write("it's,x\n1,one\n2,two\n");
        csv.close();
        // The alias names hold apostrophes too: O'Neil reads sales.sqlite and O'Files reads the
        // folder files.
        UseAliasFile(QStringLiteral("[O'Neil]\ndriver=SQLITE\npath=sales.sqlite\n"
                                    "[O'Files]\ndriver=STANDARD\npath=files\n"));
        Database = GetParam();
        if (Database == QLatin1String("O'PG")) {
            // The PostgreSQL case is skipped without a server; its data is made before its alias
            // is added.
            if (ServerParams().isEmpty())
                GTEST_SKIP() << "no test server: OQ_TEST_PG_HOST, _PORT, _DATABASE and _USER are not set";
            MakeTestData();
            MakeQuotedNames();
            Session.AddAlias("O'PG", "POSTGRESQL", ServerParams());
        }
    }

    // The server's copy of Bob's, made once like the rest of its data.
    static void MakeQuotedNames()
    {
        TAdminConnection admin;
        ASSERT_TRUE(admin.Ok()) << admin.Error().toStdString();
        // Lock 4243 is shared with MakePostgresValues and MakeShardedData, so those makers run one
        // at a time. The marker table is made in the same transaction, so it exists only once
        // Bob's is committed.
        admin.Exec("SELECT pg_advisory_lock(4243)");
        if (admin.Exec("SELECT to_regclass('public.oq_quoted_names_v1') IS NULL") == "t")
            admin.Exec(R"(BEGIN;
                          DROP TABLE IF EXISTS "Bob's";
                          CREATE TABLE "Bob's" ("it's" integer, "x" text);
                          INSERT INTO "Bob's" VALUES (1, 'one'), (2, 'two');
                          CREATE TABLE oq_quoted_names_v1 ();
                          COMMIT;)");
        admin.Exec("SELECT pg_advisory_unlock(4243)");
    }

    QString Database;
};

} // namespace

TEST_P(QuotedNamesTest, ATableAndFieldWithApostrophesRunThroughTheGeneratedSql)
{
    TOrvoQuery query;
    query.SetDBSession(&Session);
    // The STANDARD driver names the file with its extension.
    const QString table = Database == QLatin1String("O'Files") ? "Bob's.csv" : "Bob's";
    const auto rec = MakeTableRec(Database, table, "B");
    query.OQTables().Add(&rec);
    // As the Fields page makes them: the expression and its column name.
    for (const char* field : {"it's", "x"}) {
        const TOQFieldChoice choice = BuildFieldExpression(query, "B", field, QString());
        AppendFieldRecord(query, choice.Expression, choice.ColumnName);
    }
    const auto sort = MakeSortRec(sdAscending, "its");
    query.OQSorts().Add(&sort);
    query.UpdateSQL();
    try {
        query.Open();
    } catch (const Exception& e) {
        FAIL() << e.Message().toStdString() << "\n" << query.SQL().Text().toStdString();
    }
    EXPECT_EQ(DataSetRows(query), QStringList({"1|one", "2|two"}));
}

INSTANTIATE_TEST_SUITE_P(Drivers, QuotedNamesTest, testing::Values("O'Neil", "O'Files", "O'PG"),
                         [](const auto& info) {
                             // The apostrophe is dropped from each test name, so O'Neil becomes
                             // ONeil.
                             return QString::fromLatin1(info.param).remove(u'\'').toStdString();
                         });

// A "]" in a bracketed name (Access's dialect) is written twice and still
// names the table and its field.
TEST_F(EngineFixture, BracketedNamesMayHoldAClosingBracket)
{
    ExecOnSales(R"(CREATE TABLE "it]s" ("a]b" INTEGER); INSERT INTO "it]s" VALUES (7);)");
    TQuery query;
    query.SetDBSession(&Session);
    query.SetDatabaseName("SALES");
    // Inside brackets "]]" stands for one "]": [a]]b] names the field a]b and [it]]s] the table
    // it]s, and the filter keeps the row 7.
    query.SQL().Assign({"SELECT T.[a]]b] AS ab FROM [it]]s] T WHERE (T.[a]]b] > 1)"});
    try {
        query.Open();
    } catch (const Exception& e) {
        FAIL() << e.Message().toStdString();
    }
    EXPECT_EQ(DataSetRows(query), QStringList({"7"}));
}
