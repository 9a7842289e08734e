#pragma once

#include <QString>

#include <charconv>
#include <functional>

struct TAliasInfo;

namespace orvoquery {

// Whether the whole of a server's Text reads as a number that fits Value:
// one out of its range (an unsigned beyond 63 bits) fails, though
// std::from_chars reaches its end.
template <typename T>
bool ParseNumber(const char* text, qsizetype length, T& value)
{
    const auto [end, error] = std::from_chars(text, text + length, value);
    return error == std::errc() && end == text + length;
}

// The statement text a database server runs for Sql, written in the
// engine's dialect: ':ALIAS:TABLE' of Database becomes ServerTable's name
// for the table (raising when it names another alias or no table),
// X.'Field' and X.[Field] become X. and the field quoted by QuoteName, and
// [TABLE] a table of the server; other literals stay as they are.
QString TranslateServerSQL(const TAliasInfo& database, const QString& sql,
                           const std::function<QString(const QString&)>& serverTable,
                           const std::function<QString(const QString&)>& quoteName);

} // namespace orvoquery
