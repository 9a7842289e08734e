/*
 * Tests how the session reads alias files and reports database errors. Aliases keep their file
 * order, and relative paths are resolved against the fixture's Dir. Refused files leave the loaded
 * aliases unchanged. The sample alias DBDEMOS exists without any file, and ORVOQUERY_SAMPLE_DATA
 * can move its folder. Missing, unreadable or wrong-kind paths get worded errors. All tests share
 * EngineFixture's Session, Dir, SalesFile and helpers. The permission cases lock a folder only
 * while a TOutOfReach object lives.
 */
#include "QtPrinters.h"

#include "EngineFixture.h"
#include "Exception.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

using namespace orvoquery;

using SessionTest = EngineFixture;

TEST_F(SessionTest, AliasFileKeepsFileOrderAndResolvesRelativePaths)
{
    // The comment line and blank line are skipped. A lowercase driver reads back uppercase. An
    // absolute path is kept as written. A relative folder path keeps its trailing slash once
    // resolved, so "demo/" becomes Dir.filePath("demo") + "/".
    UseAliasFile("; comment\n[ZULU]\ndriver=sqlite\npath=data/z.sqlite\n\n"
                 "[ALPHA]\ndriver=STANDARD\npath=/srv/files/\n[DBDEMOS]\ndriver=STANDARD\npath=demo/\n");
    // Names come back in file order, not sorted, and DBDEMOS named in the file appears once, at
    // its own place.
    EXPECT_EQ(Session.GetAliasNames(), (QStringList{"ZULU", "ALPHA", "DBDEMOS"}));
    EXPECT_EQ(Session.GetAliasDriverName("ZULU"), "SQLITE");
    EXPECT_EQ(Session.GetAliasInfo("ZULU").Path(), Dir.filePath("data/z.sqlite"));
    EXPECT_EQ(Session.GetAliasInfo("ALPHA").Path(), "/srv/files/");
    EXPECT_EQ(Session.GetAliasInfo("DBDEMOS").Path(), Dir.filePath("demo") + "/");
}

TEST_F(SessionTest, SampleAliasIsKnownWithoutAFile)
{
    // Without the second argument a missing file is no error, and only the sample alias is known.
    Session.LoadAliasFile(Dir.filePath("missing.ini"));
    EXPECT_EQ(Session.GetAliasNames(), QStringList{"DBDEMOS"});
    EXPECT_EQ(Session.GetAliasDriverName("DBDEMOS"), "STANDARD");
    EXPECT_EQ(Session.GetAliasInfo("DBDEMOS").Path(), SampleDataPath());
}

TEST_F(SessionTest, SampleDataFolderCanBeNamedByTheEnvironment)
{
    const QString folder = Dir.filePath("samples");
    // With or without a trailing slash in the variable, the alias path ends in exactly one slash.
    for (const QString& value : {folder, folder + "/"}) {
        qputenv("ORVOQUERY_SAMPLE_DATA", value.toLocal8Bit());
        // A new session for each value, so each loads the alias list after its own setting.
        TSession session;
        session.LoadAliasFile(Dir.filePath("missing.ini"));
        EXPECT_EQ(session.GetAliasInfo("DBDEMOS").Path(), folder + "/") << value.toStdString();
    }
    qunsetenv("ORVOQUERY_SAMPLE_DATA");
    // Once the variable is gone, SampleDataPath no longer gives that folder, so it is not fixed by
    // an earlier call.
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
        {"; sales\n[S]\npath=a.sqlite\n\n[S]\npath=b.sqlite\n", "line 5: alias S is already defined on line 2"},
        {"[ ]\ndriver=SQLITE\n", "line 1: an alias needs a name"},
        {"[]\n", "line 1: an alias needs a name"},
        {"[S]\n[A:B]\n", "line 2: the alias name A:B holds ':', which an alias name cannot hold"},
        {"[sales/2024]\n", "line 1: the alias name sales/2024 holds '/', which an alias name cannot hold"},
        {"[C:\\DATA]\n", "line 1: the alias name C:\\DATA holds ':', which an alias name cannot hold"},
        {"[A\tB]\n", "holds 'a control character', which an alias name cannot hold"},
        {"[A[1]]\n", "holds '[', which an alias name cannot hold"},
    };
    for (const auto& c : cases) {
        const QStringList before = Session.GetAliasNames();
        try {
            UseAliasFile(c.Text);
            ADD_FAILURE() << c.Text;
        } catch (const EDatabaseError& e) {
            // Only the end of the message is compared, since text may come before the line number.
            EXPECT_TRUE(e.Message().endsWith(c.Message)) << e.what();
            // The password's value is never echoed back in the error.
            EXPECT_FALSE(e.Message().contains("secret"));
        }
        // A refused file leaves the aliases loaded before it exactly as they were.
        EXPECT_EQ(Session.GetAliasNames(), before);
    }
}

