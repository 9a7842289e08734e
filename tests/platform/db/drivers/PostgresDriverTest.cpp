#include "QtPrinters.h"

#include "CsvWriter.h"
#include "DataSetModel.h"
#include "DataSetRows.h"
#include "Exception.h"
#include "Field.h"
#include "OrvoQuery.h"
#include "PostgresDriver.h"
#include "PostgresTestData.h"
#include "PostgresTestServer.h"
#include "Query.h"
#include "Session.h"
#include "Table.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QBuffer>
#include <QLocale>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTimeZone>

#include <ctime>

#include <gtest/gtest.h>

using namespace orvoquery;

namespace {

// A session with the alias PG on the test server.
class PostgresDriverTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!ServerParams().isEmpty())
            MakeTestData();
    }

    void SetUp() override
    {
        if (ServerParams().isEmpty())
            GTEST_SKIP() << "no test server: OQ_TEST_PG_HOST, _PORT, _DATABASE and _USER are not set";
        Session.AddAlias("PG", "POSTGRESQL", ServerParams());
        Query.SetDBSession(&Session);
    }

    QStringList Run(const QStringList& sql, const QString& database = QString())
    {
        Query.Close();
        Query.SetDatabaseName(database);
        Query.SQL().Assign(sql);
        Query.Open();
        return DataSetRows(Query);
    }

    TSession Session;
    TQuery Query;
};

} // namespace

