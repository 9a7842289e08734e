#include "QtPrinters.h"

#include "Driver.h"
#include "Exception.h"
#include "Session.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace orvoquery;

namespace {

// A shop whose tables declare their keys: one-field and two-field primary
// keys, a foreign key naming the other table's fields and one naming only
// the table (its primary key is meant), and a table without keys.
class TableKeysTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        const QString path = Dir.filePath("shop.sqlite");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, R"(
            CREATE TABLE Customer (CustNo INTEGER PRIMARY KEY, Company TEXT);
            CREATE TABLE Orders (OrderNo INTEGER PRIMARY KEY, CustNo INTEGER REFERENCES Customer(CustNo));
            CREATE TABLE Items (ItemNo INTEGER, OrderNo INTEGER, PartNo TEXT, PRIMARY KEY (OrderNo, ItemNo),
                                FOREIGN KEY (OrderNo) REFERENCES Orders);
            CREATE TABLE Notes (Line TEXT);)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        Session.AddAlias("SHOP", "SQLITE", {{"path", path}});
    }

    QTemporaryDir Dir;
    TSession Session;
};

} // namespace

TEST_F(TableKeysTest, SQLiteTellsPrimaryAndForeignKeysAsDeclared)
{
    const struct {
        const char* Table;
        QStringList PrimaryKey;
        QStringList ForeignKeys; // "Fields->Table(Fields)"
    } cases[] = {
        {"Customer", {"CustNo"}, {}},
        {"orders", {"OrderNo"}, {"CustNo->Customer(CustNo)"}},
        {"Items", {"OrderNo", "ItemNo"}, {"OrderNo->Orders(OrderNo)"}},
        {"Notes", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Table);
        const TTableKeys keys = Session.GetTableKeys("SHOP", c.Table);
        EXPECT_EQ(keys.PrimaryKey, c.PrimaryKey);
        QStringList foreign;
        for (const TForeignKey& key : keys.ForeignKeys)
            foreign.append(key.Fields.join(u',') + "->" + key.RefTable + u'(' + key.RefFields.join(u',') + u')');
        EXPECT_EQ(foreign, c.ForeignKeys);
    }
    EXPECT_THROW(Session.GetTableKeys("SHOP", "Gone"), EDatabaseError);
}

TEST(TableKeysFilesTest, TableFilesDeclareNoKeys)
{
    TSession session;
    const TTableKeys keys = session.GetTableKeys("DBDEMOS", "ORDERS");
    EXPECT_TRUE(keys.PrimaryKey.isEmpty());
    EXPECT_TRUE(keys.ForeignKeys.isEmpty());
}
