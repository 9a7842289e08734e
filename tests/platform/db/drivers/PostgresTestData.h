#pragma once

// The data of the PostgreSQL tests, written once per test database by the
// tests themselves through a connection of their own (the engine's session
// never writes).

#include "PostgresTestServer.h"
#include "ValueCases.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <libpq-fe.h>


// A read-write connection of the test itself to the test server (or to
// another server, such as a shard), for building the test data.
class TAdminConnection {
public:
    explicit TAdminConnection(const QByteArray& connectionInfo = ConnectionInfo())
    {
        FConnection = PQconnectdb(connectionInfo.constData());
    }
    ~TAdminConnection() { PQfinish(FConnection); }
    TAdminConnection(const TAdminConnection&) = delete;
    TAdminConnection& operator=(const TAdminConnection&) = delete;
    bool Ok() const { return PQstatus(FConnection) == CONNECTION_OK; }
    QString Error() const { return QString::fromUtf8(PQerrorMessage(FConnection)); }

    // The first value of the first row, as text.
    QString Exec(const QString& sql)
    {
        PGresult* result = PQexec(FConnection, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(result);
        EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << PQresultErrorMessage(result);
        QString value;
        if (status == PGRES_TUPLES_OK && PQntuples(result) > 0)
            value = QString::fromUtf8(PQgetvalue(result, 0, 0));
        PQclear(result);
        return value;
    }

private:
    PGconn* FConnection = nullptr;
};

// Test processes run side by side: the data is made once, under a lock,
// and never changed by a test.
inline void MakeTestData()
{
    TAdminConnection admin;
    ASSERT_TRUE(admin.Ok()) << admin.Error().toStdString();
    admin.Exec("SELECT pg_advisory_lock(4242)");
    if (admin.Exec("SELECT to_regclass('public.oq_test_data_v1') IS NULL") == "t") {
        admin.Exec(R"(
            SET client_min_messages = warning;
            BEGIN;
            DROP TABLE IF EXISTS customer, orders, big;
            DROP SCHEMA IF EXISTS oq_sales CASCADE;
            DROP SEQUENCE IF EXISTS oq_counter;
            CREATE TABLE customer ("CustNo" integer PRIMARY KEY, "Company" varchar(30), "Country" char(2),
                                   "LastInvoice" date, "Active" boolean, "Balance" numeric(10, 2),
                                   "Contacted" timestamptz);
            INSERT INTO customer VALUES
                (1, 'Alder & Sons', 'US', '2024-03-01', true, 1234.50, '2024-03-01 12:00:00+02'),
                (2, 'Birch Ltd', 'UK', NULL, false, NULL, NULL),
                (3, 'Cedar ''Inc''', 'US', '2023-12-24', true, -0.25, '2023-12-24 08:30:00+00');
            CREATE TABLE orders ("OrderNo" integer, "CustNo" integer, "SaleDate" timestamp,
                                 "ItemsTotal" double precision, "Items" smallint, "Notes" text, "Scan" bytea);
            INSERT INTO orders VALUES
                (10, 1, '2024-01-02 10:30:00', 1200.5, 3, 'first', '\x00ff10'),
                (11, 3, '2024-01-03 09:00:00', 7000, 1, NULL, NULL),
                (12, 1, '2024-02-01 17:45:00.25', 5000, 2, 'A%', NULL),
                (13, 3, '2024-02-09 08:00:00', 99.99, 1, NULL, NULL);
            CREATE SCHEMA oq_sales;
            CREATE TABLE oq_sales."Region" ("Name" text);
            INSERT INTO oq_sales."Region" VALUES ('North'), ('South');
            CREATE TABLE big AS SELECT n AS "N", md5(n::text) AS "Text" FROM generate_series(1, 50000) AS n;
            CREATE SEQUENCE oq_counter;
            CREATE TABLE oq_test_data_v1 ();
            COMMIT;
        )");
    }
    admin.Exec("SELECT pg_advisory_unlock(4242)");
}

// Edge values of the server's column kinds, one column each of a table of
// their own: the literal stored, what psql -A prints for it in the time
// zone UTC, and, where the builder deliberately writes another form (the
// README's table of forms), what it writes instead.
struct TPostgresValue {
    const char* Type;
    const char* Literal;
    const char* Client;
    const char* Written = nullptr; // when not as psql prints it
};

inline constexpr TPostgresValue kPostgresValues[] = {
    {"money", "'92233720368547758.07'", "$92,233,720,368,547,758.07", "92233720368547758.07"},
    {"money", "'-92233720368547758.08'", "-$92,233,720,368,547,758.08", "-92233720368547758.08"},
    {"money", "'0.1'", "$0.10", "0.10"},
    {"double precision", "0.30000000000000004", "0.30000000000000004"},
    {"double precision", "141.18781249999998", "141.18781249999998"},
    {"double precision", "1.2345678901234568e17", "1.2345678901234568e+17"},
    {"double precision", "2.2250738585072014e-308", "2.2250738585072014e-308"},
    {"double precision", "5e-324", "5e-324"},
    {"double precision", "'-0'", "-0"},
    {"double precision", "'Infinity'", "Infinity"},
    {"double precision", "'-Infinity'", "-Infinity"},
    {"double precision", "'NaN'", "NaN"},
    {"real", "3.4028235e38", "3.4028235e+38"},
    {"bigint", "-9223372036854775808", "-9223372036854775808"},
    {"numeric", "-12345678901234567890123456789012345678.5", "-12345678901234567890123456789012345678.5"},
    {"timestamptz", "'1999-12-31 09:59:59.999999+00'", "1999-12-31 09:59:59.999999+00", "1999-12-31 09:59:59.999999"},
    {"timestamptz", "'2024-03-10 02:30:00+00'", "2024-03-10 02:30:00+00", "2024-03-10 02:30:00"},
    {"timestamp", "'2024-01-01 23:59:59.9996'", "2024-01-01 23:59:59.9996"},
    {"time", "'23:59:59.999999'", "23:59:59.999999"},
};

// The table of kPostgresValues, made once per test database; its name
// changes with the cases.
inline QString MakePostgresValues()
{
    const TValuesTable table = ValuesTableOf(kPostgresValues);
    TAdminConnection admin;
    EXPECT_TRUE(admin.Ok()) << admin.Error().toStdString();
    admin.Exec("SELECT pg_advisory_lock(4243)");
    if (admin.Exec(QStringLiteral("SELECT to_regclass('public.%1') IS NULL").arg(table.Name)) == "t") {
        admin.Exec(QStringLiteral("CREATE TABLE %1 (%2); INSERT INTO %1 VALUES (%3);")
                       .arg(table.Name, table.Columns.join(u','), table.Literals.join(u',')));
    }
    admin.Exec("SELECT pg_advisory_unlock(4243)");
    return table.Name;
}

// Sql through psql -A in the time zone UTC: the rows it prints, values
// joined by "|".
inline QStringList PsqlClient(const QString& sql)
{
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PGTZ", "UTC");
    client.setProcessEnvironment(environment);
    client.start("psql", {QString::fromUtf8(ConnectionInfo()), "-X", "-A", "-t", "-c", sql});
    client.waitForFinished(60000);
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    QStringList rows;
    for (const QByteArray& line : client.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            rows.append(QString::fromUtf8(line));
    }
    return rows;
}