TEST(PostgresTranslationTest, EngineDialectBecomesTheServersQuoting)
{
    const TAliasInfo pg{"PG", "POSTGRESQL", {}};
    const auto serverTable = [](const QString& name) -> QString {
        if (name.compare("customer", Qt::CaseInsensitive) == 0)
            return "\"public\".\"customer\"";
        if (name == "oq_sales.Region")
            return "\"oq_sales\".\"Region\"";
        return QString();
    };
    const struct {
        const char* Sql;
        const char* Server;
    } cases[] = {
        {"SELECT C.'CustNo' AS CustNo FROM ':PG:CUSTOMER' C WHERE (C.'Country' = 'US')",
         "SELECT C.\"CustNo\" AS CustNo FROM \"public\".\"customer\" C WHERE (C.\"Country\" = 'US')"},
        {"SELECT R.'Name' FROM ':PG:oq_sales.Region' R WHERE (Name LIKE 'A%') -- 'not:a:table'",
         "SELECT R.\"Name\" FROM \"oq_sales\".\"Region\" R WHERE (Name LIKE 'A%') -- 'not:a:table'"},
        {"SELECT C.'Odd''Name', 'it''s' FROM ':PG:customer' C", "SELECT C.\"Odd'Name\", 'it''s' FROM \"public\".\"customer\" C"},
        {"SELECT C.[Company] FROM [Customer] C", "SELECT C.\"Company\" FROM \"public\".\"customer\" C"},
        {"SELECT \"Company\", a[1] FROM customer", "SELECT \"Company\", a[1] FROM customer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPostgresDriver::TranslateSQL(pg, c.Sql, serverTable), c.Server) << c.Sql;
    try {
        TPostgresDriver::TranslateSQL(pg, "SELECT * FROM ':PG:SUPPLIERS' S", serverTable);
        ADD_FAILURE() << "no such table";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Table SUPPLIERS does not exist in database PG");
    }
}

TEST(PostgresRoutingTest, StatementsMixingAServerWithOtherDatabasesAreRefused)
{
    // Refused before any connection: the server need not exist.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile csv(dir.filePath("parts.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("PartNo,CustNo\n1,1\n");
    csv.close();
    TSession session;
    session.AddAlias("PG", "POSTGRESQL", {{"host", "127.0.0.1"}, {"port", "1"}, {"database", "none"}});
    session.AddAlias("FILES", "STANDARD", {{"path", dir.path() + "/"}});
    const struct {
        QString Sql;
        const char* Database;
        QString Message;
    } cases[] = {
        {"SELECT * FROM ':PG:CUSTOMER' C, ':FILES:PARTS' P", "",
         "Tables of the database server PG cannot be joined with tables of FILES in one statement"},
        {"SELECT * FROM ':FILES:PARTS' P, ':PG:CUSTOMER' C", "",
         "Tables of the database server PG cannot be joined with tables of FILES in one statement"},
        {"SELECT * FROM '" + dir.filePath("parts.csv") + "' P, ':PG:CUSTOMER' C", "",
         "Tables of the database server PG cannot be joined with tables of " + dir.path() + "/ in one statement"},
        {"SELECT * FROM [PARTS] P, ':PG:CUSTOMER' C", "FILES",
         "Tables of the database server PG cannot be joined with tables of FILES in one statement"},
    };
    for (const auto& c : cases) {
        TQuery query;
        query.SetDBSession(&session);
        query.SetDatabaseName(c.Database);
        query.SQL().Assign(QStringList{c.Sql});
        try {
            query.Open();
            ADD_FAILURE() << c.Sql.toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST_F(PostgresDriverTest, TablesOutsideTheSearchPathAreNamedWithTheirSchema)
{
    const QStringList tables = Session.GetTableNames("PG");
    for (const char* name : {"big", "customer", "orders", "oq_sales.Region"})
        EXPECT_TRUE(tables.contains(name)) << name << " in " << tables.join(", ").toStdString();
    EXPECT_FALSE(tables.contains("pg_class"));
    EXPECT_TRUE(Session.GetTableNames("PG", "*", false, true).contains("pg_class"));
    EXPECT_EQ(Session.GetTableNames("PG", "oq_sales.*"), QStringList{"oq_sales.Region"});
}

// The add-table dialog's list of a server: the user's own tables first,
// then each other schema's; views marked, tables the role may not read
// marked, the server's catalogs left out even where system tables are
// asked for.
TEST_F(PostgresDriverTest, TableEntriesTellViewsAndUnreadableTablesAndLeaveOutTheCatalogs)
{
    TAdminConnection admin;
    admin.Exec("SELECT pg_advisory_lock(4244)");
    admin.Exec("DO $$ BEGIN IF to_regclass('public.oq_entries_view') IS NULL THEN "
               "CREATE VIEW oq_entries_view AS SELECT 1 AS n; END IF; END $$");
    admin.Exec("SELECT pg_advisory_unlock(4244)");
    const QList<TTableEntry> entries = Session.GetTableEntries("PG", "*", false, true);
    QStringList names;
    for (const TTableEntry& entry : entries)
        names.append(entry.Name);
    EXPECT_FALSE(names.contains("pg_class"));
    EXPECT_FALSE(names.contains("information_schema.tables"));
    const auto entry = [&](const QString& name) {
        const auto it = std::find_if(entries.cbegin(), entries.cend(), [&](const TTableEntry& e) { return e.Name == name; });
        return it == entries.cend() ? TTableEntry{"missing", "", false, false} : *it;
    };
    const struct {
        const char* Name;
        const char* Schema;
        bool View;
        bool Readable;
    } cases[] = {
        {"customer", "", false, true},
        {"oq_entries_view", "", true, true},
        {"oq_sales.Region", "oq_sales", false, true},
        // Another role keeps it to itself (scripts/pg-clusters makes it).
        {"oq_unreadable", "", false, false},
    };
    for (const auto& c : cases) {
        const TTableEntry found = entry(c.Name);
        EXPECT_EQ(found.Name, c.Name);
        EXPECT_EQ(found.Schema, c.Schema) << c.Name;
        EXPECT_EQ(found.View, c.View) << c.Name;
        EXPECT_EQ(found.Readable, c.Readable) << c.Name;
    }
    // The search path's tables first, then the other schemas'.
    EXPECT_LT(names.indexOf("orders"), names.indexOf("oq_sales.Region"));
    EXPECT_EQ(names.lastIndexOf(QRegularExpression("[^.]*")) + 1, names.indexOf(QRegularExpression(".*\\..*")));
}

// Keys from the catalog, for tables whose names need quoting: a composite
// primary key, foreign keys whose fields are listed in another order than
// the referenced table's, a unique constraint, and unique indexes that tell
// nothing of plain fields (an expression, a condition).
TEST_F(PostgresDriverTest, KeysComeFromTheCatalog)
{
    TAdminConnection admin;
    admin.Exec("SELECT pg_advisory_lock(4245)");
    admin.Exec(R"(DO $$ BEGIN IF to_regclass('oq_keys.notes') IS NULL THEN
        SET LOCAL client_min_messages = warning;
        CREATE SCHEMA IF NOT EXISTS oq_keys;
        CREATE TABLE oq_keys."Customer" ("CustNo" integer PRIMARY KEY, "E-mail" text UNIQUE, "Code" text,
                                         "Kind" text);
        CREATE UNIQUE INDEX ON oq_keys."Customer" (lower("Code"));
        CREATE UNIQUE INDEX ON oq_keys."Customer" ("Kind") WHERE "Kind" <> 'x';
        CREATE TABLE oq_keys."Order's" ("OrderNo" integer, "Line" integer,
                                        "CustNo" integer REFERENCES oq_keys."Customer",
                                        PRIMARY KEY ("OrderNo", "Line"));
        CREATE TABLE oq_keys.notes ("Text" text, "L" integer, "O" integer,
                                    FOREIGN KEY ("L", "O") REFERENCES oq_keys."Order's" ("Line", "OrderNo"));
        END IF; END $$)");
    admin.Exec("SELECT pg_advisory_unlock(4245)");
    const auto described = [&](const QString& table) {
        const TTableKeys keys = Session.GetTableKeys("PG", table);
        QStringList parts{"pk " + keys.PrimaryKey.join(u',')};
        for (const TForeignKey& key : keys.ForeignKeys)
            parts.append("fk " + key.Fields.join(u',') + "->" + key.RefTable + u'(' + key.RefFields.join(u',') + u')');
        for (const QStringList& key : keys.UniqueKeys)
            parts.append("unique " + key.join(u','));
        return parts.join("; ");
    };
    const struct {
        const char* Table;
        const char* Keys;
    } cases[] = {
        {"oq_keys.Customer", "pk CustNo; unique E-mail"},
        {"oq_keys.order's", "pk OrderNo,Line; fk CustNo->oq_keys.Customer(CustNo)"},
        {"oq_keys.notes", "pk ; fk L,O->oq_keys.Order's(Line,OrderNo)"},
        {"customer", "pk CustNo"},
        {"orders", "pk "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(described(c.Table), c.Keys) << c.Table;
    EXPECT_THROW(Session.GetTableKeys("PG", "oq_keys.gone"), EDatabaseError);
}

// The editor learns a table's fields without reading its rows: the server
// plans a statement that returns none, and no connection, transaction or
// lock is left behind while the editor is open.
TEST_F(PostgresDriverTest, ATablesFieldsAreReadWithoutItsRowsOrAnOpenTransaction)
{
    Session.AddAlias("PGFIELDS", "POSTGRESQL", ServerParams());
    TTable table;
    table.SetDBSession(&Session);
    table.SetDatabaseName("PGFIELDS");
    table.SetTableName("CUSTOMER");
    QStringList names;
    for (const TFieldDef& def : table.Structure())
        names.append(def.Name);
    EXPECT_EQ(names.mid(0, 3), (QStringList{"CustNo", "Company", "Country"}));
    EXPECT_EQ(table.Structure().at(0).DataType, TFieldType::ftInteger);
    EXPECT_FALSE(table.Active());
    TAdminConnection admin;
    EXPECT_EQ(admin.Exec("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'Orvo Query PGFIELDS'"), "0");
    // A table that is not there says so, as opening it does.
    table.SetTableName("SUPPLIERS");
    try {
        table.Structure();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Table SUPPLIERS does not exist in database PGFIELDS");
    }
}

// A host program can hand a server's password over at connect (from its
// keyring, a login dialog): it is asked for at each connection, and no
// message shows it.
TEST_F(PostgresDriverTest, APasswordProviderIsAskedAtEachConnectAndNeverShown)
{
    // The test servers' password, from their password file, which libpq is
    // then kept from reading.
    const QByteArray passFile = qgetenv("PGPASSFILE");
    if (passFile.isEmpty() || !qgetenv("PGPASSWORD").isEmpty())
        GTEST_SKIP() << "the test servers' password is not in a password file of their own";
    QFile file(QString::fromLocal8Bit(passFile));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray password;
    const QByteArray prefix = ServerParams().value("host").toUtf8() + ':' + ServerParams().value("port").toUtf8() + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            password = line.mid(line.lastIndexOf(':') + 1);
    }
    ASSERT_FALSE(password.isEmpty());
    qunsetenv("PGPASSFILE");
    const auto restore = qScopeGuard([&passFile] { qputenv("PGPASSFILE", passFile); });

    TSession session;
    session.AddAlias("PGPW", "POSTGRESQL", ServerParams());
    TQuery query;
    query.SetDBSession(&session);
    query.SetDatabaseName("PGPW");
    query.SQL().SetText("SELECT 1 AS n");
    EXPECT_THROW(query.Open(), EConnectError) << "without a password the server refuses";

    QStringList asked;
    session.SetPasswordProvider([&](const QString& alias) {
        asked.append(alias);
        return password;
    });
    query.Open();
    EXPECT_EQ(DataSetRows(query), QStringList({"1"}));
    query.Close();
    query.Open();
    EXPECT_EQ(asked, (QStringList{"PGPW", "PGPW"}));
    query.Close();

    session.SetPasswordProvider([](const QString&) { return QByteArray("wrong-secret-4711"); });
    try {
        query.Open();
        ADD_FAILURE() << "a wrong password was taken";
    } catch (const EConnectError& e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot connect to database PGPW")) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains("wrong-secret-4711"));
    }
}

TEST_F(PostgresDriverTest, TablesOpenWithTheirFieldKindsAndValues)
{
    TTable table;
    table.SetDBSession(&Session);
    table.SetDatabaseName("PG");
    table.SetTableName("CUSTOMER"); // letter case ignored, as by the other drivers
    table.Open();
    const struct {
        const char* Name;
        TFieldType Type;
        int Size;
    } fields[] = {
        {"CustNo", TFieldType::ftInteger, 0},        {"Company", TFieldType::ftString, 30},
        {"Country", TFieldType::ftFixedChar, 2},     {"LastInvoice", TFieldType::ftDate, 0},
        {"Active", TFieldType::ftBoolean, 0},        {"Balance", TFieldType::ftBCD, 0},
        {"Contacted", TFieldType::ftDateTime, 0},
    };
    ASSERT_EQ(table.FieldCount(), int(std::size(fields)));
    for (int i = 0; i < table.FieldCount(); ++i) {
        EXPECT_EQ(table.Fields(i)->FieldName(), fields[i].Name);
        EXPECT_EQ(table.Fields(i)->DataType(), fields[i].Type) << fields[i].Name;
        EXPECT_EQ(table.Fields(i)->Size(), fields[i].Size) << fields[i].Name;
    }
    table.First();
    EXPECT_EQ(table.FieldByName("LastInvoice")->Value(), QVariant(QDate(2024, 3, 1)));
    EXPECT_EQ(table.FieldByName("Balance")->Value(), QVariant("1234.50"));
    EXPECT_EQ(table.FieldByName("Contacted")->Value().toDateTime().toUTC(),
              QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC));
    table.Next();
    EXPECT_EQ(table.FieldByName("Active")->Value(), QVariant(false));
    EXPECT_TRUE(table.FieldByName("LastInvoice")->IsNull());
    EXPECT_TRUE(table.FieldByName("Contacted")->IsNull());

    TTable orders;
    orders.SetDBSession(&Session);
    orders.SetDatabaseName("PG");
    orders.SetTableName("orders");
    orders.Open();
    EXPECT_EQ(orders.FieldByName("SaleDate")->DataType(), TFieldType::ftDateTime);
    EXPECT_EQ(orders.FieldByName("Items")->DataType(), TFieldType::ftSmallint);
    EXPECT_EQ(orders.FieldByName("ItemsTotal")->DataType(), TFieldType::ftFloat);
    EXPECT_EQ(orders.FieldByName("Scan")->DataType(), TFieldType::ftBytes);
    EXPECT_EQ(orders.FieldByName("Scan")->Value(), QVariant(QByteArray("\x00\xff\x10", 3)));
    EXPECT_EQ(orders.FieldByName("SaleDate")->Value(), QVariant(QDateTime(QDate(2024, 1, 2), QTime(10, 30))));

    TTable region;
    region.SetDBSession(&Session);
    region.SetDatabaseName("PG");
    region.SetTableName("OQ_SALES.region");
    region.Open();
    EXPECT_EQ(DataSetRows(region), (QStringList{"North", "South"}));

    TTable missing;
    missing.SetDBSession(&Session);
    missing.SetDatabaseName("PG");
    missing.SetTableName("suppliers");
    try {
        missing.Open();
        ADD_FAILURE() << "no such table";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Table suppliers does not exist in database PG");
    }
}

TEST_F(PostgresDriverTest, StatementsOfOneServerAliasRunOnTheServer)
{
    const struct {
        QStringList Sql;
        QStringList Rows;
    } cases[] = {
        {{"SELECT DISTINCT", "\tCUSTOMER.'CustNo' AS CustNo,", "\tORDERS.'OrderNo' AS OrderNo,",
          "\tCUSTOMER.'Company' AS Company,", "\tORDERS.'ItemsTotal' AS ItemsTotal", "FROM",
          "\t':PG:CUSTOMER' CUSTOMER,", "\t':PG:ORDERS' ORDERS", "WHERE", "\t(CUSTOMER.'CustNo' = ORDERS.'CustNo') AND",
          "\t(CUSTOMER.'Country' = 'US')", "ORDER BY", "\tCustNo ASC,", "\tOrderNo DESC"},
         {"1|12|Alder & Sons|5000", "1|10|Alder & Sons|1200.5", "3|13|Cedar 'Inc'|99.99", "3|11|Cedar 'Inc'|7000"}},
        {{"SELECT O.'Notes' AS Notes FROM ':PG:orders' O WHERE (O.'Notes' LIKE 'A%')"}, {"A%"}},
        {{"SELECT R.'Name' AS Name FROM ':PG:oq_sales.Region' R ORDER BY Name DESC"}, {"South", "North"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.Sql), c.Rows) << c.Sql.join("\n").toStdString();
    Run(cases[0].Sql);
    EXPECT_EQ(Query.Fields(0)->FieldName(), "CustNo") << "the statement's spelling, not the server's lower case";

    // The generator's text for a server alias, end to end.
    TOrvoQuery query;
    query.SetDBSession(&Session);
    for (const auto& t : {MakeTableRec("PG", "customer", "CUSTOMER"), MakeTableRec("PG", "orders", "ORDERS")})
        query.OQTables().Add(&t);
    const auto link = MakeLinkRec(jkLeftOuter, "CUSTOMER", "CustNo", "ORDERS", "CustNo");
    query.OQTableLinks().Add(&link);
    for (const auto& f : {MakeFieldRec("CUSTOMER.'Company'", "Company"), MakeFieldRec("COUNT (ORDERS.'OrderNo')", "Orders")})
        query.OQFields().Add(&f);
    const auto group = MakeGroupRec("Company");
    query.OQGroups().Add(&group);
    const auto sort = MakeSortRec(sdAscending, "Company");
    query.OQSorts().Add(&sort);
    query.UpdateSQL();
    query.Open();
    EXPECT_EQ(DataSetRows(query), (QStringList{"Alder & Sons|2", "Birch Ltd|0", "Cedar 'Inc'|2"}));
}

// View SQL and `oqtool sql --as-sent` give the statement as the server
// receives it: its own quoting and schemas, labels resolved, ready to run
// in psql as it stands.
TEST_F(PostgresDriverTest, TheStatementAsSentRunsOnTheServerAsItStands)
{
    TOrvoQuery query;
    query.SetDBSession(&Session);
    const auto table = MakeTableRec("PG", "customer", "C");
    query.OQTables().Add(&table);
    for (const auto& f : {MakeFieldRec("C.'CustNo'", "CustNo"), MakeFieldRec("C.'Company'", "Company")})
        query.OQFields().Add(&f);
    const auto criterion = MakeCriteriaRec("Company", cmEqual, "'Cedar ''Inc'''");
    query.OQCriterias().Add(&criterion);
    const QString sent = query.SQLAsSent();
    EXPECT_EQ(sent, "SELECT DISTINCT\n\tC.\"CustNo\" AS CustNo,\n\tC.\"Company\" AS Company\nFROM\n"
                    "\t\"public\".\"customer\" C\nWHERE\n\t((C.\"Company\") = 'Cedar ''Inc''')");
    TAdminConnection admin;
    EXPECT_EQ(admin.Exec(sent), "3");
}

TEST_F(PostgresDriverTest, TheSessionNeverWritesOnTheServer)
{
    const struct {
        const char* Sql;
        const char* Database;
        const char* Contains;
    } cases[] = {
        {"SELECT * FROM ':PG:CUSTOMER' C FOR UPDATE", "", "read-only transaction"},
        // No table named: the query's database is where it runs.
        {"SELECT nextval('oq_counter')", "PG", "read-only transaction"},
        {"DELETE FROM ':PG:ORDERS'", "", "syntax error"},
        {"SELECT 1 FROM ':PG:ORDERS' O; DROP TABLE orders", "", "multiple commands"},
        {"SELECT * FROM ':PG:SUPPLIERS' S", "", "Table SUPPLIERS does not exist in database PG"},
    };
    for (const auto& c : cases) {
        try {
            Run({c.Sql}, c.Database);
            ADD_FAILURE() << c.Sql;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(c.Contains)) << e.what();
        }
        EXPECT_FALSE(Query.Active());
    }
    TAdminConnection admin;
    EXPECT_EQ(admin.Exec("SELECT count(*) FROM orders"), "4");
    EXPECT_EQ(admin.Exec("SELECT last_value FROM oq_counter"), "1");
    EXPECT_EQ(admin.Exec("SELECT is_called FROM oq_counter"), "f");
}

TEST_F(PostgresDriverTest, LargeTablesAreReadThroughACursorABatchAtATime)
{
    // An alias of its own, so that its connection can be told apart from
    // those of tests running beside this one.
    const QString alias = QStringLiteral("BIG%1").arg(QCoreApplication::applicationPid());
    Session.AddAlias(alias, "POSTGRESQL", ServerParams());
    TTable big;
    big.SetDBSession(&Session);
    big.SetDatabaseName(alias);
    big.SetTableName("big");
    big.UniDirectional = true;
    big.Open();
    EXPECT_EQ(big.FieldByName("N")->Value(), QVariant(1));

    TAdminConnection admin;
    // The driver's connection is inside its transaction, its last statement
    // a FETCH (the next batch may still be on its way).
    EXPECT_EQ(admin.Exec("SELECT (xact_start IS NOT NULL) || ': ' || left(query, 13) FROM pg_stat_activity "
                         "WHERE application_name = 'Orvo Query " + alias + "'"),
              "true: FETCH FORWARD");

    qlonglong count = 0;
    qlonglong sum = 0;
    for (; !big.Eof(); big.Next()) {
        ++count;
        sum += big.FieldByName("N")->Value().toLongLong();
    }
    EXPECT_EQ(count, 50000);
    EXPECT_EQ(sum, 50000ll * 50001 / 2);
}

TEST_F(PostgresDriverTest, ConnectionErrorsNameTheDatabaseButNeverThePassword)
{
    // The password the tests run with, wherever libpq takes it from.
    QStringList passwords;
    if (!qgetenv("PGPASSWORD").isEmpty())
        passwords.append(QString::fromUtf8(qgetenv("PGPASSWORD")));
    QFile passFile(QString::fromLocal8Bit(qgetenv("PGPASSFILE")));
    if (!passFile.fileName().isEmpty() && passFile.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : passFile.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                passwords.append(QString::fromUtf8(line.split(':').last()));
        }
    }
    QMap<QString, QString> params = ServerParams();
    const struct {
        const char* Key;
        const char* Value;
        const char* Contains;
    } cases[] = {
        {"database", "oq_no_such_database", "Cannot connect to database BAD: "},
        {"user", "oq_no_such_user", "Cannot connect to database BAD: "},
    };
    for (const auto& c : cases) {
        QMap<QString, QString> bad = params;
        bad[c.Key] = c.Value;
        Session.AddAlias("BAD", "POSTGRESQL", bad);
        try {
            Session.GetTableNames("BAD");
            ADD_FAILURE() << c.Key;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(c.Contains)) << e.what();
            for (const QString& password : passwords)
                EXPECT_FALSE(!password.isEmpty() && e.Message().contains(password)) << c.Key;
        }
    }
}

// A result whose rows are all read holds no transaction, and so no lock, on
// the server, however long it stays open: another session's ALTER TABLE is
// not kept waiting. A statement that meets a lock waits no longer than the
// alias's lock time-out.
TEST_F(PostgresDriverTest, AResultReadToTheEndHoldsNoLockAndALockedTableEndsTheWait)
{
    TAdminConnection admin;
    ASSERT_TRUE(admin.Ok()) << admin.Error().toStdString();
    const QString table = QStringLiteral("oq_lock_test_%1").arg(QCoreApplication::applicationPid());
    admin.Exec(QStringLiteral("SET client_min_messages = warning; DROP TABLE IF EXISTS %1; CREATE TABLE %1 (\"N\" integer); INSERT INTO %1 VALUES (1), (2)")
                   .arg(table));
    const QString locks = QStringLiteral("SELECT count(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation "
                                         "WHERE c.relname = '%1' AND l.pid <> pg_backend_pid()")
                              .arg(table);

    EXPECT_EQ(Run({QStringLiteral("SELECT T.'N' FROM ':PG:%1' T ORDER BY 1").arg(table)}), QStringList({"1", "2"}));
    ASSERT_TRUE(Query.Active());
    EXPECT_EQ(admin.Exec(locks), "0") << "the open result still holds a lock on the table";
    Query.Close();

    // Another session holds the table; a lock time-out of a second ends
    // the wait with the server's message.
    Session.AddAlias("PG", "POSTGRESQL", [] {
        QMap<QString, QString> params = ServerParams();
        params.insert("locktimeout", "1");
        return params;
    }());
    TAdminConnection holder;
    holder.Exec("BEGIN");
    holder.Exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table));
    QElapsedTimer waited;
    waited.start();
    try {
        Run({QStringLiteral("SELECT T.'N' FROM ':PG:%1' T").arg(table)});
        ADD_FAILURE() << "read a table another session holds";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("lock timeout")) << e.Message().toStdString();
    }
    EXPECT_LT(waited.elapsed(), 4000);
    holder.Exec("ROLLBACK");
    admin.Exec(QStringLiteral("DROP TABLE %1").arg(table));
}

