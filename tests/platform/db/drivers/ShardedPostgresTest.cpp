// A PostgreSQL alias whose table is partitioned over two shards: the
// partitions are postgres_fdw foreign tables on the test server, so that
// the alias names one server as for any other table. Queries built in the
// query builder must give over the sharded table exactly the rows they
// give over an unpartitioned copy, and the rows the data was made to hold.
// The shards come from OQ_TEST_PG_SHARDS (see PostgresTestServer.h).

#include "QtPrinters.h"

#include "DataSetRows.h"
#include "Exception.h"
#include "OrvoQuery.h"
#include "PostgresTestData.h"
#include "PostgresTestServer.h"
#include "Session.h"
#include "Table.h"

#include <QMap>

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <algorithm>
#include <vector>

using namespace orvoquery;

namespace {

// The data, both as SQL and as the rows it makes. Customer c belongs to
// company (c * 7) mod 50: four customers per company, all in the same
// country, so that a group adds up the orders of several customers. Every
// customer has orders; about half of the orders are of 5000 or more.
const int kFirstCustomer = 1001;
const int kCustomers = 200;
const int kOrders = 4000;
const char* const kCountries[] = {"US", "UK", "DE", "US", "FR"};

QString Company(int custNo)
{
    return QStringLiteral("Company %1").arg(custNo * 7 % 50, 2, 10, QChar(u'0'));
}

QString Country(int custNo)
{
    return QString::fromLatin1(kCountries[custNo % 5]);
}

int OrderCustNo(int orderNo)
{
    return kFirstCustomer + orderNo * 37 % kCustomers;
}

qint64 OrderCents(int orderNo)
{
    return qint64(orderNo) * 7919 % 1000000;
}

// As the server writes a numeric(10, 2).
QString Money(qint64 cents)
{
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar(u'0'));
}

QString CustomerRowsSQL()
{
    return QStringLiteral("SELECT c, 'Company ' || lpad((c * 7 % 50)::text, 2, '0'), "
                          "(ARRAY['US', 'UK', 'DE', 'US', 'FR'])[c % 5 + 1] FROM generate_series(%1, %2) AS c")
        .arg(kFirstCustomer)
        .arg(kFirstCustomer + kCustomers - 1);
}

QString OrderRowsSQL()
{
    return QStringLiteral("SELECT o, %1 + o * 37 % %2, (o::bigint * 7919 % 1000000) / 100.0 "
                          "FROM generate_series(1, %3) AS o")
        .arg(kFirstCustomer)
        .arg(kCustomers)
        .arg(kOrders);
}

