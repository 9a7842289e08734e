/*
 * Tests how a TOrvoQuery built from the demonstration definition is written to, and read back
 * from, its stored-property text. The fixture opens the query before each test, so the text holds
 * the SQL, the open state and the filled lists. The tests check which properties are written, that
 * restoring the text gives the same definition and state, and that each unreadable text is refused
 * with its exact message. A refused text must leave the query closed and not loading.
 */
#include "DemoDefinition.h"
#include "Exception.h"
#include "OrvoQuery.h"
#include "PropertyText.h"

#include <QRegularExpression>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace orvoquery;

namespace {

// Collects the property names written at two-space indent, in order. For example "  SQL = [" gives
// "SQL". Lines of list items or hex data are indented by four spaces, so `\S` fails on them and
// they are left out.
QStringList PropertyNames(const QString& text)
{
    QStringList names;
    // MultilineOption makes `^` match at every line start, not only at the start of the text. The
    // expression is static, so it is built once for every call.
    static const QRegularExpression entry(QStringLiteral("^  (\\S+) = "), QRegularExpression::MultilineOption);
    for (auto it = entry.globalMatch(text); it.hasNext();)
        names.append(it.next().captured(1));
    return names;
}

class StoredPropertiesTest : public testing::Test {
protected:
    // The session is set before Open, and UpdateSQL runs after the lists are filled, so the query
    // opens on SQL made from the demonstration definition.
    void SetUp() override
    {
        Stored.SetDBSession(&Session);
        Stored.SetName("OrvoQuery");
        BuildDemonstration(Stored);
        Stored.UpdateSQL();
        Stored.Open();
    }

    TTestSession Session;
    TOrvoQuery Stored;
};

} // namespace

TEST_F(StoredPropertiesTest, ListsAreStoredAsDataAndEmptyOnesAreLeftOut)
{
    const QString text = WriteComponentText(Stored);
    EXPECT_TRUE(text.startsWith("TOrvoQuery OrvoQuery\n"));
    // Only filled lists and properties set away from their defaults appear, in this order. The
    // empty criteria and group lists are not written.
    EXPECT_EQ(PropertyNames(text), (QStringList{"SQL", "Active", "OQTables.Data", "OQTableLinks.Data",
                                                 "OQFields.Data", "OQSorts.Data"}));
    EXPECT_TRUE(text.contains("  OQTables.Data = <\n    6601000002000000"));

    Stored.SetDuplicate(false);
    // Once Duplicate is set to false it is written, and it comes after every other property.
    EXPECT_TRUE(PropertyNames(WriteComponentText(Stored)).endsWith("Duplicate"));

    // With the second argument true, the empty criteria and group lists are written as well.
    const QStringList inherited = PropertyNames(WriteComponentText(Stored, true));
    EXPECT_TRUE(inherited.contains("OQCriterias.Data"));
    EXPECT_TRUE(inherited.contains("OQGroups.Data"));
}

TEST_F(StoredPropertiesTest, RestoringGivesTheSameDefinitionTextAndOpenState)
{
    Stored.SetDuplicate(false);
    // A hand-made text is kept as stored, not regenerated from the lists.
    Stored.SQL().Add("-- kept");
    // The query is opened again after the SQL edit, so the written text records Active as true.
    Stored.Open();
    const QString text = WriteComponentText(Stored);

    TOrvoQuery restored;
    restored.SetDBSession(&Session);
    // Only the session is set before reading. Name, SQL, Duplicate, the lists and the open state
    // must all come from the text.
    ReadComponentText(text, restored);
    EXPECT_EQ(restored.Name(), "OrvoQuery");
    EXPECT_FALSE(restored.Duplicate());
    EXPECT_EQ(restored.SQL().Lines(), DemonstrationSQL() + QStringList{"-- kept"});
    EXPECT_TRUE(restored.Active());
    EXPECT_FALSE(restored.Loading());
    const auto definition = [](TOrvoQuery& q) {
        return StoredBlock(q.OQTables()) + StoredBlock(q.OQTableLinks()) + StoredBlock(q.OQFields()) +
               StoredBlock(q.OQCriterias()) + StoredBlock(q.OQGroups()) + StoredBlock(q.OQSorts());
    };
    // Compares the stored bytes of all six lists, the empty ones included, not just the written
    // text.
    EXPECT_EQ(definition(restored), definition(Stored));
    // Writing the restored query must reproduce the text exactly, so the round trip loses and adds
    // nothing.
    EXPECT_EQ(WriteComponentText(restored), text);
}

TEST_F(StoredPropertiesTest, UnreadableTextsAreRefusedWithTheirLine)
{
    const QString good = WriteComponentText(Stored);
    // Changes only the start of the sorts' data; the expected message names the record-size
    // mismatch that results.
    QString wrongSize = good;
    wrongSize.replace("OQSorts.Data = <\n    34000000", "OQSorts.Data = <\n    35000000");
    const struct {
        const char* Name;
        QString Text;
        const char* Message;
    } cases[] = {
        {"misspelt property", QString(good).replace("OQSorts.Data", "OQSort.Data"),
         "Error reading stored properties at line 93: property OQSort.Data does not exist"},
        {"other class", QString(good).replace("TOrvoQuery", "TQuery"),
         "Stored properties of a TQuery cannot be read into a TOrvoQuery"},
        {"odd hex", QString(good).replace("6601000002", "660100000"),
         "Error reading stored properties at line 18: binary data has an odd number of hex digits"},
        {"text for a flag", QString(good).replace("Active = true", "Active = \"yes\""),
         "Error reading stored properties at line 17: Active expects bool"},
        {"unclosed list", "TOrvoQuery\n  SQL = [\n    \"x\"\n",
         "Error reading stored properties at line 2: a list of texts without its closing \"]\""},
        {"bad escape", "TOrvoQuery\n  DatabaseName = \"a\\qb\"\n",
         "Error reading stored properties at line 2: unknown escape \\q"},
        {"records of another size", wrongSize,
         "Stored records of 53 bytes do not fit a list of 52-byte records"},
    };
    // Each case reads into a new query, so a failure in one case cannot leave state for the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOrvoQuery restored;
        restored.SetDBSession(&Session);
        try {
            ReadComponentText(c.Text, restored);
            // Reached only when ReadComponentText returns without throwing.
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
        }
        // A refused text must neither open the query nor leave it in its loading state.
        EXPECT_FALSE(restored.Active());
        EXPECT_FALSE(restored.Loading());
    }
}
