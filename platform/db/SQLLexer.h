#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace orvoquery {

// What a piece of SQL text is, as every dialect this program writes and
// reads sees it: the engine's own (':ALIAS:TABLE' strings as tables,
// X.'Field' for fields), Access's brackets ([TABLE], X.[Field]) and the
// quoting of PostgreSQL and MariaDB ("name", `name`).
enum class TSQLTokenKind {
    Name,       // a word: a keyword, a table alias, a bare name
    QuotedName, // "name", `name`, or [name] where brackets quote names
    String,     // 'text', an apostrophe inside written twice
    Number,     // 12, 1.5, .5, 1e-3
    Parameter,  // ?, :name, $1, @name
    Operator,   // punctuation and operators: ( ) , . = <> || ::, any other character
    Comment,    // -- to the end of the line, /* ... */
    Blank,      // spaces, tabs and line ends
};

// One token: Sql[Start, End). Depth counts the parentheses open around it;
// a "(" and its ")" have the depth outside them. Unclosed tells that a
// string, quoted name or /* comment ran to the end of the text.
struct TSQLToken {
    TSQLTokenKind Kind = TSQLTokenKind::Blank;
    qsizetype Start = 0;
    qsizetype End = 0;
    int Depth = 0;
    bool Unclosed = false;

    QStringView Text(const QString& sql) const { return QStringView(sql).mid(Start, End - Start); }
    // Blanks and comments, which SQL reads as a space.
    bool IsSpace() const { return Kind == TSQLTokenKind::Blank || Kind == TSQLTokenKind::Comment; }
};

// The token that starts at Sql[At] (At < Sql's size), at depth 0. Brackets
// says whether [...] quotes a name (Access and the engine reading it) or is
// an operator (an array subscript on PostgreSQL).
TSQLToken SQLTokenAt(const QString& sql, qsizetype at, bool brackets);

// Sql as tokens, in order. Lexing never fails: any text gives tokens that
// cover it exactly, one after another, so that a caller may rewrite some
// of them and copy the rest as written.
QList<TSQLToken> LexSQL(const QString& sql, bool brackets);

// The text a string or quoted name holds: its quotes taken away and a
// closing quote written twice made single ('Bob''s' gives Bob's, [it]]s]
// gives it]s). Other tokens give their text.
QString SQLTokenValue(const QString& sql, const TSQLToken& token);

// Whether Token is the word Word, letter case ignored.
bool IsSQLWord(const QString& sql, const TSQLToken& token, QLatin1StringView word);

// Whether Word (letter case ignored) is a word of SQL that one of the
// engines this program runs statements on refuses as a bare name, such as
// a table's alias in FROM and before a field (ORDER, GROUP, USER). The
// words are those of SQLite and of PostgreSQL; Access statements run on
// SQLite.
bool IsReservedSQLWord(const QString& word);

// Where the string, quoted name or comment that starts at Sql[At] ends:
// just after its closing quote or bracket, "*/" or at its line's end; At
// itself when none starts there. A closing quote or bracket written twice
// belongs to the text ('Bob''s', [it]]s]). Brackets says whether [...]
// quotes a name. Unclosed, when given, tells that the text ended first
// (the result is then Sql's size); a "--" comment needs no end.
qsizetype SQLQuotedEnd(const QString& sql, qsizetype at, bool brackets, bool* unclosed = nullptr);

} // namespace orvoquery
