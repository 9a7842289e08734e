/*
 * Checks FindDatabaseMix against a table of cases. Each case builds a query's table list, may add
 * a table about to be joined, and compares the resulting Index, Alias and Message. The test
 * session answers driver questions for DBDEMOS and ACCESS from its constructor, and for NWIND and
 * SHOP from the aliases added here. Any other name, such as GONE or a folder path, is no alias. An
 * expected Index of -1 means no mix, and then Message must be a null string; otherwise it is the
 * expected text with the shared tail appended.
 */
#include "QtPrinters.h"

#include "DemoDefinition.h"
#include "OQDatabaseMix.h"
#include "OQTableChoice.h"
#include "OrvoQuery.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The three names MakeTableRec takes, held as plain strings so a case can list them inline.
struct TTableNames {
    QString Database;
    QString TableName;
    QString Alias;
};

} // namespace

// Only the drivers of the aliases are asked: ACCESS and NWIND are Access
// databases, DBDEMOS and SHOP are not, GONE is no alias at all.
TEST(DatabaseMixTest, AnAccessTableTakesEveryOtherTableFromItsOwnDatabase)
{
    // Appended to every non-empty expected message, so each case spells out only the part naming
    // the two databases.
    const QString tail = QStringLiteral(" in one query: a query on an Access database reads that database alone.");
    const struct {
        const char* Name;
        QList<TTableNames> Tables;
        // A table offered for adding. When it is the mix, the expected Index is the position it
        // would take, which is the count of Tables: two tables plus an added one gives 2.
        std::optional<TTableNames> Added;
        // Position of the first table that cannot join the ones before it, or -1. For ACCESS,
        // ACCESS, SHOP, DBDEMOS the expected index is 2, the SHOP table, and the later DBDEMOS
        // table is not reported.
        int Index;
        QString Alias;
        QString Message; // up to the tail
    } cases[] = {
        {"one Access alias", {{"ACCESS", "Orders", "O"}, {"ACCESS", "Customers", "C"}}, {}, -1, "", ""},
        {"no Access alias", {{"DBDEMOS", "ORDERS", "O"}, {"SHOP", "ITEMS", "I"}, {"/data/", "parts.db", "P"}}, {}, -1,
         "", ""},
        {"another alias after Access",
         {{"ACCESS", "Customers", "C"}, {"DBDEMOS", "ORDERS", "O"}},
         {},
         1,
         "O",
         "The table ORDERS of DBDEMOS cannot be joined with tables of the Access database ACCESS"},
        {"Access after another alias",
         {{"DBDEMOS", "ORDERS", "a"}, {"ACCESS", "Customers", "b"}},
         {},
         1,
         "b",
         "The table Customers of the Access database ACCESS cannot be joined with tables of DBDEMOS"},
        {"a folder's table", {{"ACCESS", "Orders", "O"}, {"/data/", "parts.db", "P"}}, {}, 1, "P",
         "The table parts.db of the folder /data/ cannot be joined with tables of the Access database ACCESS"},
        {"two Access aliases", {{"ACCESS", "Orders", "O"}, {"NWIND", "Orders", "O2"}}, {}, 1, "O2",
         "The table Orders of the Access database NWIND cannot be joined with tables of the Access database ACCESS"},
        {"the first mix of several",
         {{"ACCESS", "Orders", "O"}, {"ACCESS", "Customers", "C"}, {"SHOP", "ITEMS", "I"}, {"DBDEMOS", "ORDERS", "D"}},
         {},
         2,
         "I",
         "The table ITEMS of SHOP cannot be joined with tables of the Access database ACCESS"},
        {"an alias that is gone", {{"ACCESS", "Orders", "O"}, {"GONE", "T", "T"}}, {}, 1, "T",
         "The table T of GONE cannot be joined with tables of the Access database ACCESS"},
        {"a table without a database", {{"ACCESS", "Orders", "O"}, {"", "/data/c.db", "c"}}, {}, -1, "", ""},
        {"an added table of the same alias", {{"ACCESS", "Orders", "O"}}, TTableNames{"ACCESS", "Customers", "C"}, -1, "",
         ""},
        {"an added table of another alias",
         {{"ACCESS", "Orders", "O"}, {"ACCESS", "Customers", "C"}},
         TTableNames{"DBDEMOS", "ORDERS", "ORDERS"},
         2,
         "ORDERS",
         "The table ORDERS of DBDEMOS cannot be joined with tables of the Access database ACCESS"},
        {"an added Access table", {{"/data/", "parts.db", "P"}}, TTableNames{"ACCESS", "Orders", "O"}, 1, "O",
         "The table Orders of the Access database ACCESS cannot be joined with tables of the folder /data/"},
        {"a first table added", {}, TTableNames{"ACCESS", "Orders", "O"}, -1, "", ""},
    };
    TTestSession session;
    // The constructor already adds DBDEMOS and ACCESS. NWIND becomes a second Access alias, and
    // SHOP gets a driver that is not Access.
    session.AddAlias("NWIND", "MSACCESS");
    session.AddAlias("SHOP", "SQLITE");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOrvoQuery query;
        for (const TTableNames& table : c.Tables) {
            // The list tests show Add copies the record, so this loop-local record may end with
            // the iteration.
            const auto record = MakeTableRec(table.Database, table.TableName, table.Alias);
            query.OQTables().Add(&record);
        }
        std::optional<TOQTableChoice> added;
        if (c.Added)
            added = TOQTableChoice{c.Added->Database, c.Added->TableName, c.Added->Alias};
        // The added choice goes in by pointer, or null when the case adds nothing.
        const TOQDatabaseMix mix = FindDatabaseMix(session, query.OQTables(), added ? &*added : nullptr);
        EXPECT_EQ(mix.Index, c.Index);
        // IsNone must agree with a negative expected Index.
        EXPECT_EQ(mix.IsNone(), c.Index < 0);
        EXPECT_EQ(mix.Alias, c.Alias);
        // A case without a message expects a null QString, not the tail on its own.
        EXPECT_EQ(mix.Message, c.Message.isEmpty() ? QString() : c.Message + tail);
    }
}