// Test processes run side by side: the data is made once per database,
// under a lock, and never changed by a test. In the schema oq_sharded:
// CUSTOMER; ORDERS, hashed on its order number over one foreign table per
// shard; ORDERS_LOCAL, the same rows in one ordinary table.
void MakeShardedData()
{
    TAdminConnection admin(ConnectionInfo());
    ASSERT_TRUE(admin.Ok()) << admin.Error().toStdString();
    admin.Exec("SELECT pg_advisory_lock(4243)");
    if (admin.Exec("SELECT to_regclass('oq_sharded.ready_v1') IS NULL") == "t") {
        const QString ordersColumns = QStringLiteral(R"(("OrderNo" integer, "CustNo" integer, "ItemsTotal" numeric(10, 2)))");
        const QMap<QString, QString> shards = ShardPorts();
        QString partitions;
        int remainder = 0;
        for (const QString& server : shards.keys()) {
            TAdminConnection shard(ShardConnectionInfo(shards[server]));
            ASSERT_TRUE(shard.Ok()) << server.toStdString() << ": " << shard.Error().toStdString();
            shard.Exec(QStringLiteral(R"(
                SET client_min_messages = warning;
                DROP SCHEMA IF EXISTS oq_sharded CASCADE;
                CREATE SCHEMA oq_sharded;
                CREATE TABLE oq_sharded."ORDERS" %1;
            )").arg(ordersColumns));
            partitions += QStringLiteral(R"(
                CREATE FOREIGN TABLE oq_sharded."ORDERS_%1" PARTITION OF oq_sharded."ORDERS"
                    FOR VALUES WITH (MODULUS %2, REMAINDER %1)
                    SERVER %3 OPTIONS (schema_name 'oq_sharded', table_name 'ORDERS');
            )").arg(remainder++).arg(shards.size()).arg(server);
        }
        // The rows reach the shards through the partitioned table, each by
        // the hash of its order number.
        admin.Exec(QStringLiteral(R"(
            SET client_min_messages = warning;
            BEGIN;
            DROP SCHEMA IF EXISTS oq_sharded CASCADE;
            CREATE SCHEMA oq_sharded;
            CREATE TABLE oq_sharded."CUSTOMER" ("CustNo" integer PRIMARY KEY, "Company" varchar(30),
                                                "Country" varchar(2));
            INSERT INTO oq_sharded."CUSTOMER" %1;
            CREATE TABLE oq_sharded."ORDERS" %3 PARTITION BY HASH ("OrderNo");
            %4
            INSERT INTO oq_sharded."ORDERS" %2;
            CREATE TABLE oq_sharded."ORDERS_LOCAL" %3;
            INSERT INTO oq_sharded."ORDERS_LOCAL" %2;
            CREATE TABLE oq_sharded.ready_v1 ();
            COMMIT;
        )").arg(CustomerRowsSQL(), OrderRowsSQL(), ordersColumns, partitions));
    }
    admin.Exec("SELECT pg_advisory_unlock(4243)");
}

bool ShardsConfigured()
{
    return !ServerParams().isEmpty() && !qgetenv("OQ_TEST_PG_SHARDS").isEmpty();
}

// The demonstration query: every order with its customer.
QStringList DemonstrationRows()
{
    std::vector<std::pair<int, int>> orders; // customer, order
    for (int o = 1; o <= kOrders; ++o)
        orders.emplace_back(OrderCustNo(o), o);
    std::sort(orders.begin(), orders.end());
    QStringList rows;
    for (const auto& [custNo, orderNo] : orders)
        rows.append(QStringLiteral("%1|%2|%3|%4").arg(custNo).arg(orderNo).arg(Company(custNo), Money(OrderCents(orderNo))));
    return rows;
}

// The orders of US customers of the companies before "Company 25", added
// up by company.
QStringList GroupedRows()
{
    QMap<QString, qint64> totals;
    for (int o = 1; o <= kOrders; ++o) {
        const QString company = Company(OrderCustNo(o));
        if (Country(OrderCustNo(o)) == "US" && company < QLatin1String("Company 25"))
            totals[company] += OrderCents(o);
    }
    std::vector<std::pair<qint64, QString>> groups;
    for (auto i = totals.cbegin(); i != totals.cend(); ++i)
        groups.emplace_back(-i.value(), i.key());
    std::sort(groups.begin(), groups.end());
    QStringList rows;
    for (const auto& [negativeTotal, company] : groups)
        rows.append(company + "|US|" + Money(-negativeTotal));
    return rows;
}

// Where two results part, rather than thousands of lines.
std::string Difference(const QStringList& actual, const QStringList& expected)
{
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        if (actual[i] != expected[i])
            return QStringLiteral("row %1 is %2, expected %3").arg(i).arg(actual[i], expected[i]).toStdString();
    }
    return QStringLiteral("%1 rows, expected %2").arg(actual.size()).arg(expected.size()).toStdString();
}

class ShardedPostgresTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (ShardsConfigured() && ShardPorts().size() == 2)
            MakeShardedData();
    }

    void SetUp() override
    {
        if (!ShardsConfigured())
            GTEST_SKIP() << "no sharded test server: OQ_TEST_PG_HOST, _PORT, _DATABASE, _USER and "
                            "OQ_TEST_PG_SHARDS are not set (scripts/pg-clusters starts one)";
        ASSERT_EQ(ShardPorts().size(), 2) << "OQ_TEST_PG_SHARDS: " << qgetenv("OQ_TEST_PG_SHARDS").constData();
        Session.AddAlias("PG", "POSTGRESQL", ServerParams());
    }

    TSession Session;
};

} // namespace