TEST_F(SessionTest, AliasNamesAsUsersWriteThemAreKept)
{
    // Spaces, apostrophes, hyphens and dots are kept, and 255 characters is the longest name
    // taken.
    UseAliasFile("[My Sales]\ndriver=SQLITE\npath=sales.sqlite\n[O'Brien-2024.db]\ndriver=STANDARD\npath=./\n"
                 "[" + QString(255, u'L') + "]\n");
    // When the file does not define DBDEMOS, the sample alias follows the file's aliases.
    EXPECT_EQ(Session.GetAliasNames(), (QStringList{"My Sales", "O'Brien-2024.db", QString(255, u'L'), "DBDEMOS"}));
    try {
        UseAliasFile("[" + QString(256, u'L') + "]\n");
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().endsWith("line 1: an alias name has at most 255 characters")) << e.what();
    }
}

TEST_F(SessionTest, AnAliasFileAskedForByNameMustBeThere)
{
    const QString missing = Dir.filePath("missing.ini");
    Session.LoadAliasFile(missing);
    EXPECT_EQ(Session.GetAliasNames(), QStringList{"DBDEMOS"});
    try {
        // With true, a file that does not exist is an error instead of being skipped.
        Session.LoadAliasFile(missing, true);
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Cannot read the alias file " + missing + ": it does not exist");
    }
    try {
        // A folder given as the alias file is refused too. Only the start of the message is fixed.
        Session.LoadAliasFile(Dir.path(), true);
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot read the alias file " + Dir.path() + ": ")) << e.what();
    }
}

