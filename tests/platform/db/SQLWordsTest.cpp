#include "QtPrinters.h"

#include "LocalSQL.h"
#include "SQLWords.h"

#include <gtest/gtest.h>

using namespace orvoquery;

// Strings, quoted names and comments are what both the engine's reading of
// file references and its own sort's reading of a statement skip: a quote
// or a keyword inside one must not be taken for SQL.
TEST(SQLWordsTest, QuotedEndFindsTheEndOfStringsNamesAndComments)
{
    struct TCase {
        const char* Sql;
        qsizetype At;
        bool Brackets;
        qsizetype End;
        bool Unclosed;
    };
    const TCase cases[] = {
        {"x 'a' y", 2, true, 5, false},       // a string
        {"'Bob''s' x", 0, true, 8, false},    // a quote written twice belongs to it
        {"\"a\"\"b\" x", 0, true, 6, false},  // so in a quoted name
        {"`a'b` x", 0, true, 5, false},       // a quote inside backticks ends nothing
        {"[it]]s] x", 0, true, 7, false},     // a bracket written twice
        {"[t] x", 0, false, 0, false},        // brackets that quote no name
        {"-- 'a'\nx", 0, true, 6, false},     // a line comment ends at its line
        {"-- 'a'", 0, true, 6, false},        // or with the text
        {"/* 'a */ x", 0, true, 8, false},
        {"/* 'a' x", 0, true, 8, true},
        {"'open", 0, true, 5, true},
        {"'ab''", 0, true, 5, true},          // the last quote is half of a pair
        {"a - b / c", 2, true, 2, false},     // no quote or comment starts here
        {"a", 1, true, 1, false},
    };
    for (const TCase& c : cases) {
        bool unclosed = !c.Unclosed;
        EXPECT_EQ(SQLQuotedEnd(QString::fromUtf8(c.Sql), c.At, c.Brackets, &unclosed), c.End) << c.Sql;
        EXPECT_EQ(unclosed, c.Unclosed) << c.Sql;
    }
}

TEST(SQLWordsTest, ReferencesAreStringsAndBracketedNamesOutsideComments)
{
    struct TCase {
        const char* Sql;
        bool Brackets;
        QStringList Names;
    };
    const TCase cases[] = {
        {"SELECT * FROM 'orders.dbf' O WHERE O.'Name' = 'Bob''s'", true, {"orders.dbf", "Name", "Bob's"}},
        {"SELECT * FROM [it]]s] WHERE \"it's\" = 'x'", true, {"it]s", "x"}},
        {"SELECT * FROM [t]", false, {}},
        {"SELECT 1 -- 'a'\n, 'b' /* 'c' */ , `d'e`, 'f", true, {"b", "f"}},
    };
    for (const TCase& c : cases) {
        QStringList names;
        for (const TSQLReference& ref : ScanSQLReferences(QString::fromUtf8(c.Sql), c.Brackets))
            names.append(ref.Name);
        EXPECT_EQ(names, c.Names) << c.Sql;
    }
    const QList<TSQLReference> refs = ScanSQLReferences("SELECT * FROM 'a.db' X JOIN [b] ON X.'k' = 1", true);
    ASSERT_EQ(refs.size(), 3);
    EXPECT_EQ(refs[0].Alias, "X");
    EXPECT_TRUE(refs[1].Bracketed);
    EXPECT_EQ(refs[1].Alias, "");
    EXPECT_TRUE(refs[2].Qualified);
}

// Only the tables a statement reads are looked up: a text compared with a
// field may look like a table (':NOALIAS:X', a file's path) and is none.
TEST(SQLWordsTest, TablesAreTheStringsInFromPositions)
{
    const struct {
        QString Sql;
        QStringList Tables; // "name alias"
    } cases[] = {
        {"SELECT C.'A' FROM ':DB:CUST' C, '/d/orders.db' O WHERE (C.'Company' = '/tmp/nothing.csv') AND "
         "(C.'B' = ':NOALIAS:X')",
         {":DB:CUST C", "/d/orders.db O"}},
        {"SELECT * FROM [CUSTOMER] C LEFT OUTER JOIN [ORDERS] O ON (C.[CustNo] = O.[CustNo]) , [ITEMS] I "
         "WHERE C.[Name] IN ('[x]', 'y')",
         {"CUSTOMER C", "ORDERS O", "ITEMS I"}},
        // Subqueries read tables too, in any clause; an alias after AS.
        {"SELECT (SELECT MAX(X.'N') FROM ':A:T' AS X) FROM ':A:U' U WHERE U.'K' IN (SELECT Y.'K' FROM ':A:V' Y "
         "WHERE Y.'S' = ':A:W')",
         {":A:T X", ":A:U U", ":A:V Y"}},
        // A parenthesised join and a subquery in FROM.
        {"SELECT * FROM ([A] a INNER JOIN [B] b ON a.[k] = b.[k]) INNER JOIN (SELECT * FROM [C]) c ON 1 = 1",
         {"A a", "B b", "C "}},
        // FROM of a function is no table, nor is what follows the clause.
        {"SELECT TRIM(BOTH 'x' FROM ':A:T'), EXTRACT(YEAR FROM 'path.db') FROM 'a.db' GROUP BY 'b.db' ORDER BY "
         "'c.db'",
         {"a.db "}},
        {"SELECT 1 FROM ':A:T' t UNION SELECT 2 WHERE 'x' = ':A:U'", {":A:T t"}},
        {"DELETE FROM ':A:T'", {":A:T "}},
        {"SELECT 'FROM ', ':A:T' -- FROM ':A:U'", {}},
    };
    for (const auto& c : cases) {
        QStringList tables;
        for (const TSQLReference& ref : ScanSQLReferences(c.Sql, true)) {
            if (ref.Table)
                tables.append(ref.Name + u' ' + ref.Alias);
        }
        EXPECT_EQ(tables, c.Tables) << c.Sql.toStdString();
    }
}
