#include "OracleData.h"
#include "OracleDefinition.h"
#include "OracleRows.h"

#include "Exception.h"
#include "LocalSQL.h"
#include "OQCriterionValue.h"
#include "OQJoinPlan.h"
#include "OrvoQuery.h"
#include "Session.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <set>

using namespace orvoquery;

// A differential test: random definitions run through the builder on
// every engine, compared with what the engine's own client gives for the
// statement the builder sends, and with what the builder gives on SQLite.
// OQ_ORACLE_SEED and OQ_ORACLE_COUNT choose the run (CI keeps the
// defaults), OQ_ORACLE_ONLY=N runs definition N of it alone,
// OQ_ORACLE_VERBOSE=1 prints every statement with its row count,
// and OQ_ORACLE_DATA=FOLDER writes the data set there and keeps it.

namespace {

constexpr quint64 kDefaultSeed = 1;
constexpr int kDefaultCount = 250;
// A failing run prints this many differences in full.
constexpr int kReportedDifferences = 8;

QTemporaryDir* GDataDir = nullptr;

// The folder of the data set: OQ_ORACLE_DATA names one that is kept, for
// running a reported statement through the clients by hand.
QString DataFolder()
{
    const QString kept = qEnvironmentVariable("OQ_ORACLE_DATA");
    return kept.isEmpty() ? GDataDir->path() : kept;
}

// The statement as the sqlite3 shell takes it: the local engine reads
// ':SQLITE:o_orders' in FROM as that table of the alias's file, which the
// shell opens itself. Only the statement's table references are rewritten:
// a value that looks the same stays a text.
QString ForSQLiteShell(QString sql)
{
    static const QRegularExpression table(QStringLiteral("^:SQLITE:([A-Za-z_]+)$"));
    const QList<TSQLReference> refs = ScanSQLReferences(sql, false);
    for (auto ref = refs.crbegin(); ref != refs.crend(); ++ref) {
        const auto match = table.match(ref->Name);
        if (ref->Table && match.hasMatch())
            sql.replace(ref->Start, ref->End - ref->Start, u'"' + match.captured(1) + u'"');
    }
    return sql;
}

// Whether the sort fixes the order of Rows: every row's sort keys differ
// from every other's. NULL keys sort first on SQLite and MariaDB, last on
// PostgreSQL (each engine's own rule, which the builder leaves alone):
// between engines, rows with a NULL key fix no order.
bool OrderFixed(const TOracleDefinition& definition, const TOracleRows& rows, bool nullsFix)
{
    if (definition.Sorts.empty() || rows.Failed())
        return false;
    std::vector<int> keys;
    for (const TOQSortRec& sort : definition.Sorts) {
        for (size_t i = 0; i < definition.Fields.size(); ++i) {
            if (definition.Fields[i].ColumnName.Text() == sort.ColumnName.Text())
                keys.push_back(int(i));
        }
    }
    std::set<QStringList> seen;
    for (const QStringList& row : rows.Rows) {
        QStringList key;
        for (int k : keys) {
            if (!nullsFix && row.value(k) == OracleNull())
                return false;
            key.append(row.value(k));
        }
        if (!seen.insert(key).second)
            return false;
    }
    return true;
}

quint64 EnvironmentNumber(const char* name, quint64 fallback)
{
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

class TOracleFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        GDataDir = new QTemporaryDir;
        try {
            QDir().mkpath(DataFolder());
            WriteOracleData(DataFolder());
        } catch (const Exception& e) {
            FAIL() << e.Message().toStdString();
        }
    }
    static void TearDownTestSuite()
    {
        delete GDataDir;
        GDataDir = nullptr;
    }

    // Skips the test when Engine is not reachable.
    void UseEngine(const std::string& engine)
    {
        Engine = QString::fromStdString(engine);
        const QString missing = OracleEngineMissing(Engine);
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        for (const QString& engine : {QStringLiteral("SQLITE"), Engine}) {
            if (!Session.GetAliasNames().contains(engine))
                Session.AddAlias(engine, OracleDriver(engine), OracleAliasParams(engine, DataFolder()));
        }
    }

