#pragma once

// The data of the MariaDB tests (server: MariaDBTestServer.h), written by
// the server's own client, which also runs the statements the tests
// compare with.

#include "MariaDBTestServer.h"
#include "ValueCases.h"

#include <gtest/gtest.h>

// Sql through the server's own client; the rows it prints. A failure of
// the client fails the test.
inline QStringList MariaDBClient(const QString& sql)
{
    QStringList rows;
    QString error;
    EXPECT_TRUE(RunMariaDBClient(sql, rows, error)) << error.toStdString() << "\n" << sql.toStdString();
    return rows;
}

// The tests' tables, written once per test database under a lock (test
// processes run side by side) and never changed by a test: the customers
// and orders of the PostgreSQL tests, and a table whose name and columns
// hold a quote, blanks and mixed case. Texts compare with letter case, as
// on the other engines (the server's default collation ignores it).
inline void MakeMariaDBTestData()
{
    MariaDBClient(R"(
        SELECT GET_LOCK('oq_test_data', 60) INTO @locked;
        CREATE TABLE IF NOT EXISTS customer (CustNo INT PRIMARY KEY, Company VARCHAR(30), Country CHAR(2),
            LastInvoice DATE, Active BOOLEAN, Balance DECIMAL(10, 2), Contacted DATETIME,
            Email VARCHAR(40) UNIQUE) COLLATE utf8mb4_bin;
        INSERT IGNORE INTO customer VALUES
            (1, 'Alder & Sons', 'US', '2024-03-01', true, 1234.50, '2024-03-01 10:00:00', 'a@alder.example'),
            (2, 'Birch Ltd', 'UK', NULL, false, NULL, NULL, NULL),
            (3, 'Cedar ''Inc''', 'US', '2023-12-24', true, -0.25, '2023-12-24 08:30:00', 'c@cedar.example');
        CREATE TABLE IF NOT EXISTS orders (OrderNo INT PRIMARY KEY, CustNo INT,
            SaleDate DATETIME(3), ItemsTotal DOUBLE, Items SMALLINT, Notes TEXT, Scan BLOB,
            FOREIGN KEY (CustNo) REFERENCES customer (CustNo)) COLLATE utf8mb4_bin;
        INSERT IGNORE INTO orders VALUES
            (10, 1, '2024-01-02 10:30:00', 1200.5, 3, 'first', X'00ff10'),
            (11, 3, '2024-01-03 09:00:00', 7000, 1, NULL, NULL),
            (12, 1, '2024-02-01 17:45:00.25', 5000, 2, 'A%', NULL),
            (13, 3, '2024-02-09 08:00:00', 99.99, 1, NULL, NULL);
        CREATE TABLE IF NOT EXISTS `Order's Lines` (`Line "No"` INT, `Unit Price` DECIMAL(8, 2), `mixedCase` TEXT)
            COLLATE utf8mb4_bin;
        INSERT INTO `Order's Lines` SELECT 1, 9.5, 'one' FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM `Order's Lines`);
        INSERT INTO `Order's Lines` SELECT 2, 0.75, 'Two' FROM DUAL WHERE (SELECT COUNT(*) FROM `Order's Lines`) = 1;
        SELECT RELEASE_LOCK('oq_test_data') INTO @released;
    )");
}

// Edge values of the server's column kinds, one column each of the table
// oq_values (a row of its own table per kind would be many tables): the
// literal stored, what the server's own clients print for it (mariadb
// --batch --raw, isql), and, where the builder deliberately writes another
// form (the README's table of forms), what it writes instead.
struct TMariaDBValue {
    const char* Type;
    const char* Literal;
    const char* Client;
    const char* Written = nullptr; // when not as the client prints it
};

inline constexpr TMariaDBValue kMariaDBValues[] = {
    {"BIGINT UNSIGNED", "18446744073709551615", "18446744073709551615"},
    {"BIGINT UNSIGNED", "9223372036854775808", "9223372036854775808"},
    {"BIGINT", "-9223372036854775808", "-9223372036854775808"},
    {"TINYINT(1)", "-128", "-128"},
    {"TINYINT UNSIGNED", "255", "255"},
    {"INT UNSIGNED", "4294967295", "4294967295"},
    {"DATETIME(6)", "'2024-01-01 23:59:59.999600'", "2024-01-01 23:59:59.999600"},
    {"DATETIME(6)", "'9999-12-31 23:59:59.999999'", "9999-12-31 23:59:59.999999"},
    {"DATETIME(6)", "'2024-01-01 10:00:00.123456'", "2024-01-01 10:00:00.123456"},
    {"DATETIME(6)", "'2024-01-01 10:00:00.250000'", "2024-01-01 10:00:00.250000", "2024-01-01 10:00:00.25"},
    {"DATETIME", "'0000-00-00 00:00:00'", "0000-00-00 00:00:00"},
    {"TIME(6)", "'12:00:00.999999'", "12:00:00.999999"},
    {"TIME(6)", "'23:59:59.999600'", "23:59:59.999600"},
    {"TIME", "'838:59:59'", "838:59:59"},
    {"TIME(1)", "'-00:00:01.5'", "-00:00:01.5"},
    {"DATE", "'0000-00-00'", "0000-00-00"},
    {"DATE", "'2024-00-15'", "2024-00-15"},
    {"DOUBLE", "2.2250738585072014e-308", "2.2250738585072014e-308"},
    {"DOUBLE", "0.30000000000000004", "0.30000000000000004"},
    {"DOUBLE", "141.18781249999998", "141.18781249999998"},
    {"DOUBLE", "1.2345678901234568e17", "1.2345678901234568e17", "1.2345678901234568e+17"},
    {"DOUBLE", "1.7976931348623157e308", "1.7976931348623157e308", "1.7976931348623157e+308"},
    {"DOUBLE", "1e-5", "0.00001", "1e-05"},
    {"DECIMAL(65, 30)", "-12345678901234567890123456789012345.123456789012345678901234567890",
     "-12345678901234567890123456789012345.123456789012345678901234567890"},
};

// The table of kMariaDBValues, made once per test database; its name
// changes with the cases.
inline QString MakeMariaDBValues()
{
    const TValuesTable table = ValuesTableOf(kMariaDBValues);
    MariaDBClient(QStringLiteral("SELECT GET_LOCK('oq_test_values', 60) INTO @locked;"
                                 "CREATE TABLE IF NOT EXISTS %1 (%2);"
                                 "INSERT INTO %1 SELECT %3 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM %1);"
                                 "SELECT RELEASE_LOCK('oq_test_values') INTO @released;")
                      .arg(table.Name, table.Columns.join(u','), table.Literals.join(u',')));
    return table.Name;
}

// Sql through unixODBC's own client on the test data source: the rows it
// prints, values joined by "|".
inline QStringList IsqlClient(const QString& sql)
{
    QProcess client;
    client.start("isql", {"-b", "-d|", QString::fromUtf8(qgetenv("OQ_TEST_ODBC_DSN"))});
    client.write(sql.toUtf8() + "\n");
    client.closeWriteChannel();
    client.waitForFinished(60000);
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    QStringList rows;
    for (const QByteArray& line : client.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            rows.append(QString::fromUtf8(line));
    }
    return rows;
}
