/*
 * Tests how TOrvoQuery holds its definition: six record lists plus a cache list of table fields,
 * each with a fixed record size and searched by a key field through Find and FindPt. Assign and
 * the list setters copy records into the component's own lists. SQL lines, database name, the
 * cache and the Duplicate flag each follow their own rules. ClearDefinition empties only the six
 * definition lists, and regenerating the SQL closes an open query. BuildDemonstration supplies two
 * tables, one link, four fields and two sorts.
 */
#include "DemoDefinition.h"
#include "OrvoQuery.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Adds a zeroed cache record that carries only its alias, which is enough for the Find and Count
// checks.
void AddCacheEntry(TOrvoQuery& query, const QString& alias)
{
    auto entry = ZeroRecord<TOQTableFieldsRec>();
    entry.Alias.SetText(alias);
    query.TableFieldLists().Add(&entry);
}

} // namespace

TEST(OrvoQueryTest, NewComponentIsEmpty)
{
    TOrvoQuery query;
    // A new component defaults to Duplicate true and version 10. Each list is created with the
    // record size of its kind even while it is empty.
    EXPECT_TRUE(query.Duplicate());
    EXPECT_EQ(query.Version(), 10);
    EXPECT_EQ(query.SQL().Count(), 0);
    const struct {
        const TOQList& List;
        int Size;
    } lists[] = {
        {query.OQTables(), 358}, {query.OQTableLinks(), 205}, {query.OQFields(), 307},
        {query.OQCriterias(), 565}, {query.OQGroups(), 51}, {query.OQSorts(), 52},
        {query.TableFieldLists(), int(sizeof(TOQTableFieldsRec))},
    };
    for (const auto& l : lists) {
        EXPECT_EQ(l.List.Count(), 0);
        EXPECT_EQ(l.List.Size(), l.Size);
    }
}

TEST(OrvoQueryTest, FindHandlersCompareWholeKeysCaseIncludedFirstMatchWins)
{
    TOrvoQuery query;
    BuildDemonstration(query);
    // This third table repeats the alias CUSTOMER, so Find must still return 0, the first match.
    // Its table name CUSTOMER2 must not count as a key.
    const auto again = MakeTableRec("OTHER", "CUSTOMER2", "CUSTOMER");
    query.OQTables().Add(&again);
    const auto group = MakeGroupRec("Company");
    query.OQGroups().Add(&group);
    const auto criteria = MakeCriteriaRec("ItemsTotal", cmGreater, "100");
    query.OQCriterias().Add(&criteria);
    // Added in this order, ORDERS is cache entry 0 and CUSTOMER is entry 1.
    AddCacheEntry(query, "ORDERS");
    AddCacheEntry(query, "CUSTOMER");

    const struct {
        const char* Name;
        TOQList& List;
        const char* Key;
        int Index;
    } cases[] = {
        {"table alias", query.OQTables(), "CUSTOMER", 0},
        {"table alias in lower case", query.OQTables(), "customer", -1},
        {"table name is no key", query.OQTables(), "CUSTOMER2", -1},
        {"second table", query.OQTables(), "ORDERS", 1},
        {"column name", query.OQFields(), "Company", 2},
        {"select expression is no key", query.OQFields(), "CUSTOMER.'Company'", -1},
        {"unknown column", query.OQFields(), "Country", -1},
        {"group", query.OQGroups(), "Company", 0},
        {"sort", query.OQSorts(), "OrderNo", 1},
        {"sort, part of a name", query.OQSorts(), "Order", -1},
        {"criteria", query.OQCriterias(), "ItemsTotal", 0},
        {"cache", query.TableFieldLists(), "CUSTOMER", 1},
        {"links have no key", query.OQTableLinks(), "CUSTOMER", -1},
    };
    // Keys are matched whole, case included. Tables match on the alias, fields, groups, sorts and
    // criteria on the column name, and the cache on the alias. Links have no key field, so every
    // search on them gives -1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.List.Find(c.Key), c.Index);
    }

    // FindPt returns the same record pointer that Get gives for Find's index, or nullptr when
    // nothing matches.
    EXPECT_EQ(query.OQTables().FindPt("ORDERS"), query.OQTables().Get(1));
    EXPECT_EQ(query.OQFields().FindPt("Country"), nullptr);
    EXPECT_EQ(query.TableFieldLists().FindPt("ORDERS"), query.TableFieldLists().Get(0));
    EXPECT_EQ(query.OQSorts().FindPt("CustNo"), nullptr) << "sorts have no record lookup";
}

