#pragma once

// The data of the MariaDB tests (server: MariaDBTestServer.h), written by
// the server's own client, which also runs the statements the tests
// compare with.

#include "MariaDBTestServer.h"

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
