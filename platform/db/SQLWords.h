#pragma once

#include <QString>

namespace orvoquery {

// Whether Word (letter case ignored) is a word of SQL that one of the
// engines this program runs statements on refuses as a bare name, such as
// a table's alias in FROM and before a field (ORDER, GROUP, USER). The
// words are those of SQLite and of PostgreSQL; Access statements run on
// SQLite.
bool IsReservedSQLWord(const QString& word);

} // namespace orvoquery