TEST_F(ShardedPostgresTest, ThePartitionedTableIsOneTableOfTheAliasWithRowsOnEveryShard)
{
    const QStringList tables = Session.GetTableNames("PG", "oq_sharded.*");
    for (const char* name : {"oq_sharded.CUSTOMER", "oq_sharded.ORDERS", "oq_sharded.ORDERS_LOCAL"})
        EXPECT_TRUE(tables.contains(name)) << name << " in " << tables.join(", ").toStdString();
    // The partitions are the server's business, not tables to pick.
    EXPECT_FALSE(tables.contains("oq_sharded.ORDERS_0")) << tables.join(", ").toStdString();
    EXPECT_FALSE(tables.contains("oq_sharded.ORDERS_1")) << tables.join(", ").toStdString();

    TTable orders;
    orders.SetDBSession(&Session);
    orders.SetDatabaseName("PG");
    orders.SetTableName("oq_sharded.orders");
    orders.UniDirectional = true;
    orders.Open();
    int count = 0;
    for (; !orders.Eof(); orders.Next())
        ++count;
    EXPECT_EQ(count, kOrders);

    // The rows really are spread: each shard holds a fair part of them, and
    // the parts add up to all of them.
    int total = 0;
    for (const QString& port : ShardPorts()) {
        TAdminConnection shard(ShardConnectionInfo(port));
        ASSERT_TRUE(shard.Ok()) << shard.Error().toStdString();
        const int rows = shard.Exec(R"(SELECT count(*) FROM oq_sharded."ORDERS")").toInt();
        EXPECT_GT(rows, kOrders / 4) << "shard on port " << port.toStdString();
        total += rows;
    }
    EXPECT_EQ(total, kOrders);
}

TEST_F(ShardedPostgresTest, QueriesOverTheShardsGiveTheRowsOfOneTable)
{
    const struct {
        const char* Name;
        std::vector<TOQFieldRec> Fields;
        std::vector<TOQCriteriaRec> Criterias;
        std::vector<TOQGroupRec> Groups;
        std::vector<TOQSortRec> Sorts;
        QStringList Rows;
    } queries[] = {
        {"the demonstration query",
         {MakeFieldRec("CUSTOMER.'CustNo'", "CustNo"), MakeFieldRec("ORDERS.'OrderNo'", "OrderNo"),
          MakeFieldRec("CUSTOMER.'Company'", "Company"), MakeFieldRec("ORDERS.'ItemsTotal'", "ItemsTotal")},
         {},
         {},
         {MakeSortRec(sdAscending, "CustNo"), MakeSortRec(sdAscending, "OrderNo")},
         DemonstrationRows()},
        // Grouped, with criteria on output columns as the Where page makes
        // them.
        {"the grouped query with criteria",
         {MakeFieldRec("CUSTOMER.'Company'", "Company"), MakeFieldRec("CUSTOMER.'Country'", "Country"),
          MakeFieldRec("SUM (ORDERS.'ItemsTotal')", "Total")},
         {MakeCriteriaRec("Country", cmEqual, "'US'"), MakeCriteriaRec("Company", cmLess, "'Company 25'")},
         {MakeGroupRec("Company"), MakeGroupRec("Country")},
         {MakeSortRec(sdDescending, "Total"), MakeSortRec(sdAscending, "Company")},
         GroupedRows()},
    };
    for (const auto& q : queries) {
        ASSERT_GT(q.Rows.size(), 1) << q.Name << ": the data must give rows to compare";
        for (const char* orders : {"ORDERS", "ORDERS_LOCAL"}) {
            SCOPED_TRACE(std::string(q.Name) + " over " + orders);
            TOrvoQuery query;
            query.SetDBSession(&Session);
            for (const auto& t : {MakeTableRec("PG", "oq_sharded.CUSTOMER", "CUSTOMER"),
                                  MakeTableRec("PG", QStringLiteral("oq_sharded.") + orders, "ORDERS")})
                query.OQTables().Add(&t);
            const auto link = MakeLinkRec(jkEqual, "CUSTOMER", "CustNo", "ORDERS", "CustNo");
            query.OQTableLinks().Add(&link);
            for (const auto& r : q.Fields)
                query.OQFields().Add(&r);
            for (const auto& r : q.Criterias)
                query.OQCriterias().Add(&r);
            for (const auto& r : q.Groups)
                query.OQGroups().Add(&r);
            for (const auto& r : q.Sorts)
                query.OQSorts().Add(&r);
            query.UpdateSQL();
            QStringList rows;
            try {
                query.Open();
                rows = DataSetRows(query);
            } catch (const EDatabaseError& e) {
                ADD_FAILURE() << e.what() << "\n" << query.SQL().Text().toStdString();
                continue;
            }
            EXPECT_TRUE(rows == q.Rows) << Difference(rows, q.Rows) << "\n" << query.SQL().Text().toStdString();
        }
    }
}
