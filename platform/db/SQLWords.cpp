#include "SQLWords.h"

#include <QSet>

using namespace orvoquery;

namespace {

// SQLite's words that fail as "SELECT w.a FROM (...) w", and PostgreSQL's
// reserved words and those reserved as names of functions and types
// (pg_get_keywords: catcode R and T), which its grammar takes for no alias.
const char* const kReservedWords[] = {
    // both
    "ALL", "AND", "AS", "CASE", "CAST", "CHECK", "COLLATE", "CONSTRAINT", "CREATE", "CROSS", "CURRENT_DATE",
    "CURRENT_TIME", "CURRENT_TIMESTAMP", "DEFAULT", "DEFERRABLE", "DISTINCT", "ELSE", "EXCEPT", "FOREIGN", "FROM",
    "FULL", "GROUP", "HAVING", "IN", "INNER", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "LEFT", "LIMIT",
    "NATURAL", "NOT", "NOTNULL", "NULL", "ON", "OR", "ORDER", "OUTER", "PRIMARY", "REFERENCES", "RETURNING",
    "RIGHT", "SELECT", "TABLE", "THEN", "TO", "UNION", "UNIQUE", "USING", "WHEN", "WHERE",
    // SQLite
    "ADD", "ALTER", "AUTOINCREMENT", "BETWEEN", "COMMIT", "DELETE", "DROP", "ESCAPE", "EXISTS", "INDEX", "INDEXED",
    "INSERT", "NOTHING", "RAISE", "SET", "TRANSACTION", "UPDATE", "VALUES",
    // PostgreSQL
    "ANALYSE", "ANALYZE", "ANY", "ARRAY", "ASC", "ASYMMETRIC", "AUTHORIZATION", "BINARY", "BOTH", "COLLATION",
    "COLUMN", "CONCURRENTLY", "CURRENT_CATALOG", "CURRENT_ROLE", "CURRENT_SCHEMA", "CURRENT_USER", "DESC", "DO",
    "END", "FALSE", "FETCH", "FOR", "FREEZE", "GRANT", "ILIKE", "INITIALLY", "LATERAL", "LEADING", "LIKE",
    "LOCALTIME", "LOCALTIMESTAMP", "OFFSET", "ONLY", "OVERLAPS", "PLACING", "SESSION_USER", "SIMILAR", "SOME",
    "SYMMETRIC", "TABLESAMPLE", "TRAILING", "TRUE", "USER", "VARIADIC", "VERBOSE", "WINDOW", "WITH",
};

} // namespace

bool orvoquery::IsReservedSQLWord(const QString& word)
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* w : kReservedWords)
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words.contains(word.toUpper());
}
