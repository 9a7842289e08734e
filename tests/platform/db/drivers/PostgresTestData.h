#pragma once

// The data of the PostgreSQL tests, written once per test database by the
// tests themselves through a connection of their own (the engine's session
// never writes).

#include "PostgresTestServer.h"

#include <QString>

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