TEST(OrvoQueryTest, AssignCopiesTheDefinitionOnly)
{
    TOrvoQuery source;
    BuildDemonstration(source);
    source.SetDuplicate(false);
    const auto criteria = MakeCriteriaRec("Company", cmLike, "'A%'");
    source.OQCriterias().Add(&criteria);
    const auto group = MakeGroupRec("Company");
    source.OQGroups().Add(&group);
    source.SQL().Add("SELECT 1");
    source.SetDatabaseName("SOURCE");

    TOrvoQuery target;
    target.SQL().Add("SELECT 2");
    target.SetDatabaseName("TARGET");
    AddCacheEntry(target, "CACHED");

    // Assign takes the six lists and the Duplicate flag from the source, while the target keeps
    // its own SQL lines, database name and cache entries.
    target.Assign(&source);
    EXPECT_FALSE(target.Duplicate());
    const TOQList* pairs[][2] = {
        {&source.OQTables(), &target.OQTables()}, {&source.OQTableLinks(), &target.OQTableLinks()},
        {&source.OQFields(), &target.OQFields()}, {&source.OQCriterias(), &target.OQCriterias()},
        {&source.OQGroups(), &target.OQGroups()}, {&source.OQSorts(), &target.OQSorts()},
    };
    for (const auto& pair : pairs)
        EXPECT_EQ(StoredBlock(*pair[1]), StoredBlock(*pair[0]));
    EXPECT_EQ(target.SQL().Lines(), QStringList{"SELECT 2"});
    EXPECT_EQ(target.DatabaseName(), "TARGET");
    EXPECT_EQ(target.TableFieldLists().Count(), 1);
}

TEST(OrvoQueryTest, AssignFromAnotherKindIsIgnored)
{
    TOrvoQuery target;
    BuildDemonstration(target);
    TOQList list(358);
    // A plain TOQList is no TOrvoQuery, so Assign leaves the two demonstration tables in place.
    target.Assign(&list);
    EXPECT_EQ(target.OQTables().Count(), 2);
}

TEST(OrvoQueryTest, ClearDefinitionKeepsCacheDuplicateAndSQL)
{
    TTestSession session;
    TOrvoQuery query;
    query.SetDBSession(&session);
    BuildDemonstration(query);
    query.SetDuplicate(false);
    // The SQL is generated through the test session before clearing, so the count below shows that
    // ClearDefinition leaves the 13 generated lines alone.
    query.UpdateSQL();
    AddCacheEntry(query, "CUSTOMER");

    query.ClearDefinition();
    for (const TOQList* list : {&query.OQTables(), &query.OQTableLinks(), &query.OQFields(),
                                &query.OQCriterias(), &query.OQGroups(), &query.OQSorts()})
        EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(query.TableFieldLists().Count(), 1);
    EXPECT_FALSE(query.Duplicate());
    EXPECT_EQ(query.SQL().Count(), 13);
}

TEST(OrvoQueryTest, SettingAListCopiesItsRecordsIntoTheComponentsOwnList)
{
    TOrvoQuery source;
    BuildDemonstration(source);
    TOrvoQuery target;
    TOQList* own = &target.OQSorts();
    // SetOQSorts copies the records into the list the component already owns. The list keeps its
    // address and its bytes match the source, but its records live at new addresses.
    target.SetOQSorts(source.OQSorts());
    EXPECT_EQ(&target.OQSorts(), own);
    EXPECT_EQ(StoredBlock(target.OQSorts()), StoredBlock(source.OQSorts()));
    EXPECT_NE(target.OQSorts().Get(0), source.OQSorts().Get(0));
}

TEST(OrvoQueryTest, RegeneratingTheSQLClosesTheQuery)
{
    TTestSession session;
    TOrvoQuery query;
    query.SetDBSession(&session);
    BuildDemonstration(query);
    query.UpdateSQL();
    query.Open();
    ASSERT_TRUE(query.Active());
    // A second UpdateSQL on an open query leaves the query closed.
    query.UpdateSQL();
    EXPECT_FALSE(query.Active());
}