    // Runs Definition on the engine and on SQLite; empty when all agree,
    // else what differs, with what reproduces it.
    QString Difference(const TOracleDefinition& definition, bool* refused = nullptr)
    {
        TOrvoQuery reference;
        reference.SetDBSession(&Session);
        definition.BuildInto(reference, "SQLITE");
        reference.UpdateSQL();
        const TOracleRows expected = BuilderRows(reference);
        if (refused)
            *refused = expected.Failed();

        TOrvoQuery query;
        query.SetDBSession(&EngineSession());
        definition.BuildInto(query, Engine);
        query.UpdateSQL();
        const TOracleRows rows = Engine == QLatin1String("SQLITE") ? expected : BuilderRows(query);
        const QString sent = Sent(query);

        QStringList differences;
        // Every definition is one the editor builds: an engine that
        // refuses it is at fault as much as one that gives other rows.
        if (rows.Failed())
            differences.append(QStringLiteral("the builder's statement fails on %1: %2").arg(Engine, rows.Error));
        if (Engine != QLatin1String("SQLITE")) {
            TOracleRows other = expected;
            TOracleRows mine = rows;
            if (Engine == QLatin1String("PG") || Engine == QLatin1String("MDB")) {
                // SQLite's LIKE ignores the letter case of A to Z, the
                // servers' (with the collations of the data set) does not:
                // the servers are compared with the builder's SQLite
                // statement run with a LIKE that heeds letter case.
                other = SQLiteClientRows(QStringLiteral("PRAGMA case_sensitive_like = ON;\n")
                                             + ForSQLiteShell(Sent(reference)),
                                         OracleSQLiteFile(DataFolder()));
            }
            if (Engine == QLatin1String("MDB")) {
                other = FoldedBeyondAscii(RoundedRows(other, 4));
                mine = FoldedBeyondAscii(RoundedRows(mine, 4));
            }
            const QString vsSQLite =
                CompareRows(mine, other, OrderFixed(definition, rows, false), Engine, QStringLiteral("SQLITE"));
            if (!vsSQLite.isEmpty())
                differences.append(QStringLiteral("builder on %1 and on SQLITE differ, %2").arg(Engine, vsSQLite));
        }
        std::optional<TOracleRows> client;
        if (Engine == QLatin1String("SQLITE"))
            client = SQLiteClientRows(ForSQLiteShell(sent), OracleSQLiteFile(DataFolder()));
        else if (Engine == QLatin1String("PG"))
            client = PsqlRows(sent);
        else if (Engine == QLatin1String("MDB"))
            client = MariaDBClientRows(sent);
        if (Engine == QLatin1String("SQLITE") && !rows.Failed()) {
            const TOracleRows byHand =
                SQLiteClientRows(definition.ByHandSQL(), OracleSQLiteFile(DataFolder()));
            const QString vsByHand =
                CompareRows(rows, byHand, OrderFixed(definition, rows, true), QStringLiteral("builder"), "by hand");
            if (!vsByHand.isEmpty())
                differences.append(
                    QStringLiteral("builder and the statement by hand differ, %1The statement by hand:\n%2")
                        .arg(vsByHand, definition.ByHandSQL()));
        }
        // A statement the builder refuses before sending it has no
        // counterpart in the client.
        if (client && !rows.Failed()) {
            const QString vsClient =
                CompareRows(rows, *client, OrderFixed(definition, rows, true), QStringLiteral("builder"), "client");
            if (!vsClient.isEmpty())
                differences.append(QStringLiteral("builder and the %1 client differ, %2").arg(Engine, vsClient));
        }
        if (qEnvironmentVariableIsSet("OQ_ORACLE_VERBOSE"))
            std::cout << sent.toStdString() << "\n-> " << rows.Rows.size() << " rows " << rows.Error.toStdString()
                      << (OrderFixed(definition, rows, false) ? " in fixed order" : "") << "\n";
        if (differences.isEmpty())
            return QString();
        return QStringLiteral("%1\nThe definition:\n%2\nThe statement as sent to %3:\n%4\n")
            .arg(differences.join(u'\n'), definition.Describe(), Engine, sent);
    }

    // The statement as sent, or why there is none (a text no client takes).
    static QString Sent(TOrvoQuery& query)
    {
        try {
            return query.SQLAsSent();
        } catch (const Exception& e) {
            return QStringLiteral("(SQLAsSent failed: ") + e.Message() + u')';
        }
    }

