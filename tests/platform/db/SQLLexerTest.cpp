#include "QtPrinters.h"

#include "SQLLexer.h"

#include <gtest/gtest.h>

using namespace orvoquery;

namespace {

// A token as "kind:text@depth", blanks left out, so that a case reads like
// the statement it lexes.
QStringList Described(const QString& sql, bool brackets)
{
    static const char* const kKinds[] = {"name", "qname", "str", "num", "param", "op", "comment", "blank"};
    QStringList described;
    qsizetype done = 0;
    for (const TSQLToken& token : LexSQL(sql, brackets)) {
        // The tokens cover the text, one after another.
        EXPECT_EQ(token.Start, done) << sql.toStdString();
        EXPECT_GT(token.End, token.Start) << sql.toStdString();
        done = token.End;
        if (token.Kind == TSQLTokenKind::Blank)
            continue;
        described.append(QStringLiteral("%1:%2@%3%4")
                             .arg(QLatin1String(kKinds[int(token.Kind)]), token.Text(sql))
                             .arg(token.Depth)
                             .arg(token.Unclosed ? "!" : ""));
    }
    EXPECT_EQ(done, sql.size()) << sql.toStdString();
    return described;
}

} // namespace

TEST(SQLLexerTest, TokensOfEachDialect)
{
    const struct {
        QString Sql;
        bool Brackets;
        QStringList Tokens;
    } cases[] = {
        // The engine's own: tables as strings, fields as X.'Field'.
        {"SELECT C.'It''s' FROM ':DB:CUST' C",
         true,
         {"name:SELECT@0", "name:C@0", "op:.@0", "str:'It''s'@0", "name:FROM@0", "str:':DB:CUST'@0", "name:C@0"}},
        // Access's brackets, a bracket written twice inside.
        {"SELECT T.[a]]b] FROM [Order Details] T",
         true,
         {"name:SELECT@0", "name:T@0", "op:.@0", "qname:[a]]b]@0", "name:FROM@0", "qname:[Order Details]@0",
          "name:T@0"}},
        // Without brackets they are a subscript.
        {"a[1]", false, {"name:a@0", "op:[@0", "num:1@0", "op:]@0"}},
        // PostgreSQL's and MariaDB's quoting, casts and parameters.
        {"\"a\"\"b\"::int, `x'y`, $1, ?, :name, @v",
         false,
         {"qname:\"a\"\"b\"@0", "op:::@0", "name:int@0", "op:,@0", "qname:`x'y`@0", "op:,@0", "param:$1@0",
          "op:,@0", "param:?@0", "op:,@0", "param::name@0", "op:,@0", "param:@v@0"}},
        // Numbers, and operators of two characters.
        {"1.5e3 <> .5 || 2e x<=3", false,
         {"num:1.5e3@0", "op:<>@0", "num:.5@0", "op:||@0", "num:2@0", "name:e@0", "name:x@0", "op:<=@0",
          "num:3@0"}},
        // Comments hide what they hold; a line comment ends at its line.
        {"a -- 'x\n/* ( */ b", false, {"name:a@0", "comment:-- 'x@0", "comment:/* ( */@0", "name:b@0"}},
        // A "(" and its ")" have the depth outside them; a stray ")" none
        // below zero.
        {"f((x), 'y)') ) z", false,
         {"name:f@0", "op:(@0", "op:(@1", "name:x@2", "op:)@1", "op:,@1", "str:'y)'@1", "op:)@0", "op:)@0",
          "name:z@0"}},
        // What the text ends in first is unclosed, and taken to its end.
        {"x = 'ab''", false, {"name:x@0", "op:=@0", "str:'ab''@0!"}},
        {"/* a", false, {"comment:/* a@0!"}},
        {"[a", true, {"qname:[a@0!"}},
        // Any other character is an operator of its own, a surrogate pair
        // one character; letters of any script make names.
        {"#1/1/1995# \u00e9t\u00e9 \U0001F600", false,
         {"op:#@0", "num:1@0", "op:/@0", "num:1@0", "op:/@0", "num:1995@0", "op:#@0", "name:\u00e9t\u00e9@0",
          "op:\U0001F600@0"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Described(c.Sql, c.Brackets), c.Tokens) << c.Sql.toStdString();
    EXPECT_TRUE(LexSQL(QString(), true).isEmpty());
}

TEST(SQLLexerTest, TokenValuesLoseTheirQuotes)
{
    const struct {
        QString Sql;
        QString Value;
    } cases[] = {
        {"'Bob''s'", "Bob's"}, {"[it]]s]", "it]s"}, {"\"a\"\"b\"", "a\"b"}, {"'open", "open"}, {"name", "name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SQLTokenValue(c.Sql, SQLTokenAt(c.Sql, 0, true)), c.Value) << c.Sql.toStdString();
}
