#pragma once

#include <QString>

#include <functional>

struct TAliasInfo;

namespace orvoquery {

// The statement text a database server runs for Sql, written in the
// engine's dialect: ':ALIAS:TABLE' of Database becomes ServerTable's name
// for the table (raising when it names another alias or no table),
// X.'Field' and X.[Field] become X. and the field quoted by QuoteName, and
// [TABLE] a table of the server; other literals stay as they are.
QString TranslateServerSQL(const TAliasInfo& database, const QString& sql,
                           const std::function<QString(const QString&)>& serverTable,
                           const std::function<QString(const QString&)>& quoteName);

} // namespace orvoquery