    // The session of the engine's queries. A session of a LARGE engine
    // treats every table as large and runs one statement, the first that
    // reads the files: it reads them where they lie, and sorts itself.
    TSession& EngineSession()
    {
        if (!Engine.endsWith(QLatin1String("LARGE")))
            return Session;
        FReadWhereItLies = std::make_unique<TSession>();
        FReadWhereItLies->LocalSQL().DirectReadRows = 0;
        FReadWhereItLies->AddAlias(Engine, OracleDriver(Engine), OracleAliasParams(Engine, DataFolder()));
        return *FReadWhereItLies;
    }

    QString Engine;
    TSession Session;

private:
    std::unique_ptr<TSession> FReadWhereItLies;
};

class OracleTest : public TOracleFixture, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { UseEngine(GetParam()); }
};

} // namespace

TEST_P(OracleTest, BuilderGivesTheRowsOfTheEnginesClientAndOfTheOtherEngines)
{
    const quint64 seed = EnvironmentNumber("OQ_ORACLE_SEED", kDefaultSeed);
    const int count = int(EnvironmentNumber("OQ_ORACLE_COUNT", kDefaultCount));
    const int only = int(EnvironmentNumber("OQ_ORACLE_ONLY", quint64(-1)));
    int compared = 0;
    int refused = 0;
    int checkRefused = 0;
    int differing = 0;
    for (int index = 0; index < count; ++index) {
        if (only >= 0 && index != only)
            continue;
        const TOracleDefinition definition = MakeOracleDefinition(seed, index);
        // Links the definition check refuses by name (an inner link to a
        // table an outer link may leave out) reach no engine.
        TOrvoQuery probe;
        definition.BuildInto(probe, "SQLITE");
        if (!PlanJoins(probe).IsSound()) {
            ++checkRefused;
            continue;
        }
        bool wasRefused = false;
        const QString difference = Difference(definition, &wasRefused);
        ++compared;
        refused += wasRefused;
        if (difference.isEmpty())
            continue;
        if (++differing <= kReportedDifferences)
            ADD_FAILURE() << "OQ_ORACLE_SEED=" << seed << " OQ_ORACLE_ONLY=" << index << " on " << Engine.toStdString()
                          << ":\n" << difference.toStdString() << "\n";
    }
    std::cout << "oracle on " << Engine.toStdString() << ": seed " << seed << ", " << compared << " definitions, "
              << refused << " refused on SQLite, " << checkRefused << " refused by the definition check, " << differing
              << " differing\n";
    EXPECT_EQ(differing, 0);
}

// Each engine is its own test: the local engine over a SQLite file and over
// the three desktop formats (copied, and read where they lie), and the two
// servers.
INSTANTIATE_TEST_SUITE_P(Engines, OracleTest,
                         testing::Values("SQLITE", "PDX", "DBF", "CSV", "PDXLARGE", "DBFLARGE", "CSVLARGE", "PG",
                                         "MDB"),
                         [](const auto& info) { return std::string(info.param); });

