#include "QtPrinters.h"

#include "EngineFixture.h"
#include "Exception.h"

#include <gtest/gtest.h>

using namespace orvoquery;

using SessionTest = EngineFixture;

TEST_F(SessionTest, AliasFileKeepsFileOrderAndResolvesRelativePaths)
{
    UseAliasFile("; comment\n[ZULU]\ndriver=sqlite\npath=data/z.sqlite\n\n"
                 "[ALPHA]\ndriver=STANDARD\npath=/srv/files/\n[DBDEMOS]\ndriver=STANDARD\npath=demo/\n");
    EXPECT_EQ(Session.GetAliasNames(), (QStringList{"ZULU", "ALPHA", "DBDEMOS"}));
    EXPECT_EQ(Session.GetAliasDriverName("ZULU"), "SQLITE");
    EXPECT_EQ(Session.GetAliasInfo("ZULU").Path(), Dir.filePath("data/z.sqlite"));
    EXPECT_EQ(Session.GetAliasInfo("ALPHA").Path(), "/srv/files/");
    EXPECT_EQ(Session.GetAliasInfo("DBDEMOS").Path(), Dir.filePath("demo") + "/");
}

TEST_F(SessionTest, SampleAliasIsKnownWithoutAFile)
{
    Session.LoadAliasFile(Dir.filePath("missing.ini"));
    EXPECT_EQ(Session.GetAliasNames(), QStringList{"DBDEMOS"});
    EXPECT_EQ(Session.GetAliasDriverName("DBDEMOS"), "STANDARD");
    EXPECT_EQ(Session.GetAliasInfo("DBDEMOS").Path(), SampleDataPath());
}

TEST_F(SessionTest, SampleDataFolderCanBeNamedByTheEnvironment)
{
    const QString folder = Dir.filePath("samples");
    for (const QString& value : {folder, folder + "/"}) {
        qputenv("ORVOQUERY_SAMPLE_DATA", value.toLocal8Bit());
        TSession session;
        session.LoadAliasFile(Dir.filePath("missing.ini"));
        EXPECT_EQ(session.GetAliasInfo("DBDEMOS").Path(), folder + "/") << value.toStdString();
    }
    qunsetenv("ORVOQUERY_SAMPLE_DATA");
    EXPECT_NE(SampleDataPath(), folder + "/");
}

TEST_F(SessionTest, BadAliasFilesAreRefused)
{
    const struct {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"[S]\ndriver=POSTGRESQL\npassword=secret\n", "line 3: passwords are not kept in the alias file"},
        {"driver=SQLITE\n", "line 1: expected [ALIAS] or key=value"},
        {"[S]\njust words\n", "line 2: expected [ALIAS] or key=value"},
    };
    for (const auto& c : cases) {
        const QStringList before = Session.GetAliasNames();
        try {
            UseAliasFile(c.Text);
            ADD_FAILURE() << c.Text;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().endsWith(c.Message)) << e.what();
            EXPECT_FALSE(e.Message().contains("secret"));
        }
        EXPECT_EQ(Session.GetAliasNames(), before);
    }
}

TEST_F(SessionTest, DriverOfANameThatIsNoAliasIsAnError)
{
    for (const char* name : {"NOSUCH", "sales", "/tmp/", "C:\\DATA\\", ""}) {
        try {
            Session.GetAliasDriverName(name);
            ADD_FAILURE() << name;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QString("Invalid alias name ") + name);
        }
    }
}

TEST_F(SessionTest, TableNamesOfASQLiteAlias)
{
    ExecOnSales("CREATE TABLE EMPLOYEE (EmpNo INTEGER); CREATE VIEW BIGORDERS AS SELECT * FROM ORDERS");
    EXPECT_EQ(Session.GetTableNames("SALES"), (QStringList{"BIGORDERS", "CUSTOMER", "EMPLOYEE", "ORDERS"}));
    EXPECT_EQ(Session.GetTableNames("SALES", "*ORD*"), (QStringList{"BIGORDERS", "ORDERS"}));
    EXPECT_EQ(Session.GetTableNames("SALES", "c?stomer"), QStringList{"CUSTOMER"});
    EXPECT_TRUE(Session.GetTableNames("SALES", "*", false, true).contains("sqlite_master"));
}

TEST_F(SessionTest, MissingDatabasesAreNamedInTheirErrors)
{
    UseAliasFile("[GONE]\ndriver=SQLITE\npath=gone.sqlite\n[NOWHERE]\ndriver=STANDARD\npath=/no/such/dir/\n"
                 "[ODD]\ndriver=PARADOXX\npath=/tmp/\n");
    const struct {
        const char* Database;
        const char* Contains;
    } cases[] = {
        {"GONE", "gone.sqlite of alias GONE does not exist"},
        {"NOWHERE", "Directory /no/such/dir/ of database NOWHERE does not exist"},
        {"/no/such/dir/", "Directory /no/such/dir/ of database /no/such/dir/ does not exist"},
        {"ODD", "Unknown driver PARADOXX of alias ODD"},
    };
    for (const auto& c : cases) {
        try {
            Session.GetTableNames(c.Database);
            ADD_FAILURE() << c.Database;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(c.Contains)) << e.what();
        }
    }
}