namespace {

// For its lifetime, Folder cannot be looked into by this process: its
// permissions are taken away and, when the tests run as root (whom no
// permission stops), the process acts as the user nobody.
class TOutOfReach {
public:
    // Permissions are removed first. Only a successful switch away from root sets FRoot, so the
    // destructor switches back only then.
    explicit TOutOfReach(const QString& folder) : FFolder(folder)
    {
        QFile::setPermissions(FFolder, {});
        if (geteuid() == 0)
            FRoot = seteuid(65534) == 0;
    }
    // Root is regained before permissions are restored, since the unprivileged user could not
    // change the folder's permissions.
    ~TOutOfReach()
    {
        if (FRoot) {
            EXPECT_EQ(seteuid(0), 0);
        }
        // The folder is left with owner read, write and execute, not with whatever permissions it
        // had before.
        QFile::setPermissions(FFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QString FFolder;
    bool FRoot = false;
};

} // namespace

TEST_F(SessionTest, WhatIsThereButOutOfReachIsReportedAsSuch)
{
    // The locked folder holds each kind of target: an alias file, a SQLite file, an empty .mdb,
    // and a tables folder with a table file.
    const QDir locked(Dir.filePath("locked"));
    ASSERT_TRUE(locked.mkpath("tables"));
    ASSERT_TRUE(QFile::copy(SalesFile, locked.filePath("sales.sqlite")));
    ASSERT_TRUE(QFile::copy(SampleDataPath() + "/ORDERS.db", locked.filePath("tables/ORDERS.db")));
    QFile mdb(locked.filePath("n.mdb"));
    ASSERT_TRUE(mdb.open(QIODevice::WriteOnly));
    mdb.close();
    QFile aliases(locked.filePath("aliases.ini"));
    ASSERT_TRUE(aliases.open(QIODevice::WriteOnly));
    aliases.write("[LOCKED]\ndriver=SQLITE\npath=sales.sqlite\n");
    aliases.close();
    UseAliasFile("[LSQL]\ndriver=SQLITE\npath=locked/sales.sqlite\n[LDIR]\ndriver=STANDARD\npath=locked/tables/\n"
                 "[LMDB]\ndriver=MSACCESS\npath=locked/n.mdb\n");

    const struct {
        const char* What;
        std::function<void()> Action;
        QString Message;
    } cases[] = {
        {"alias file", [&] { TSession().LoadAliasFile(locked.filePath("aliases.ini")); },
         "Cannot read the alias file " + locked.filePath("aliases.ini") + ": permission denied"},
        {"SQLite file", [&] { Session.GetTableNames("LSQL"); },
         "Cannot read database file " + locked.filePath("sales.sqlite") + ": permission denied"},
        {"Access file", [&] { Session.GetTableNames("LMDB"); },
         "Cannot read database file " + locked.filePath("n.mdb") + ": permission denied"},
        {"table folder", [&] { Session.GetTableNames("LDIR"); },
         "Directory " + locked.filePath("tables") + "/ of database LDIR cannot be read: permission denied"},
        {"table file", [&] { Session.OpenTable("", locked.filePath("tables/ORDERS.db")); },
         "Directory " + locked.filePath("tables") + "/ of database " + locked.filePath("tables") +
             "/ cannot be read: permission denied"},
    };
    for (const auto& c : cases) {
        // A fresh lock for each case, released at the end of each pass, so the final check below
        // runs unlocked.
        const TOutOfReach outOfReach(locked.path());
        try {
            c.Action();
            ADD_FAILURE() << c.What;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.Message) << c.What;
        }
    }
    // Within reach again, the same alias works.
    EXPECT_EQ(Session.GetTableNames("LSQL"), (QStringList{"CUSTOMER", "ORDERS"}));
}

TEST_F(SessionTest, APathOfTheWrongKindIsReportedAsSuch)
{
    // SQLDIR's path is a folder where a SQLite file is expected. FILEDIR's is a file where a
    // folder is expected. The message shows that sales.sqlite resolves to SalesFile.
    ASSERT_TRUE(QDir(Dir.path()).mkpath("afolder"));
    UseAliasFile("[SQLDIR]\ndriver=SQLITE\npath=afolder\n[FILEDIR]\ndriver=STANDARD\npath=sales.sqlite\n");
    const struct {
        const char* Alias;
        QString Message;
    } cases[] = {
        {"SQLDIR", "Cannot read database file " + Dir.filePath("afolder") + ": it is no file"},
        {"FILEDIR", "Directory " + SalesFile + " of database FILEDIR cannot be read: it is no folder"},
    };
    for (const auto& c : cases) {
        try {
            Session.GetTableNames(c.Alias);
            ADD_FAILURE() << c.Alias;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.Message) << c.Alias;
        }
    }
}

TEST_F(SessionTest, DriverOfANameThatIsNoAliasIsAnError)
{
    // Paths and the empty name are refused here, although GetTableNames accepts a folder path as a
    // database.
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
    // A table and a view are added. Views are listed with tables, and the list is sorted by name.
    ExecOnSales("CREATE TABLE EMPLOYEE (EmpNo INTEGER); CREATE VIEW BIGORDERS AS SELECT * FROM ORDERS");
    EXPECT_EQ(Session.GetTableNames("SALES"), (QStringList{"BIGORDERS", "CUSTOMER", "EMPLOYEE", "ORDERS"}));
    // The pattern takes * and ?, and "c?stomer" matching CUSTOMER shows matching ignores letter
    // case.
    EXPECT_EQ(Session.GetTableNames("SALES", "*ORD*"), (QStringList{"BIGORDERS", "ORDERS"}));
    EXPECT_EQ(Session.GetTableNames("SALES", "c?stomer"), QStringList{"CUSTOMER"});
    // With the fourth argument true, SQLite's own tables such as sqlite_master are listed.
    EXPECT_TRUE(Session.GetTableNames("SALES", "*", false, true).contains("sqlite_master"));
}

TEST_F(SessionTest, MissingDatabasesAreNamedInTheirErrors)
{
    // One alias each for a missing file, a missing folder and an unknown driver.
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
            // Only a part is compared, since the SQLite message begins with a path.
            EXPECT_TRUE(e.Message().contains(c.Contains)) << e.what();
        }
    }
}
