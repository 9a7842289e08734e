/*
 * Checks that Session.GetTableKeys reports primary, foreign and unique keys for SQLite, Paradox
 * and xBase files, and Access databases. It also checks TTableKeys' own rules for deciding when a
 * set of fields is unique. The SQLite fixture creates shop.sqlite in a temporary folder through
 * the raw sqlite3 API and only then registers it as alias SHOP. Described flattens a TTableKeys
 * into one line such as "pk OrderNo,ItemNo; fk OrderNo->Orders(OrderNo)", so each case compares a
 * single string, and unknown tables are expected to throw EDatabaseError.
 */
#include "QtPrinters.h"

#include "Driver.h"
#include "Exception.h"
#include "Session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace orvoquery;

namespace {

// A shop whose tables declare their keys: one-field and two-field primary
// keys, a foreign key naming the other table's fields and one naming only
// the table (its primary key is meant), a unique field, and a table without
// keys whose unique indexes hold a condition or an expression.
class TableKeysTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        const QString path = Dir.filePath("shop.sqlite");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // Items' foreign key names only the table Orders, so its fields must be taken from Orders'
        // primary key. Notes' unique indexes carry a WHERE condition or an expression, not plain
        // fields.
        ASSERT_EQ(sqlite3_exec(db, R"(
            CREATE TABLE Customer (CustNo INTEGER PRIMARY KEY, Company TEXT, Email TEXT UNIQUE);
            CREATE TABLE Orders (OrderNo INTEGER PRIMARY KEY, CustNo INTEGER REFERENCES Customer(CustNo));
            CREATE TABLE Items (ItemNo INTEGER, OrderNo INTEGER, PartNo TEXT, PRIMARY KEY (OrderNo, ItemNo),
                                FOREIGN KEY (OrderNo) REFERENCES Orders);
            CREATE TABLE Notes (Line TEXT, Kind TEXT);
            CREATE UNIQUE INDEX NotesLine ON Notes (Line) WHERE Kind = 'x';
            CREATE UNIQUE INDEX NotesLower ON Notes (lower(Kind));)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // The file is closed before the alias is added, so the driver opens a finished schema.
        sqlite3_close(db);
        Session.AddAlias("SHOP", "SQLITE", {{"path", path}});
    }

    QTemporaryDir Dir;
    TSession Session;
};

QString Described(const TTableKeys& keys)
{
    // The "pk " part is always there, so a table without a primary key reads just "pk ".
    QStringList parts{QStringLiteral("pk ") + keys.PrimaryKey.join(u',')};
    for (const TForeignKey& key : keys.ForeignKeys)
        parts.append(QStringLiteral("fk ") + key.Fields.join(u',') + "->" + key.RefTable + u'(' +
                     key.RefFields.join(u',') + u')');
    for (const QStringList& key : keys.UniqueKeys)
        parts.append(QStringLiteral("unique ") + key.join(u','));
    return parts.join(QStringLiteral("; "));
}

} // namespace

TEST_F(TableKeysTest, SQLiteTellsPrimaryForeignAndUniqueKeysAsDeclared)
{
    const struct {
        const char* Table;
        const char* Keys;
    } cases[] = {
        {"Customer", "pk CustNo; unique Email"},
        {"orders", "pk OrderNo; fk CustNo->Customer(CustNo)"},
        {"Items", "pk OrderNo,ItemNo; fk OrderNo->Orders(OrderNo)"},
        // A unique index with a condition or over an expression tells
        // nothing of the plain fields.
        {"Notes", "pk "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Table);
        EXPECT_EQ(Described(Session.GetTableKeys("SHOP", c.Table)), c.Keys);
    }
    EXPECT_THROW(Session.GetTableKeys("SHOP", "Gone"), EDatabaseError);
}

TEST(TableKeysUniquenessTest, FieldsAreUniqueWhenTheyHoldAKey)
{
    TTableKeys keys;
    keys.PrimaryKey = {"OrderNo", "ItemNo"};
    keys.UniqueKeys = {{"Code"}};
    const struct {
        QStringList Fields;
        bool Unique;
    } cases[] = {
        {{"OrderNo"}, false},
        {{"orderno", "ITEMNO"}, true},
        {{"ItemNo", "OrderNo", "PartNo"}, true},
        {{"code"}, true},
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keys.IsUnique(c.Fields), c.Unique) << c.Fields.join(u',').toStdString();
    EXPECT_TRUE(keys.KnowsUniqueness());
    // A default TTableKeys declares no keys, so it neither knows uniqueness nor calls any fields
    // unique.
    EXPECT_FALSE(TTableKeys().KnowsUniqueness());
    EXPECT_FALSE(TTableKeys().IsUnique({"Code"}));
}

// The demo's Paradox tables are keyed by their first field in the header;
// xBase and CSV files declare no keys.
TEST(TableKeysFilesTest, KeyedParadoxTablesTellTheirKeyAndOtherFilesNone)
{
    TSession session;
    const struct {
        const char* Table;
        const char* Keys;
    } cases[] = {
        {"CUSTOMER", "pk CustNo"},
        {"orders.db", "pk OrderNo"},
        {"PARTS", "pk PartNo"},
        {"EMPLOYEE", "pk "},
        {"ITEMS", "pk "},
    };
    // Table names are matched with or without the .db extension and in any case.
    for (const auto& c : cases)
        EXPECT_EQ(Described(session.GetTableKeys("DBDEMOS", c.Table)), c.Keys) << c.Table;
    EXPECT_THROW(session.GetTableKeys("DBDEMOS", "Gone"), EDatabaseError);
}

// Access keeps primary keys and unique indexes in a table's definition and
// relationships in MSysRelationships.
TEST(TableKeysAccessTest, AccessTellsKeysFromIndexesAndRelationships)
{
    const QString folder = QStringLiteral(OQ_TEST_ACCESS_DIR);
    if (!QFile::exists(QDir(folder).filePath("nwind.mdb")))
        GTEST_SKIP() << "no Access test files in " << folder.toStdString();
    TSession session;
    // Three files give three aliases; the .accdb and a table without a primary key are covered as
    // well.
    session.AddAlias("NWIND", "MSACCESS", {{"path", QDir(folder).filePath("nwind.mdb")}});
    session.AddAlias("ASSETS", "MSACCESS", {{"path", QDir(folder).filePath("ASampleDatabase.accdb")}});
    session.AddAlias("DATES", "MSACCESS", {{"path", QDir(folder).filePath("DateTestDatabase.mdb")}});
    const struct {
        const char* Database;
        const char* Table;
        const char* Keys;
    } cases[] = {
        {"NWIND", "Categories", "pk CategoryID; unique CategoryName"},
        {"NWIND", "order details",
         "pk OrderID,ProductID; fk OrderID->Orders(OrderID); fk ProductID->Products(ProductID)"},
        {"NWIND", "Orders",
         "pk OrderID; fk CustomerID->Customers(CustomerID); fk EmployeeID->Employees(EmployeeID); "
         "fk ShipVia->Shippers(ShipperID)"},
        {"NWIND", "Shippers", "pk ShipperID"},
        {"ASSETS", "Asset Items", "pk Asset No"},
        {"DATES", "DateTest", "pk "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Described(session.GetTableKeys(c.Database, c.Table)), c.Keys) << c.Table;
    EXPECT_THROW(session.GetTableKeys("NWIND", "Gone"), EDatabaseError);
}
