#include "QtPrinters.h"
#include "platform/db/TypedRows.h"

#include "Field.h"
#include "LocalSQL.h"
#include "Query.h"
#include "Session.h"
#include "SortedCursor.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace orvoquery;

// Over tables loaded from files the engine sorts (and de-duplicates) a
// statement's rows itself. Whatever it does, the rows and their order must
// be those SQLite gives for the statement as it stands.

namespace {

struct TPlanCase {
    const char* Name;
    const char* Sql;
    bool Planned;
    const char* Inner;   // without DISTINCT and ORDER BY
    bool Distinct;
    QStringList Terms;   // name, with " DESC" when descending
};

class OwnSortPlanTest : public testing::TestWithParam<TPlanCase> {};

TEST_P(OwnSortPlanTest, OnlyAnOrderOfResultColumnsIsTaken)
{
    const TPlanCase& c = GetParam();
    const std::optional<TOwnSort> sort = PlanOwnSort(QString::fromUtf8(c.Sql));
    ASSERT_EQ(sort.has_value(), c.Planned);
    if (!sort)
        return;
    EXPECT_EQ(sort->Inner.simplified(), QString::fromUtf8(c.Inner));
    EXPECT_EQ(sort->Distinct, c.Distinct);
    QStringList terms;
    for (const TOwnSort::TTerm& term : sort->Terms)
        terms.append(term.Name + (term.Descending ? " DESC" : ""));
    EXPECT_EQ(terms, c.Terms);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, OwnSortPlanTest,
    testing::Values(
        TPlanCase{"Generated", "SELECT DISTINCT\n\tC.'CustNo' AS CustNo,\n\tO.'OrderNo' AS OrderNo\nFROM\n\t'x' C,\n\t'y' O\n"
                               "ORDER BY\n\tCustNo ASC,\n\tOrderNo DESC",
                  true, "SELECT C.'CustNo' AS CustNo, O.'OrderNo' AS OrderNo FROM 'x' C, 'y' O", true,
                  {"CustNo", "OrderNo DESC"}},
        TPlanCase{"NumbersAndQuotedNames", "SELECT a, b \"Cust No\" FROM t ORDER BY 2 desc, \"Cust No\";", true,
                  "SELECT a, b \"Cust No\" FROM t", false, {"2 DESC", "Cust No"}},
        TPlanCase{"Grouped", "SELECT k, COUNT(*) AS n FROM t GROUP BY k HAVING n > 1 ORDER BY n DESC", true,
                  "SELECT k, COUNT(*) AS n FROM t GROUP BY k HAVING n > 1", false, {"n DESC"}},
        TPlanCase{"OrderInASubqueryOnly", "SELECT a FROM (SELECT a FROM t ORDER BY a)", false, "", false, {}},
        TPlanCase{"OrderInALiteral", "SELECT 'x ORDER BY a' FROM t", false, "", false, {}},
        TPlanCase{"DistinctWithoutOrder", "SELECT DISTINCT a FROM t", false, "", false, {}},
        TPlanCase{"Limit", "SELECT a FROM t ORDER BY a LIMIT 5", false, "", false, {}},
        TPlanCase{"Compound", "SELECT a FROM t UNION SELECT b FROM u ORDER BY 1", false, "", false, {}},
        TPlanCase{"Collation", "SELECT a FROM t ORDER BY a COLLATE NOCASE", false, "", false, {}},
        TPlanCase{"CollatedColumn", "SELECT a COLLATE NOCASE AS a FROM t ORDER BY a", false, "", false, {}},
        TPlanCase{"Expression", "SELECT a FROM t ORDER BY a + 1", false, "", false, {}},
        TPlanCase{"QualifiedName", "SELECT t.a FROM t ORDER BY t.a", false, "", false, {}},
        TPlanCase{"NullsLast", "SELECT a FROM t ORDER BY a NULLS LAST", false, "", false, {}},
        TPlanCase{"TwoStatements", "SELECT a FROM t ORDER BY a; SELECT 1", false, "", false, {}}),
    [](const testing::TestParamInfo<TPlanCase>& info) { return std::string(info.param.Name); });

TEST(OwnSortJoinTest, ALargeTableIsMovedToTheFrontOfAPlainListOnly)
{
    EXPECT_EQ(JoinFirst("SELECT * FROM 'a' A, 'b' B WHERE A.x = B.x ORDER BY 1", "B").simplified(),
              "SELECT * FROM 'b' B CROSS JOIN 'a' A WHERE A.x = B.x ORDER BY 1");
    EXPECT_EQ(JoinFirst("SELECT * FROM 'a' A, 'b' B, 'c' C", "c").simplified(),
              "SELECT * FROM 'c' C CROSS JOIN 'a' A, 'b' B");
    EXPECT_TRUE(JoinFirst("SELECT * FROM 'a' A LEFT OUTER JOIN 'b' B ON A.x = B.x", "B").isEmpty());
    EXPECT_TRUE(JoinFirst("SELECT * FROM 'a' A, 'b' B", "C").isEmpty()) << "no such table";
    EXPECT_TRUE(JoinFirst("SELECT * FROM 'a' A", "A").isEmpty()) << "nothing to move";
}


// T: 3,000 rows of small numbers and short texts with many ties and
// NULLs, reals, and a unique U; S: 40 rows keyed by K.
void WriteRandomTables(const QString& folder)
{
    std::mt19937 random(20261216);
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    QFile t(folder + "/T.csv");
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("U,K,Name,V,Big\n");
    const char* const names[] = {"", "alpha", "Alpha", "beta", "b\xC3\xA9ta", "zeta", "a,b"};
    for (int u = 0; u < 3000; ++u) {
        const int k = pick(12) - 2; // -2 .. 9, NULL for 9
        const QByteArray name = names[pick(7)];
        t.write(QByteArray::number(3000 - u) + ',' + (k == 9 ? QByteArray() : QByteArray::number(k)) + ',' +
                (name.contains(',') ? '"' + name + '"' : name) + ',' +
                (pick(5) == 0 ? QByteArray() : QByteArray::number(pick(40) / 4.0)) + ',' +
                QByteArray::number(qint64(pick(3)) * 4000000000LL - 4000000000LL) + '\n');
    }
    QFile s(folder + "/S.csv");
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("K,Label\n");
    for (int k = -2; k < 38; ++k)
        s.write(QByteArray::number(k) + ",label " + QByteArray::number(k % 7) + '\n');
}

struct TAgreementCase {
    const char* Name;
    const char* Sql;
    bool SortedHere; // false: the rows tie, and SQLite sorts them
};

class OwnSortAgreementTest : public testing::TestWithParam<TAgreementCase> {
protected:
    static void SetUpTestSuite()
    {
        Folder = new QTemporaryDir;
        WriteRandomTables(Folder->path());
    }
    static void TearDownTestSuite()
    {
        delete Folder;
        Folder = nullptr;
    }
    static void Open(TSession& session)
    {
        session.AddAlias("R", "STANDARD", {{"path", Folder->path() + "/"}});
        session.LocalSQL().DirectReadRows = 0;
    }
    static QTemporaryDir* Folder;
};
QTemporaryDir* OwnSortAgreementTest::Folder = nullptr;

TEST_P(OwnSortAgreementTest, RowsAndOrderAreSQLites)
{
    // SQLite orders rows that tie as its plan meets them, which differs
    // between a file read where it lies and its copy: the two sessions run
    // the same statements in step, so each reads what the other reads.
    const QString sql = QString::fromUtf8(GetParam().Sql);
    TSession sqlite;
    Open(sqlite);
    sqlite.LocalSQL().SortsItself = false;
    TSession own;
    Open(own);
    {
        std::unique_ptr<TCursor> cursor = own.LocalSQL().Execute(own, sql, QString(), TRowReading::FrontToBack);
        EXPECT_EQ(dynamic_cast<TSortedCursor*>(cursor.get()) != nullptr, GetParam().SortedHere);
        sqlite.LocalSQL().Execute(sqlite, sql, QString(), TRowReading::FrontToBack);
    }
    // Read where the files lie while they are copied, then from the copies.
    const QStringList expected = TypedRows(sqlite, {sql});
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(TypedRows(own, {sql}), expected) << "read where it lies";
    own.LocalSQL().WaitForCopies();
    sqlite.LocalSQL().WaitForCopies();
    EXPECT_EQ(TypedRows(own, {sql}), TypedRows(sqlite, {sql})) << "from the copies";
}

// A grid waits for the first rows: where SQLite's plan meets the rows in
// the order asked for (a copy keyed by CustNo, looked up by an index), its
// first row comes at once, and the engine does not sort; rows read front
// to back are sorted by the engine, which reads them all sooner.
TEST_F(OwnSortAgreementTest, AGridGetsSQLitesFirstRowsWhenItsPlanKeepsTheOrder)
{
    const QString sql = QStringLiteral("SELECT DISTINCT S.K AS Key, T.U, T.Name FROM ':R:S' S, ':R:T' T "
                                       "WHERE S.'K' = T.'K' ORDER BY Key, U");
    TSession session;
    Open(session);
    const auto sortedHere = [&](TRowReading reading) {
        std::unique_ptr<TCursor> cursor = session.LocalSQL().Execute(session, sql, QString(), reading);
        return dynamic_cast<TSortedCursor*>(cursor.get()) != nullptr;
    };
    EXPECT_TRUE(sortedHere(TRowReading::FirstRowsSoon)) << "over the files SQLite would sort too";
    const QStringList expected = TypedRows(session, {sql});
    session.LocalSQL().WaitForCopies();
    EXPECT_EQ(TypedRows(session, {sql}), expected);
    EXPECT_FALSE(sortedHere(TRowReading::FirstRowsSoon)) << "the copies are met in order";
    EXPECT_TRUE(sortedHere(TRowReading::FrontToBack));
    TQuery readOnce;
    readOnce.SetDBSession(&session);
    readOnce.UniDirectional = true;
    readOnce.SQL().Assign({sql});
    readOnce.Open();
    QStringList rows;
    for (; !readOnce.Eof(); readOnce.Next())
        rows.append(readOnce.Fields(0)->AsString() + u'|' + readOnce.Fields(1)->AsString());
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_EQ(rows.first(), expected.first().section(u'|', 0, 1).remove(QRegularExpression("[a-zA-Z]+:")));
}

INSTANTIATE_TEST_SUITE_P(
    RandomData, OwnSortAgreementTest,
    testing::Values(
        TAgreementCase{"DistinctWithNulls", "SELECT DISTINCT K, Name FROM ':R:T' ORDER BY K, Name", true},
        TAgreementCase{"Descending", "SELECT K, Name, U FROM ':R:T' ORDER BY K DESC, Name DESC, U", true},
        TAgreementCase{"ByNumberAndReal", "SELECT DISTINCT V, K FROM ':R:T' ORDER BY 1 DESC, 2", true},
        TAgreementCase{"BeyondThirtyTwoBits", "SELECT DISTINCT Big, K, U FROM ':R:T' ORDER BY Big DESC, U", true},
        TAgreementCase{"Join", "SELECT DISTINCT S.Label, T.U, T.Name FROM ':R:S' S, ':R:T' T "
                               "WHERE S.K = T.K ORDER BY Label, U DESC", true},
        TAgreementCase{"Grouped", "SELECT Name, COUNT(*) AS N, SUM(V) AS Total FROM ':R:T' GROUP BY Name "
                                  "ORDER BY N DESC, Name", true},
        TAgreementCase{"IntegersAndRealsInOneColumn",
                       "SELECT DISTINCT CASE WHEN U % 3 = 0 THEN K ELSE K + 0.5 END AS M, U FROM ':R:T' ORDER BY M, U",
                       true},
        TAgreementCase{"TiesThatDiffer", "SELECT K, Name FROM ':R:T' ORDER BY K", false},
        TAgreementCase{"EqualButNotTheSame",
                       "SELECT DISTINCT CASE WHEN U % 2 = 0 THEN K ELSE K * 1.0 END AS M FROM ':R:T' ORDER BY M",
                       false}),
    [](const testing::TestParamInfo<TAgreementCase>& info) { return std::string(info.param.Name); });

} // namespace
