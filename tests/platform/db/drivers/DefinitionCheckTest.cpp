#include "QtPrinters.h"

#include "EngineCases.h"
#include "OQFault.h"
#include "OrvoQuery.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvoquery;

namespace {

// Customers and their orders, as the editor builds them: a link, output
// fields, a criterion, a group-free query sorted by two columns.
void BuildOrders(TOrvoQuery& query, const QString& database)
{
    for (const auto& table : {MakeTableRec(database, "CUSTOMER", "C"), MakeTableRec(database, "ORDERS", "O")})
        query.OQTables().Add(&table);
    const auto link = MakeLinkRec(jkEqual, "C", "CustNo", "O", "CustNo");
    query.OQTableLinks().Add(&link);
    for (const auto& field : {MakeFieldRec("C.'CustNo'", "CustNo"), MakeFieldRec("C.'Company'", "Company"),
                              MakeFieldRec("O.'OrderNo'", "OrderNo"), MakeFieldRec("O.'ItemsTotal'", "Total")})
        query.OQFields().Add(&field);
    const auto criteria = MakeCriteriaRec("Total", cmGreater, "100");
    query.OQCriterias().Add(&criteria);
    for (const auto& sort : {MakeSortRec(sdAscending, "CustNo"), MakeSortRec(sdDescending, "OrderNo")})
        query.OQSorts().Add(&sort);
}

// A fault put into the definition and what the check must name. Engines
// that differ say so: SQLite takes plain columns beside totals, PostgreSQL
// wants them grouped.
struct TFaultCase {
    const char* Name;
    std::function<void(TOrvoQuery&)> Break;
    TOQFaultPart Part;
    int Index;
    QString Line;
    TOQFaultPart PostgresPart = TOQFaultPart::None; // when PostgreSQL differs
};

void PrintTo(const TFaultCase& c, std::ostream* os)
{
    *os << c.Name;
}

template <typename Rec>
void Append(TOQList& list, const Rec& rec)
{
    list.Add(&rec);
}

const TFaultCase kCases[] = {
    {"None", [](TOrvoQuery&) {}, TOQFaultPart::None, -1, ""},
    {"MissingTable",
     [](TOrvoQuery& q) { Append(q.OQTables(), MakeTableRec(q.OQTables().At<TOQTableRec>(0)->Database.Text(), "NOSUCH", "N")); },
     TOQFaultPart::Table, 2, "N"},
    {"LinkToAMissingField",
     [](TOrvoQuery& q) { Append(q.OQTableLinks(), MakeLinkRec(jkEqual, "C", "CustNo", "O", "NoSuch")); },
     TOQFaultPart::Link, 1, "C.CustNo = O.NoSuch"},
    {"OutputFieldOfAMissingColumn",
     [](TOrvoQuery& q) { Append(q.OQFields(), MakeFieldRec("O.'NoSuch'", "NoSuch")); }, TOQFaultPart::Field, 4,
     "NoSuch"},
    {"EmptyCriterionValue", [](TOrvoQuery& q) { Append(q.OQCriterias(), MakeCriteriaRec("Company", cmEqual, "")); },
     TOQFaultPart::Criteria, 1, "AND Company = "},
    {"CriterionOnARemovedColumn",
     [](TOrvoQuery& q) {
         Append(q.OQCriterias(), MakeCriteriaRec("Gone", cmEqual, "'x'"));
         Append(q.OQCriterias(), MakeCriteriaRec("Company", cmEqual, "O'Brien"));
     },
     TOQFaultPart::Criteria, 1, "AND Gone = 'x'"},
    {"TypedTextNotQuoted", [](TOrvoQuery& q) { Append(q.OQCriterias(), MakeCriteriaRec("Company", cmEqual, "O'Brien")); },
     TOQFaultPart::Criteria, 1, "AND Company = O'Brien"},
    {"GroupOfNoOutputField", [](TOrvoQuery& q) { Append(q.OQGroups(), MakeGroupRec("Gone")); }, TOQFaultPart::Group, 0,
     "Gone"},
    {"TotalsBesidePlainColumns",
     [](TOrvoQuery& q) {
         q.OQSorts().Clear();
         Append(q.OQFields(), MakeFieldRec("SUM (O.'ItemsTotal')", "SUMItemsTotal"));
     },
     TOQFaultPart::None, -1, "", TOQFaultPart::Field},
    {"TotalJoinedByOrToAPlainCriterion",
     [](TOrvoQuery& q) {
         Append(q.OQFields(), MakeFieldRec("SUM (O.'ItemsTotal')", "SUMItemsTotal"));
         Append(q.OQCriterias(), MakeCriteriaRec("SUMItemsTotal", cmGreater, "5000", {}, cwOr));
     },
     TOQFaultPart::Criteria, 1, "OR SUMItemsTotal > 5000"},
    {"SortOnAMissingColumn", [](TOrvoQuery& q) { Append(q.OQSorts(), MakeSortRec(sdAscending, "Gone")); },
     TOQFaultPart::Sort, 2, "A - Gone"},
    {"TheFirstFaultInTheOrderOfThePages",
     [](TOrvoQuery& q) {
         Append(q.OQSorts(), MakeSortRec(sdAscending, "Gone"));
         Append(q.OQFields(), MakeFieldRec("O.'NoSuch'", "NoSuch"));
     },
     TOQFaultPart::Field, 4, "NoSuch"},
};

using DefinitionCheckTest = EngineCasesTest<TFaultCase>;

} // namespace