// The program's time zone (TZ) set to Zone for a scope, the one it had
// afterwards.
class TProgramTimeZone {
public:
    explicit TProgramTimeZone(const char* zone) : FPrevious(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~TProgramTimeZone()
    {
        if (FPrevious.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", FPrevious);
        ::tzset();
    }

private:
    QByteArray FPrevious;
};

// The server reads a moment typed without an offset in the session's time
// zone: the program's own, so that a local time the grid or the picker
// shows finds its row again.
TEST_F(PostgresDriverTest, TheSessionKeepsTheProgramsTimeZone)
{
    for (const char* zone : {"Europe/Berlin", "America/New_York"}) {
        const TProgramTimeZone programZone(zone);
        const QString expected = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        EXPECT_EQ(Run({"SELECT current_setting('TimeZone') AS Zone"}, "PG"), QStringList({expected})) << zone;
        // 2024-03-01 12:00:00+02 is 11:00 in Berlin, 05:00 in New York.
        const QString local = QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC).toLocalTime()
                                  .toString("yyyy-MM-dd HH:mm:ss");
        EXPECT_EQ(Run({"SELECT C.'CustNo' FROM ':PG:customer' C WHERE C.'Contacted' = '" + local + "'"}),
                  QStringList({"1"}))
            << zone << " " << local.toStdString();
    }
}

// In the hour a clock is turned back, one wall-clock time is two moments:
// those are shown with their offsets, which the server reads back to the
// same moment; every other moment is shown as local time alone.
TEST_F(PostgresDriverTest, AnAmbiguousLocalTimeIsShownWithItsOffset)
{
    const TProgramTimeZone programZone("Europe/Berlin");
    const struct {
        const char* Moment;
        const char* Shown;
    } cases[] = {
        {"2023-10-29 00:30:00+00", "2023-10-29 02:30:00 +02:00"},
        {"2023-10-29 01:30:00+00", "2023-10-29 02:30:00 +01:00"},
        {"2023-10-29 02:30:00+00", "2023-10-29 03:30:00"},
        {"2023-07-01 10:00:00+00", "2023-07-01 12:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run({QStringLiteral("SELECT TIMESTAMPTZ '%1' AS Moment").arg(c.Moment)}, "PG"),
                  QStringList({c.Shown}));
        // Typed back as shown, the text is the same moment.
        EXPECT_EQ(Run({QStringLiteral("SELECT TIMESTAMPTZ '%1' = TIMESTAMPTZ '%2' AS Same").arg(c.Shown, c.Moment)},
                      "PG"),
                  QStringList({"True"}))
            << c.Shown;
    }
}

// Values a date or time of Qt cannot hold are shown as psql writes them,
// never blank like NULL nor cut: infinity, dates before Christ, fractions
// of a second.
TEST_F(PostgresDriverTest, SpecialDatesAndTimesReadAsTheServerWritesThem)
{
    const struct {
        const char* Sql;
        const char* Text;
    } cases[] = {
        {"SELECT 'infinity'::date AS V", "infinity"},
        {"SELECT '-infinity'::timestamptz AS V", "-infinity"},
        {"SELECT 'infinity'::timestamp AS V", "infinity"},
        {"SELECT '0044-03-15 BC'::date AS V", "0044-03-15 BC"},
        {"SELECT '0044-03-15 12:00:00 BC'::timestamp AS V", "0044-03-15 12:00:00 BC"},
        {"SELECT '23:59:59.5'::time AS V", "23:59:59.5"},
        {"SELECT '23:59:59.123456'::time AS V", "23:59:59.123456"},
        {"SELECT '2024-02-01 17:45:00.25'::timestamp AS V", "2024-02-01 17:45:00.25"},
        {"SELECT '2024-02-01'::date AS V", "2024-02-01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run({c.Sql}, "PG"), QStringList({c.Text})) << c.Sql;
        Query.First();
        EXPECT_FALSE(Query.Fields(0)->DisplayText().isEmpty()) << c.Sql;
        const QString text = QString::fromLatin1(c.Text);
        if (text.contains(QLatin1String("infinity")) || text.endsWith(QLatin1String(" BC"))) {
            EXPECT_EQ(Query.Fields(0)->DisplayText(), text) << c.Sql;
        }
        // The grid keeps a fraction of a second too.
        if (const qsizetype point = text.lastIndexOf(u'.'); point > 0) {
            EXPECT_TRUE(Query.Fields(0)->DisplayText().endsWith(text.mid(point - 8)))
                << c.Sql << ": " << Query.Fields(0)->DisplayText().toStdString();
        }
    }
}

// Every value as psql prints it, through AsString and in the CSV of oqtool
// run, but for the forms the builder writes deliberately.
TEST_F(PostgresDriverTest, EveryValueIsWhatPsqlPrints)
{
    const TProgramTimeZone programZone("UTC");
    const QString table = MakePostgresValues();
    const QStringList client = PsqlClient(QStringLiteral("SELECT * FROM ") + table);
    ASSERT_EQ(client.size(), 1);
    const QStringList printed = client.front().split(u'|');
    ASSERT_EQ(printed.size(), qsizetype(std::size(kPostgresValues)));
    ASSERT_EQ(Run({QStringLiteral("SELECT * FROM ':PG:%1' V").arg(table)}).size(), 1);
    Query.First();
    QBuffer csv;
    csv.open(QIODevice::WriteOnly);
    TCsvWriter(csv).WriteRows(Query);
    const QList<QByteArray> lines = csv.data().split('\n');
    ASSERT_GE(lines.size(), 2);
    const QList<QByteArray> written = lines.at(1).split(',');
    ASSERT_EQ(written.size(), qsizetype(std::size(kPostgresValues)));
    for (size_t i = 0; i < std::size(kPostgresValues); ++i) {
        const TPostgresValue& c = kPostgresValues[i];
        const QString expected = QString::fromLatin1(c.Written ? c.Written : c.Client);
        const std::string name = std::string(c.Type) + " " + c.Literal;
        EXPECT_EQ(printed.at(qsizetype(i)), QLatin1String(c.Client)) << name << ": psql";
        Query.First();
        EXPECT_EQ(Query.Fields(int(i))->AsString(), expected) << name;
        EXPECT_EQ(QString::fromUtf8(written.at(qsizetype(i))), expected) << name << ": CSV";
    }
}

// The grid shows a column's moments in one form, those with a fraction of
// a second finer than a millisecond too.
TEST_F(PostgresDriverTest, AColumnsMomentsShowInOneForm)
{
    const TProgramTimeZone programZone("UTC");
    Run({"SELECT V.M FROM (VALUES (TIMESTAMPTZ '2024-03-10 02:30:00+00'), (TIMESTAMPTZ '1999-12-31 "
         "09:59:59.999999+00')) AS V (M)"},
        "PG");
    const QLocale locale;
    Query.First();
    EXPECT_EQ(Query.Fields(0)->DisplayText(),
              locale.toString(QDateTime(QDate(2024, 3, 10), QTime(2, 30), Qt::UTC).toLocalTime(), QLocale::ShortFormat));
    Query.Next();
    EXPECT_EQ(Query.Fields(0)->DisplayText(),
              locale.toString(QDate(1999, 12, 31), QLocale::ShortFormat) + QStringLiteral(" 09:59:59.999999"));
}

// money is kept as its exact text, and still sorts as a number in a host's
// sorting proxy.
TEST_F(PostgresDriverTest, MoneySortsByValueInAProxy)
{
    Run({"SELECT V.M FROM (VALUES (MONEY '10.00'), (MONEY '9.50'), (MONEY '-1.25')) AS V (M)"}, "PG");
    TDataSetModel model;
    model.SetDataSet(&Query);
    while (model.canFetchMore({}))
        model.fetchMore({});
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sort(0);
    QStringList shown;
    for (int r = 0; r < proxy.rowCount(); ++r)
        shown.append(model.DisplayText(proxy.mapToSource(proxy.index(r, 0))));
    EXPECT_EQ(shown, (QStringList{"-1.25", "9.50", "10.00"}));
}
