#include "SQLLexer.h"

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

// The character at Sql[At], a surrogate pair as one, and how many code
// units it takes.
char32_t CodePointAt(const QString& sql, qsizetype at, int* units)
{
    const QChar c = sql.at(at);
    if (c.isHighSurrogate() && at + 1 < sql.size() && sql.at(at + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, sql.at(at + 1));
    }
    *units = 1;
    return c.unicode();
}

bool StartsName(const QString& sql, qsizetype at)
{
    int units = 1;
    const char32_t c = CodePointAt(sql, at, &units);
    return c == U'_' || QChar::isLetter(c);
}

// The end of the name whose letters go on at At.
qsizetype NameEnd(const QString& sql, qsizetype at)
{
    while (at < sql.size()) {
        int units = 1;
        const char32_t c = CodePointAt(sql, at, &units);
        if (c < 0x80 ? c != U'_' && c != U'$' && !QChar::isLetterOrNumber(c)
                     : !QChar::isLetterOrNumber(c) && !QChar::isMark(c))
            break;
        at += units;
    }
    return at;
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The end of the quoted text whose opening Close-or-other quote is at At:
// just after the closing one, a closing one written twice being part of
// the text; -1 when the text ends first.
qsizetype QuotedEnd(const QString& sql, qsizetype at, QChar close)
{
    for (qsizetype j = at + 1; j < sql.size(); ++j) {
        if (sql.at(j) != close)
            continue;
        if (j + 1 < sql.size() && sql.at(j + 1) == close) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return -1;
}

qsizetype NumberEnd(const QString& sql, qsizetype at)
{
    const qsizetype n = sql.size();
    while (at < n && IsDigit(sql.at(at)))
        ++at;
    if (at < n && sql.at(at) == u'.') {
        ++at;
        while (at < n && IsDigit(sql.at(at)))
            ++at;
    }
    // An exponent only when digits follow it: 1e is a number and a name.
    if (at < n && (sql.at(at) == u'e' || sql.at(at) == u'E')) {
        qsizetype e = at + 1;
        if (e < n && (sql.at(e) == u'+' || sql.at(e) == u'-'))
            ++e;
        if (e < n && IsDigit(sql.at(e))) {
            while (e < n && IsDigit(sql.at(e)))
                ++e;
            at = e;
        }
    }
    return at;
}

// The operators of two characters the dialects write; every other
// character is an operator of its own.
bool IsTwoCharOperator(QChar a, QChar b)
{
    static const char* const kOperators[] = {"<=", ">=", "<>", "!=", "||", "::", "==", "<<", ">>", "->"};
    for (const char* op : kOperators) {
        if (a == QLatin1Char(op[0]) && b == QLatin1Char(op[1]))
            return true;
    }
    return false;
}

} // namespace

TSQLToken orvoquery::SQLTokenAt(const QString& sql, qsizetype at, bool brackets)
{
    const qsizetype n = sql.size();
    TSQLToken token;
    token.Start = at;
    token.End = at + 1;
    const QChar c = sql.at(at);
    const QChar next = at + 1 < n ? sql.at(at + 1) : QChar();
    const auto quoted = [&](TSQLTokenKind kind, QChar close) {
        token.Kind = kind;
        const qsizetype end = QuotedEnd(sql, at, close);
        token.Unclosed = end < 0;
        token.End = end < 0 ? n : end;
    };
    if (c.isSpace()) {
        token.Kind = TSQLTokenKind::Blank;
        while (token.End < n && sql.at(token.End).isSpace())
            ++token.End;
    } else if (c == u'\'') {
        quoted(TSQLTokenKind::String, c);
    } else if (c == u'"' || c == u'`') {
        quoted(TSQLTokenKind::QuotedName, c);
    } else if (c == u'[' && brackets) {
        quoted(TSQLTokenKind::QuotedName, u']');
    } else if (c == u'-' && next == u'-') {
        token.Kind = TSQLTokenKind::Comment;
        const qsizetype end = sql.indexOf(u'\n', at + 2);
        token.End = end < 0 ? n : end;
    } else if (c == u'/' && next == u'*') {
        token.Kind = TSQLTokenKind::Comment;
        const qsizetype end = sql.indexOf(QLatin1String("*/"), at + 2);
        token.Unclosed = end < 0;
        token.End = end < 0 ? n : end + 2;
    } else if (IsDigit(c) || (c == u'.' && IsDigit(next))) {
        token.Kind = TSQLTokenKind::Number;
        token.End = NumberEnd(sql, at);
    } else if (StartsName(sql, at)) {
        token.Kind = TSQLTokenKind::Name;
        token.End = NameEnd(sql, at);
    } else if (c == u'?' || (c == u'$' && IsDigit(next))) {
        token.Kind = TSQLTokenKind::Parameter;
        while (token.End < n && IsDigit(sql.at(token.End)))
            ++token.End;
    } else if ((c == u':' || c == u'@') && at + 1 < n && (StartsName(sql, at + 1) || (c == u'@' && next == u'@'))) {
        token.Kind = TSQLTokenKind::Parameter;
        token.End = NameEnd(sql, c == u'@' && next == u'@' ? at + 2 : at + 1);
    } else {
        token.Kind = TSQLTokenKind::Operator;
        if (IsTwoCharOperator(c, next) || (c.isHighSurrogate() && next.isLowSurrogate()))
            token.End = at + 2;
    }
    return token;
}

QList<TSQLToken> orvoquery::LexSQL(const QString& sql, bool brackets)
{
    QList<TSQLToken> tokens;
    // About one token in four characters, blanks included.
    tokens.reserve(sql.size() / 4 + 1);
    int depth = 0;
    for (qsizetype at = 0; at < sql.size();) {
        TSQLToken token = SQLTokenAt(sql, at, brackets);
        if (token.Kind == TSQLTokenKind::Operator && token.End == at + 1) {
            const QChar c = sql.at(at);
            if (c == u')' && depth > 0)
                --depth;
            token.Depth = depth;
            if (c == u'(')
                ++depth;
        } else {
            token.Depth = depth;
        }
        at = token.End;
        tokens.append(token);
    }
    return tokens;
}

QString orvoquery::SQLTokenValue(const QString& sql, const TSQLToken& token)
{
    const QStringView text = token.Text(sql);
    if ((token.Kind != TSQLTokenKind::String && token.Kind != TSQLTokenKind::QuotedName) || text.isEmpty())
        return text.toString();
    const QChar close = text.front() == u'[' ? u']' : text.front();
    QString value = text.mid(1, text.size() - (token.Unclosed ? 1 : 2)).toString();
    return value.replace(QString(2, close), QString(close));
}

bool orvoquery::IsSQLWord(const QString& sql, const TSQLToken& token, QLatin1StringView word)
{
    return token.Kind == TSQLTokenKind::Name && token.Text(sql).compare(word, Qt::CaseInsensitive) == 0;
}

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

qsizetype orvoquery::SQLQuotedEnd(const QString& sql, qsizetype at, bool brackets, bool* unclosed)
{
    if (unclosed)
        *unclosed = false;
    if (at >= sql.size())
        return at;
    // Callers step through a text character by character: a word or a run
    // of blanks is not lexed again from each of its characters.
    const QChar c = sql.at(at);
    const QChar next = at + 1 < sql.size() ? sql.at(at + 1) : QChar();
    if (c != u'\'' && c != u'"' && c != u'`' && c != u'[' && !(c == u'-' && next == u'-') &&
        !(c == u'/' && next == u'*'))
        return at;
    const TSQLToken token = SQLTokenAt(sql, at, brackets);
    switch (token.Kind) {
    case TSQLTokenKind::String:
    case TSQLTokenKind::QuotedName:
    case TSQLTokenKind::Comment:
        if (unclosed)
            *unclosed = token.Unclosed;
        return token.End;
    default: return at;
    }
}