TEST_P(DefinitionCheckTest, NamesTheFirstRecordAtFaultAndLeavesTheDefinitionAsItWas)
{
    const TFaultCase& c = Case();
    TOrvoQuery query;
    query.SetDBSession(&Session);
    BuildOrders(query, Database);
    c.Break(query);
    query.UpdateSQL();
    const QStringList sql = query.SQL().Lines();

    const TOQFault fault = CheckDefinition(query);
    const bool postgres = Database == QLatin1String("PG");
    const TOQFaultPart part = postgres && c.PostgresPart != TOQFaultPart::None ? c.PostgresPart : c.Part;
    EXPECT_EQ(int(fault.Part), int(part)) << fault.Text().toStdString();
    if (part == c.Part) {
        EXPECT_EQ(fault.Index, c.Index) << fault.Text().toStdString();
        EXPECT_EQ(fault.Line, c.Line);
    }
    if (!fault.IsNone()) {
        EXPECT_FALSE(fault.EngineMessage.isEmpty());
        EXPECT_LE(fault.EngineMessage.size(), 203);
        EXPECT_TRUE(fault.Text().startsWith("The query cannot run. ")) << fault.Text().toStdString();
        if (!fault.Line.isEmpty()) {
            EXPECT_TRUE(fault.Text().contains(u'"' + fault.Line + u'"')) << fault.Text().toStdString();
        }
    }
    // Checking changes nothing, and a definition that passes opens.
    EXPECT_EQ(query.SQL().Lines(), sql);
    EXPECT_FALSE(query.Active());
    if (fault.IsNone()) {
        EXPECT_NO_THROW(query.Open());
    }
}

OQ_INSTANTIATE_ENGINE_CASES(DefinitionCheckTest, kCases);

// A server that cannot be reached is said so at once, without a check of
// every part, each of which would wait for the connection again.
TEST(DefinitionCheckServerTest, AServerThatCannotBeReachedIsReportedWithoutCheckingEachPart)
{
    TSession session;
    // Nothing listens on port 1 of the loopback address: refused at once.
    session.AddAlias("DOWN", "POSTGRESQL", {{"host", "127.0.0.1"}, {"port", "1"}, {"database", "x"}, {"user", "x"}});
    TOrvoQuery query;
    query.SetDBSession(&session);
    BuildOrders(query, "DOWN");
    const TOQFault fault = CheckDefinition(query);
    EXPECT_EQ(int(fault.Part), int(TOQFaultPart::Table));
    EXPECT_EQ(fault.Index, -1);
    EXPECT_TRUE(fault.EngineMessage.startsWith("Cannot connect to database DOWN")) << fault.Text().toStdString();
    EXPECT_TRUE(fault.Text().startsWith("The query cannot run. The tables on the Tables page cannot be read."));
}

namespace {

// Counts the statements the engine is asked to check.
class TCheckCountingSession : public TSession {
public:
    void CheckSQL(const QString& sql, const QString& databaseName) override
    {
        ++Checks;
        TSession::CheckSQL(sql, databaseName);
    }
    int Checks = 0;
};

} // namespace

// A table of DBDEMOS beside an Access table: the engine would read the
// Access database's ORDERS, or find none, so the table is named before it
// is asked. The Access file need not even be there.
TEST(DefinitionCheckMixTest, ATableOfAnotherDatabaseBesideAnAccessTableIsNamedBeforeTheEngineIsAsked)
{
    TCheckCountingSession session;
    session.AddAlias("NWIND", "MSACCESS", {{"path", "/nonexistent/nwind.mdb"}});
    TOrvoQuery query;
    query.SetDBSession(&session);
    for (const auto& table : {MakeTableRec("NWIND", "Customers", "C"), MakeTableRec("DBDEMOS", "ORDERS", "O")})
        query.OQTables().Add(&table);
    const auto field = MakeFieldRec("O.'Freight'", "Freight");
    query.OQFields().Add(&field);

    const TOQFault fault = CheckDefinition(query);
    EXPECT_EQ(int(fault.Part), int(TOQFaultPart::Table));
    EXPECT_EQ(fault.Index, 1);
    EXPECT_EQ(fault.Line, "O");
    EXPECT_EQ(fault.EngineMessage, "The table ORDERS of DBDEMOS cannot be joined with tables of the Access database "
                                   "NWIND in one query: a query on an Access database reads that database alone.");
    EXPECT_EQ(session.Checks, 0);
}
