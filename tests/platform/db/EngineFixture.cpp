#include "EngineFixture.h"

#include <QFile>

#include <sqlite3.h>

using namespace orvoquery;

void EngineFixture::SetUp()
{
    ASSERT_TRUE(Dir.isValid());
    SalesFile = Dir.filePath("sales.sqlite");
    ExecOnSales(R"(
        CREATE TABLE CUSTOMER (CustNo INTEGER PRIMARY KEY, Company VARCHAR(30), Country CHAR(2),
                               LastInvoice DATE, Active BOOLEAN);
        INSERT INTO CUSTOMER VALUES (1, 'Alder & Sons', 'US', '2024-03-01', 1),
                                    (2, 'Birch Ltd', 'UK', NULL, 0),
                                    (3, 'Cedar Inc', 'US', '2023-12-24', 1);
        CREATE TABLE ORDERS (OrderNo INTEGER PRIMARY KEY, CustNo INTEGER, SaleDate DATETIME,
                             ItemsTotal CURRENCY);
        INSERT INTO ORDERS VALUES (10, 1, '2024-01-02 10:30:00', 1200.5),
                                  (11, 3, '2024-01-03 09:00:00', 7000),
                                  (12, 1, '2024-02-01 17:45:00', 5000),
                                  (13, 3, '2024-02-09 08:00:00', 99.99);
    )");
    UseAliasFile("[SALES]\ndriver=SQLITE\npath=sales.sqlite\n");
}

void EngineFixture::UseAliasFile(const QString& text)
{
    QFile file(Dir.filePath("aliases.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    Session.LoadAliasFile(file.fileName());
}

void EngineFixture::ExecOnSales(const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(SalesFile.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}
