/*
 * Implements two helpers that the lexer's header declares. One is a case-insensitive lookup of
 * words that SQLite or PostgreSQL refuses as bare names. The other scans to the end of a quoted
 * string, quoted name or comment that starts at a given place. The word list becomes a set once,
 * on first use. SQLQuotedEnd keeps no state and reports through Unclosed when the text ran out
 * before the closing mark.
 */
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
    // Built once, on the first call, from the uppercase list; C++ runs this initializer a single
    // time even when threads reach it together.
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* w : kReservedWords)
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    // Uppercasing the argument is what makes the match ignore case: "order" and "Order" both find
    // ORDER.
    return words.contains(word.toUpper());
}

qsizetype orvoquery::SQLQuotedEnd(const QString& sql, qsizetype at, bool brackets, bool* unclosed)
{
    const qsizetype n = sql.size();
    if (unclosed)
        *unclosed = false;
    // Nothing can start at or past the end, so At comes back unchanged and Unclosed stays false.
    if (at >= n)
        return at;
    const QChar c = sql.at(at);
    const QChar next = at + 1 < n ? sql.at(at + 1) : QChar();
    qsizetype end = -1;
    // A bracket opens a name only when Brackets is set; otherwise '[' falls to the last branch and
    // gives At.
    if (c == u'\'' || c == u'"' || c == u'`' || (brackets && c == u'[')) {
        const QChar close = c == u'[' ? u']' : c;
        for (qsizetype j = at + 1; j < n; ++j) {
            if (sql.at(j) != close)
                continue;
            // A doubled closing character is an escaped one inside the text: in 'Bob''s' the scan
            // steps over the pair and ends just after the last apostrophe.
            if (j + 1 < n && sql.at(j + 1) == close) {
                ++j;
                continue;
            }
            end = j + 1;
            break;
        }
    } else if (c == u'-' && next == u'-') {
        // A -- comment ends before its newline, which is left for the next token, or at the text's
        // end, and is never unclosed.
        end = sql.indexOf(u'\n', at + 2);
        return end < 0 ? n : end;
    } else if (c == u'/' && next == u'*') {
        end = sql.indexOf(QLatin1String("*/"), at + 2);
        if (end >= 0)
            end += 2;
    } else {
        return at;
    }
    if (end >= 0)
        return end;
    if (unclosed)
        *unclosed = true;
    return n;
}
