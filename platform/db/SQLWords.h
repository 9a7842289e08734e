#pragma once

#include <QString>

namespace orvoquery {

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