namespace {

// Definitions the oracle found giving wrong rows, kept with the rows they
// must give on every engine.
struct TFoundCase {
    const char* Name;
    TOracleDefinition Definition;
    std::vector<QStringList> Rows; // in order when the definition sorts
    // The definition may be refused instead, with a message that names
    // the link at fault: this pattern.
    const char* RefusalNames = nullptr;
};

void PrintTo(const TFoundCase& c, std::ostream* os)
{
    *os << c.Name;
}

// 241 orders lines of customers that exist, 218 of them with an item: the
// orders without items are kept by the outer link. SQLite 3.40 drops
// them when the orders are joined to a third table by a comma and WHERE
// (218 | 218).
TOracleDefinition OrdersWithoutItemsKeptByARightOuterLink()
{
    TOracleDefinition d;
    d.Tables = {MakeTableRec(QString(), "o_customers", "C"), MakeTableRec(QString(), "o_orders", "O"),
                MakeTableRec(QString(), "o_items", "I")};
    d.Links = {MakeLinkRec(jkEqual, "C", "CustNo", "O", "CustNo"),
               MakeLinkRec(jkRightOuter, "I", "OrderNo", "O", "OrderNo")};
    d.Fields = {MakeFieldRec("COUNT (O.'OrderNo')", "COUNTOrderNo"), MakeFieldRec("COUNT (I.'OrderNo')", "COUNTItems")};
    return d;
}

// 300 items, 218 of them with an order of a customer that exists. The
// outer link keeps every item; the statement tests the link between
// orders and customers in WHERE, after the outer join, which drops the
// items the outer link kept (218 | 218). Such a definition is ambiguous
// (which join comes first?): keeping the items, or refusing the
// definition with the link named, are both right.
TOracleDefinition ItemsKeptByAnOuterLinkWhileTheirOrdersAreJoinedToCustomers()
{
    TOracleDefinition d;
    d.Tables = {MakeTableRec(QString(), "o_customers", "C"), MakeTableRec(QString(), "o_orders", "O"),
                MakeTableRec(QString(), "o_items", "I")};
    d.Links = {MakeLinkRec(jkEqual, "C", "CustNo", "O", "CustNo"),
               MakeLinkRec(jkLeftOuter, "I", "OrderNo", "O", "OrderNo")};
    d.Fields = {MakeFieldRec("COUNT (I.'OrderNo')", "COUNTItems"), MakeFieldRec("COUNT (O.'OrderNo')", "COUNTOrders")};
    return d;
}

// 49 items are noted "Gift wrap" or "Don't bend". An item with an
// apostrophe that is not the list's first swallows the rest of the list
// into one text: IN ( 'Gift wrap' , 'Don''t bend, Gift wrap' ), 25 rows.
TOracleDefinition InListWithAnApostropheInItsSecondItem()
{
    TOracleDefinition d;
    d.Tables = {MakeTableRec(QString(), "o_items", "I")};
    d.Fields = {MakeFieldRec("COUNT (I.'OrderNo')", "COUNTOrderNo")};
    d.Criteria = {MakeCriteriaRec("I.'Note'", cmIn,
                                  CriterionValueText("Gift wrap, Don't bend, Gift wrap", TFieldType::ftString, cmIn))};
    return d;
}

const TFoundCase kFoundCases[] = {
    {"RightOuterLinkBesideAThirdTableKeepsOrdersWithoutItems", OrdersWithoutItemsKeptByARightOuterLink(),
     {{"241", "218"}}},
    {"OuterLinkKeepsItsRowsBesideAnInnerLinkOfItsOptionalTable",
     ItemsKeptByAnOuterLinkWhileTheirOrdersAreJoinedToCustomers(), {{"300", "218"}},
     "\\bI\\b.*\\bO\\b|\\bO\\b.*\\bI\\b"},
    {"InListItemsAfterOneWithAnApostropheStayItems", InListWithAnApostropheInItsSecondItem(), {{"49"}}},
};

class OracleFoundCaseTest : public TOracleFixture,
                            public testing::WithParamInterface<std::tuple<std::string, TFoundCase>> {
protected:
    void SetUp() override { UseEngine(std::get<0>(GetParam())); }
};

} // namespace

TEST_P(OracleFoundCaseTest, DefinitionGivesItsRowsOnEveryEngine)
{
    const TFoundCase& c = std::get<1>(GetParam());
    TOrvoQuery query;
    query.SetDBSession(&Session);
    c.Definition.BuildInto(query, Engine);
    try {
        query.UpdateSQL();
    } catch (const EDatabaseError& e) {
        // Refused as it is written, as the definition check refuses it.
        ASSERT_TRUE(c.RefusalNames) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QRegularExpression(QString::fromLatin1(c.RefusalNames))))
            << e.Message().toStdString();
        return;
    }
    const TOracleRows rows = BuilderRows(query);
    if (rows.Failed() && c.RefusalNames) {
        EXPECT_TRUE(rows.Error.contains(QRegularExpression(QString::fromLatin1(c.RefusalNames))))
            << rows.Error.toStdString();
        return;
    }
    ASSERT_FALSE(rows.Failed()) << rows.Error.toStdString();
    TOracleRows expected;
    for (const QStringList& row : c.Rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells.append(OracleCell(cell));
        expected.Rows.push_back(cells);
    }
    const QString difference = CompareRows(rows, expected, !c.Definition.Sorts.empty(), Engine, "expected");
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString() << c.Definition.Describe().toStdString() << "\n"
                                      << Sent(query).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, OracleFoundCaseTest,
                         testing::Combine(testing::Values(std::string("SQLITE"), std::string("PDX"),
                                                          std::string("DBF"), std::string("CSV"),
                                                          std::string("PG"), std::string("MDB")),
                                          testing::ValuesIn(kFoundCases)),
                         [](const auto& info) {
                             return std::get<0>(info.param) + "_" + std::get<1>(info.param).Name;
                         });
