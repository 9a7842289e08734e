// Reading a SELECT statement back into a definition. The statement is cut
// into tokens that remember where they stand, so that every text the
// definition keeps (an output field's expression, a criterion's value) is
// the statement's own text, with only the references to fields of the
// query's tables rewritten into the definition's form Alias.'Field'. The
// definition's own SQL therefore comes back as it was written.

#include "OQSQLImport.h"

#include "OQDatabaseMix.h"
#include "OQEditing.h"
#include "OQHaving.h"
#include "OQRecords.h"
#include "OQTableChoice.h"
#include "OQText.h"
#include "OrvoQuery.h"
#include "SQLWords.h"
#include "Session.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include <functional>
#include <memory>
#include <optional>

using namespace orvoquery;

namespace {

// The line and column (from 1) of a position in a text.
std::pair<int, int> LineAndColumn(const QString& text, qsizetype position)
{
    int line = 1;
    int column = 1;
    for (qsizetype i = 0; i < position && i < text.size(); ++i) {
        if (text.at(i) == u'\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

} // namespace

ESQLImportError::ESQLImportError(const QString& sql, qsizetype position, const QString& reason)
    : Exception(QStringLiteral("Line %1, column %2: %3")
                    .arg(LineAndColumn(sql, position).first)
                    .arg(LineAndColumn(sql, position).second)
                    .arg(reason)),
      Position(position), Line(LineAndColumn(sql, position).first), Column(LineAndColumn(sql, position).second),
      Reason(reason)
{
}

namespace {

enum class TTokenKind { Word, QuotedName, BracketName, String, Number, Date, Symbol, End };

struct TToken {
    TTokenKind Kind = TTokenKind::End;
    qsizetype Start = 0;
    qsizetype End = 0;
    // A name without its quotes, a string's value, a date as the text
    // literal it is written as; a word or symbol as written.
    QString Value;
};

// How deep parentheses may nest. Real statements stay far below; the
// limit keeps the reading of conditions, which descends one level per
// parenthesis, within the stack.
constexpr int kMaxParenthesisDepth = 1000;

// An Access date literal's inside (1/31/1995, 12/31/1995 14:30:00,
// 1/1/1995 2:30 PM, or 1995-01-31) as the ISO text in apostrophes that
// the builder writes dates as; empty when it is no such date.
QString AccessDateLiteral(const QString& inside)
{
    static const QRegularExpression form(QStringLiteral(
        "^\\s*(?:(\\d{1,2})/(\\d{1,2})/(\\d{4})|(\\d{4})-(\\d{1,2})-(\\d{1,2}))"
        "(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\s*([AaPp][Mm]))?)?\\s*$"));
    const QRegularExpressionMatch match = form.match(inside);
    if (!match.hasMatch())
        return QString();
    const bool us = match.capturedLength(1) > 0;
    const QDate date(match.captured(us ? 3 : 4).toInt(), match.captured(us ? 1 : 5).toInt(),
                     match.captured(us ? 2 : 6).toInt());
    if (!date.isValid())
        return QString();
    QString text = date.toString(Qt::ISODate);
    if (match.capturedLength(7) > 0) {
        int hour = match.captured(7).toInt();
        const QString half = match.captured(10).toUpper();
        if (!half.isEmpty()) {
            if (hour < 1 || hour > 12)
                return QString();
            hour = hour % 12 + (half == QLatin1String("PM") ? 12 : 0);
        }
        const QTime time(hour, match.captured(8).toInt(), match.captured(9).toInt());
        if (!time.isValid())
            return QString();
        text += u' ' + time.toString(QStringLiteral("HH:mm:ss"));
    }
    return u'\'' + text + u'\'';
}

// The words that end an expression or stand for something other than a
// name where one may follow an expression.
// A name begins with a letter, an underscore or, as engines take them,
// any character beyond ASCII that is no blank (², é).
bool IsNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || (c.unicode() >= 0x80 && !c.isSpace());
}

// What a column of an expression is named after: a field's name, with
// the function around it (SUMItemsTotal), or else the expression.
QString ColumnBase(const QString& expression)
{
    TOQFieldReference reference;
    return ParseFieldExpression(expression, reference) ? reference.Function + reference.FieldName : expression;
}

bool IsClauseWord(const QString& upper)
{
    static const QSet<QString> words{
        QStringLiteral("FROM"),   QStringLiteral("WHERE"),     QStringLiteral("GROUP"),  QStringLiteral("HAVING"),
        QStringLiteral("ORDER"),  QStringLiteral("LIMIT"),     QStringLiteral("OFFSET"), QStringLiteral("FETCH"),
        QStringLiteral("UNION"),  QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"), QStringLiteral("JOIN"),
        QStringLiteral("INNER"),  QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),  QStringLiteral("FULL"),
        QStringLiteral("CROSS"),  QStringLiteral("NATURAL"),   QStringLiteral("ON"),     QStringLiteral("USING"),
        QStringLiteral("AS"),     QStringLiteral("ASC"),       QStringLiteral("DESC"),   QStringLiteral("AND"),
        QStringLiteral("OR"),     QStringLiteral("NOT"),       QStringLiteral("IS"),     QStringLiteral("IN"),
        QStringLiteral("LIKE"),   QStringLiteral("BETWEEN"),   QStringLiteral("WINDOW"), QStringLiteral("OUTER"),
        QStringLiteral("ESCAPE"), QStringLiteral("COLLATE"),   QStringLiteral("NULLS"),
    };
    return words.contains(upper);
}

class TImporter {
public:
    TImporter(const QString& sql, const TOQTableResolver& resolver) : S(sql), Resolver(resolver) {}

    void Run(TOrvoQuery& out);

private:
    // Tokens.
    void Tokenize();
    const TToken& Tok(int i) const { return T[size_t(std::min<qsizetype>(i, qsizetype(T.size()) - 1))]; }
    bool IsWord(int i, const char* upper) const
    {
        return Tok(i).Kind == TTokenKind::Word && Tok(i).Value.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
    }
    bool IsSymbol(int i, const char* symbol) const
    {
        return Tok(i).Kind == TTokenKind::Symbol && Tok(i).Value == QLatin1String(symbol);
    }
    bool IsName(int i) const
    {
        const TToken& t = Tok(i);
        return t.Kind == TTokenKind::QuotedName || t.Kind == TTokenKind::BracketName ||
               (t.Kind == TTokenKind::Word && !IsClauseWord(t.Value.toUpper()));
    }
    [[noreturn]] void Fail(int token, const QString& reason) const { Fail(Tok(token).Start, reason); }
    [[noreturn]] void Fail(qsizetype position, const QString& reason) const
    {
        throw ESQLImportError(S, position, reason);
    }
    void Expect(int& i, const char* what, bool symbol)
    {
        if (symbol ? !IsSymbol(i, what) : !IsWord(i, what))
            Fail(i, QStringLiteral("%1 was expected here.").arg(QLatin1String(what)));
        ++i;
    }
    // The statement's text from token First to token Last.
    QString Text(int first, int last) const { return S.mid(Tok(first).Start, Tok(last).End - Tok(first).Start); }

    // Expressions, as token ranges [First, Last].
    int ExpressionEnd(int i, bool stopAtAnd) const;
    int SkipParentheses(int open) const;
    // The expression as the definition keeps it: its references to fields
    // of the query's tables written as Alias.'Field', its dates as the
    // builder writes them.
    QString Normalised(int first, int last) const { return Rewritten(first, last, true); }
    // A value as the definition keeps it: as written, but for its dates
    // and the references through a table's name where the definition
    // knows the table by another alias.
    QString ValueText(int first, int last) const { return Rewritten(first, last, false); }
    QString Rewritten(int first, int last, bool fields) const;
    // A date of the statement as the database of its tables compares it.
    QString DateLiteral(const QString& iso) const;
    // Whether a table of the query is on an Access database.
    bool OnAccess() const;
    // Whether token I is a text to Access: a literal, or a value in
    // double quotes that names no field of the query's tables (Access
    // writes "USA" for the text).
    bool IsAccessText(int i) const;
    // A LIKE pattern of such a text as SQL writes it.
    QString AccessPattern(int i) const;
    // What the expression means as far as its words tell: two writings of
    // one expression (other spacing or letter case of words, comments,
    // other quoting of names, a field with or without its table when one
    // table has it, parentheses around it all) give the same key.
    QStringList Key(int first, int last) const;
    // First and Last without the parentheses around one operand, which
    // Access writes around every field it tests: ((Orders.Freight)>5).
    void Unwrap(int& first, int& last) const;
    std::optional<std::pair<QString, QString>> FieldReference(int i, int& length) const;
    QString TableAlias(const QString& name) const;
    // The tables that have a field Name (letter case ignored), each as its
    // alias and the field's name there; Unreadable gets the alias of a
    // table whose fields are not known.
    std::vector<std::pair<QString, QString>> TablesWithField(const QString& name, QString* unreadable) const;
    // The output column named Name (letter case ignored), or empty.
    QString ColumnNamed(const QString& name) const;
    // The output column whose expression has Key, the one named Preferred
    // if several do; -1 when none.
    int ColumnWithKey(const QStringList& key, const QString& preferred = QString()) const;
    // Its name, given one if it had none.
    QString NamedColumn(int index);

    // Clauses.
    void ReadSelectList(int& i);
    void ReadFrom(int& i);
    int ReadJoins(int i, QStringList& group);
    int ReadJoinOperand(int i, QStringList& group);
    int ReadTableRef(int i);
    // Joined: the tables of the JOIN whose ON this is; Before: those it is
    // joined to.
    void ReadJoinCondition(int& i, const QStringList& joined, const QStringList& before, uint8_t outerKind);
    struct TCondition;
    std::unique_ptr<TCondition> ReadOr(int& i);
    std::unique_ptr<TCondition> ReadAnd(int& i);
    std::unique_ptr<TCondition> ReadPredicate(int& i);
    // Joined: the tables of an inner JOIN whose ON this is, none for WHERE.
    void TakeWhere(std::unique_ptr<TCondition> where, const QStringList& joined = QStringList());
    void TakeCriteria(const TCondition& condition, bool having);
    enum class TClause { Group, Having, Sort };
    void ReadColumnList(int& i, TClause clause);
    QString ColumnOf(int first, int last, TClause clause);
    QString CriterionField(const TCondition* c) const;
    [[noreturn]] void FailAmbiguous(int token, const std::vector<std::pair<QString, QString>>& owners) const;
    [[noreturn]] void FailUnknownFields(int token, const QString& unreadable) const;
    void AddTable(const QString& database, const QString& tableName, const QString& alias, const QString& written,
                  int at);

    const QString& S;
    const TOQTableResolver& Resolver;
    std::vector<TToken> T;
    // For each parenthesis the token of its partner, -1 for other tokens
    // and for one that has none.
    std::vector<int> Partner;
    TOrvoQuery Q;
    // Output fields as read: the expression's tokens (First -1 for "*"),
    // the label as written. The definition's output fields are these, in
    // this order.
    struct TField {
        int First;
        int Last;
        QString Label;
    };
    std::vector<TField> Fields;
    QStringList Aliases;
    // The query's tables, as Aliases holds them: the name the statement
    // refers to one by when it gives none, the token it was read at, and
    // its fields once asked.
    struct TTableInfo {
        QString Alias;
        TOQTableMatch Table;
        QString Written;
        int At;
        std::optional<QStringList> Fields;
        bool FieldsAsked;
    };
    mutable std::vector<TTableInfo> FTables;
    QHash<QString, TOQTableMatch> TableOfName;
    struct TCriterion {
        TOQCriteriaRec Rec;
        int At;
    };
    std::vector<TCriterion> FWhereCriteria;
    std::vector<TCriterion> FHavingCriteria;
    std::vector<std::pair<std::unique_ptr<TCondition>, QStringList>> FInnerJoinConditions;
};

struct TImporter::TCondition {
    enum TKind { Predicate, And, Or } Kind = Predicate;
    int First = 0;
    int Last = 0;
    std::vector<std::unique_ptr<TCondition>> Parts;
    // For And: the connective token before each part after the first.
    std::vector<int> Connectives;
    // For a predicate: the tested operand, the operator, the values.
    int FieldFirst = 0;
    int FieldLast = 0;
    uint8_t Command = cmNone;
    QString Value1;
    QString Value2;
    // Both sides plain fields (a link when of two tables).
    bool FieldsCompared = false;
    int RightFirst = 0;
    int RightLast = 0;
};

void TImporter::Tokenize()
{
    qsizetype i = 0;
    const qsizetype n = S.size();
    while (true) {
        while (i < n && S.at(i).isSpace())
            ++i;
        if (i + 1 < n && S.at(i) == u'-' && S.at(i + 1) == u'-') {
            while (i < n && S.at(i) != u'\n')
                ++i;
            continue;
        }
        if (i + 1 < n && S.at(i) == u'/' && S.at(i + 1) == u'*') {
            const qsizetype close = S.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0)
                Fail(i, QStringLiteral("The comment is not closed."));
            i = close + 2;
            continue;
        }
        TToken t;
        t.Start = i;
        if (i >= n) {
            t.End = n;
            T.push_back(t);
            break;
        }
        const QChar c = S.at(i);
        const auto quoted = [&](QChar close, TTokenKind kind, const char* what) {
            qsizetype j = i + 1;
            QString value;
            while (true) {
                if (j >= n)
                    Fail(i, QStringLiteral("The %1 is not closed.").arg(QLatin1String(what)));
                if (S.at(j) == close) {
                    if (j + 1 < n && S.at(j + 1) == close) {
                        value += close;
                        j += 2;
                        continue;
                    }
                    break;
                }
                value += S.at(j++);
            }
            t.Kind = kind;
            t.Value = value;
            t.End = j + 1;
        };
        if (c == u'\'') {
            quoted(u'\'', TTokenKind::String, "text in apostrophes");
        } else if (c == u'"') {
            quoted(u'"', TTokenKind::QuotedName, "name in quotes");
        } else if (c == u'`') {
            quoted(u'`', TTokenKind::QuotedName, "name in back quotes");
        } else if (c == u'[') {
            quoted(u']', TTokenKind::BracketName, "name in brackets");
        } else if (c == u'#' && i + 1 < n && S.at(i + 1).isDigit()) {
            // Access's date literal, on one line.
            qsizetype close = i + 1;
            while (close < n && S.at(close) != u'#' && S.at(close) != u'\n')
                ++close;
            if (close >= n || S.at(close) != u'#')
                Fail(i, QStringLiteral("The date is not closed: a date is written as #m/d/yyyy#."));
            t.Kind = TTokenKind::Date;
            t.Value = AccessDateLiteral(S.mid(i + 1, close - i - 1));
            t.End = close + 1;
            if (t.Value.isEmpty())
                Fail(i, QStringLiteral("%1 is no date: a date is written as #m/d/yyyy#, with a time as "
                                       "#m/d/yyyy hh:mm:ss#.")
                            .arg(S.mid(i, t.End - i)));
        } else if (IsNameStart(c)) {
            qsizetype j = i;
            while (j < n && (IsNameStart(S.at(j)) || S.at(j).isDigit() || S.at(j) == u'$'))
                ++j;
            t.Kind = TTokenKind::Word;
            t.Value = S.mid(i, j - i);
            t.End = j;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && S.at(i + 1).isDigit())) {
            qsizetype j = i;
            while (j < n && (S.at(j).isDigit() || S.at(j) == u'.'))
                ++j;
            if (j < n && (S.at(j) == u'e' || S.at(j) == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (S.at(k) == u'+' || S.at(k) == u'-'))
                    ++k;
                if (k < n && S.at(k).isDigit()) {
                    j = k;
                    while (j < n && S.at(j).isDigit())
                        ++j;
                }
            }
            t.Kind = TTokenKind::Number;
            t.Value = S.mid(i, j - i);
            t.End = j;
        } else {
            static const char* const pairs[] = {"<>", "!=", "<=", ">=", "||", "::"};
            t.Kind = TTokenKind::Symbol;
            t.End = i + 1;
            for (const char* pair : pairs) {
                if (S.mid(i, 2) == QLatin1String(pair))
                    t.End = i + 2;
            }
            t.Value = S.mid(i, t.End - i);
        }
        T.push_back(t);
        i = t.End;
    }
    // Each parenthesis's partner, found once: the reading of expressions
    // and conditions jumps over a parenthesised part instead of counting
    // through it again at every level.
    Partner.assign(T.size(), -1);
    std::vector<int> open;
    for (int k = 0; k < int(T.size()); ++k) {
        if (IsSymbol(k, "(")) {
            if (open.size() >= size_t(kMaxParenthesisDepth))
                Fail(k, QStringLiteral("Parentheses are nested more than %1 levels deep here, deeper than a "
                                       "statement is imported.")
                            .arg(kMaxParenthesisDepth));
            open.push_back(k);
        } else if (IsSymbol(k, ")") && !open.empty()) {
            Partner[size_t(open.back())] = k;
            Partner[size_t(k)] = open.back();
            open.pop_back();
        }
    }
}

int TImporter::SkipParentheses(int open) const
{
    const int close = open < int(Partner.size()) ? Partner[size_t(open)] : -1;
    if (close < 0)
        Fail(open, QStringLiteral("This parenthesis is not closed."));
    return close;
}

// The last token of the expression starting at I: it runs to a comma, a
// closing parenthesis, a comparison or a clause word at its own level.
// CASE ... END is one piece; BETWEEN's AND belongs to the BETWEEN.
int TImporter::ExpressionEnd(int i, bool stopAtAnd) const
{
    const int first = i;
    while (true) {
        const TToken& t = Tok(i);
        if (t.Kind == TTokenKind::End)
            break;
        if (t.Kind == TTokenKind::Symbol) {
            if (t.Value == QLatin1String("(")) {
                i = SkipParentheses(i) + 1;
                continue;
            }
            if (t.Value == QLatin1String(",") || t.Value == QLatin1String(")") || t.Value == QLatin1String(";") ||
                t.Value == QLatin1String("=") || t.Value == QLatin1String("<>") || t.Value == QLatin1String("!=") ||
                t.Value == QLatin1String("<") || t.Value == QLatin1String(">") || t.Value == QLatin1String("<=") ||
                t.Value == QLatin1String(">="))
                break;
        } else if (t.Kind == TTokenKind::Word) {
            const QString upper = t.Value.toUpper();
            if (upper == QLatin1String("CASE")) {
                int depth = 0;
                for (;; ++i) {
                    if (Tok(i).Kind == TTokenKind::End)
                        Fail(t.Start, QStringLiteral("CASE has no END."));
                    if (IsWord(i, "CASE"))
                        ++depth;
                    else if (IsWord(i, "END") && --depth == 0)
                        break;
                }
                ++i;
                continue;
            }
            if (upper == QLatin1String("OVER"))
                Fail(i, QStringLiteral("A window function (OVER) cannot be kept in a query definition."));
            if (upper == QLatin1String("AND") && !stopAtAnd) {
                ++i;
                continue;
            }
            // A word after a complete operand is an alias or a clause.
            if (IsClauseWord(upper) && i > first)
                break;
            if (IsClauseWord(upper) && upper != QLatin1String("NOT"))
                break;
            if (i > first && (Tok(i - 1).Kind != TTokenKind::Symbol || IsSymbol(i - 1, ")")) && !IsSymbol(i - 1, "."))
                break;
        } else if (i > first && Tok(i - 1).Kind != TTokenKind::Symbol) {
            // Two operands side by side: the second is an alias.
            break;
        } else if (i > first && IsSymbol(i - 1, ")")) {
            break;
        }
        ++i;
    }
    if (i == first)
        Fail(first, QStringLiteral("An expression was expected here."));
    return i - 1;
}

// The alias of the table a statement's Name stands for: a table's alias,
// or the name of a table given no alias, by which SQL refers to it
// ([Order Details].UnitPrice, whose table the definition keeps under the
// alias OrderDetails).
QString TImporter::TableAlias(const QString& name) const
{
    for (const QString& alias : Aliases) {
        if (alias.compare(name, Qt::CaseInsensitive) == 0)
            return alias;
    }
    for (const TTableInfo& table : FTables) {
        if (!table.Written.isEmpty() && table.Written.compare(name, Qt::CaseInsensitive) == 0)
            return table.Alias;
    }
    return QString();
}

// A reference to a field at token I: Alias.Name in any quoting, the
// alias also a table's own name where the statement gives it no alias.
// Its alias and field name, and how many tokens it takes.
std::optional<std::pair<QString, QString>> TImporter::FieldReference(int i, int& length) const
{
    const TToken& first = Tok(i);
    const bool nameToken = first.Kind == TTokenKind::Word || first.Kind == TTokenKind::QuotedName ||
                           first.Kind == TTokenKind::BracketName;
    if (!nameToken || (i > 0 && IsSymbol(i - 1, ".")))
        return std::nullopt;
    if (IsSymbol(i + 1, ".")) {
        const QString alias = TableAlias(first.Value);
        const TToken& name = Tok(i + 2);
        const bool fieldToken = name.Kind == TTokenKind::Word || name.Kind == TTokenKind::QuotedName ||
                                name.Kind == TTokenKind::BracketName || name.Kind == TTokenKind::String;
        if (alias.isEmpty() || !fieldToken || IsSymbol(i + 3, "("))
            return std::nullopt;
        length = 3;
        return std::pair{alias, name.Value};
    }
    return std::nullopt;
}

QString TImporter::Rewritten(int first, int last, bool fields) const
{
    QString text;
    qsizetype at = Tok(first).Start;
    for (int i = first; i <= last;) {
        const TToken& t = Tok(i);
        QString replacement;
        int length = 1;
        if (t.Kind == TTokenKind::Date) {
            replacement = DateLiteral(t.Value);
        } else if (!fields && t.Kind == TTokenKind::QuotedName && IsAccessText(i)) {
            replacement = u'\'' + QString(t.Value).replace(u'\'', QLatin1String("''")) + u'\'';
        } else if (const auto reference = FieldReference(i, length); reference && i + length - 1 <= last) {
            if (fields)
                replacement = QualifiedField(reference->first, reference->second);
            else if (reference->first != t.Value)
                replacement = reference->first + S.mid(Tok(i + 1).Start, Tok(i + length - 1).End - Tok(i + 1).Start);
        } else if (IsSymbol(i + 1, ".") && IsSymbol(i + 2, "*") && i + 2 <= last && !IsSymbol(i - 1, ".") &&
                   (t.Kind == TTokenKind::Word || t.Kind == TTokenKind::QuotedName ||
                    t.Kind == TTokenKind::BracketName)) {
            length = 3;
            if (const QString alias = TableAlias(t.Value); !alias.isEmpty() && alias != t.Value)
                replacement = alias + QLatin1String(".*");
        }
        if (!replacement.isNull()) {
            text += S.mid(at, t.Start - at) + replacement;
            at = Tok(i + length - 1).End;
        }
        i += std::max(length, 1);
    }
    return text + S.mid(at, Tok(last).End - at);
}

// An Access database's dates and times are read as texts of date and
// time ('1995-12-29 00:00:00'), which a date alone would not equal: there
// a date is midnight of that day, as it is in Access itself. Elsewhere it
// is the date as the builder writes dates.
QString TImporter::DateLiteral(const QString& iso) const
{
    return iso.size() == 12 && OnAccess() ? iso.chopped(1) + QLatin1String(" 00:00:00'") : iso;
}

bool TImporter::OnAccess() const
{
    if (!Resolver.Driver)
        return false;
    for (const TTableInfo& table : FTables) {
        if (!table.Table.Database.isEmpty() && Resolver.Driver(table.Table.Database) == QLatin1String("MSACCESS"))
            return true;
    }
    return false;
}

bool TImporter::IsAccessText(int i) const
{
    const TToken& t = Tok(i);
    if (t.Kind == TTokenKind::String)
        return OnAccess();
    return t.Kind == TTokenKind::QuotedName && S.at(t.Start) == u'"' && !IsSymbol(i - 1, ".") &&
           !IsSymbol(i + 1, ".") && !IsSymbol(i + 1, "(") && OnAccess() &&
           TablesWithField(t.Value, nullptr).empty();
}

// Access's LIKE takes * and ? where SQL takes % and _. A pattern that has
// them and none of SQL's is Access's; one that mixes them, or has Access's
// [lists] or # for a digit, has no SQL pattern.
QString TImporter::AccessPattern(int i) const
{
    const QString& pattern = Tok(i).Value;
    const auto quoted = [](QString text) { return u'\'' + text.replace(u'\'', QLatin1String("''")) + u'\''; };
    const bool access = pattern.contains(u'*') || pattern.contains(u'?');
    if (!access || pattern.contains(u'%') || pattern.contains(u'_'))
        return quoted(pattern);
    if (pattern.contains(u'[') || pattern.contains(u'#'))
        Fail(i, QStringLiteral("The pattern %1 has Access's [lists] or # for a digit, which SQL's LIKE does not "
                               "know.")
                    .arg(Text(i, i)));
    return quoted(QString(pattern).replace(u'*', u'%').replace(u'?', u'_'));
}

QStringList TImporter::Key(int first, int last) const
{
    while (IsSymbol(first, "(") && SkipParentheses(first) == last) {
        ++first;
        --last;
    }
    QStringList key;
    for (int i = first; i <= last;) {
        const TToken& t = Tok(i);
        int length = 0;
        if (const auto reference = FieldReference(i, length); reference && i + length - 1 <= last) {
            key.append(QStringLiteral("field:%1.%2").arg(reference->first.toUpper(), reference->second.toUpper()));
            i += length;
            continue;
        }
        switch (t.Kind) {
        case TTokenKind::Word:
        case TTokenKind::QuotedName:
        case TTokenKind::BracketName: {
            // A name alone is the field of the one table that has it.
            std::vector<std::pair<QString, QString>> owners;
            if (!IsSymbol(i - 1, ".") && !IsSymbol(i + 1, ".") && !IsSymbol(i + 1, "("))
                owners = TablesWithField(t.Value, nullptr);
            if (owners.size() == 1)
                key.append(QStringLiteral("field:%1.%2").arg(owners[0].first.toUpper(), owners[0].second.toUpper()));
            else
                key.append(QStringLiteral("name:") + t.Value.toUpper());
            break;
        }
        case TTokenKind::String: key.append(QStringLiteral("text:") + t.Value); break;
        case TTokenKind::Date: key.append(QStringLiteral("date:") + t.Value); break;
        default: key.append(t.Value.toUpper()); break;
        }
        ++i;
    }
    return key;
}

void TImporter::Unwrap(int& first, int& last) const
{
    while (first + 2 <= last && IsSymbol(first, "(") && SkipParentheses(first) == last) {
        const int a = first + 1;
        const int b = last - 1;
        int length = 0;
        const bool operand = (a == b && Tok(a).Kind != TTokenKind::Symbol) ||
                             (FieldReference(a, length) && a + length - 1 == b) ||
                             (Tok(a).Kind == TTokenKind::Word && IsSymbol(a + 1, "(") && SkipParentheses(a + 1) == b) ||
                             (IsSymbol(a, "(") && SkipParentheses(a) == b);
        if (!operand)
            return;
        first = a;
        last = b;
    }
}

std::vector<std::pair<QString, QString>> TImporter::TablesWithField(const QString& name, QString* unreadable) const
{
    std::vector<std::pair<QString, QString>> owners;
    for (TTableInfo& table : FTables) {
        if (!table.FieldsAsked) {
            table.FieldsAsked = true;
            try {
                if (Resolver.Fields)
                    table.Fields = Resolver.Fields(table.Table);
            } catch (const Exception&) {
                // Not known: said where it matters.
            }
        }
        if (!table.Fields) {
            if (unreadable && unreadable->isEmpty())
                *unreadable = table.Alias;
            continue;
        }
        for (const QString& field : *table.Fields) {
            if (field.compare(name, Qt::CaseInsensitive) == 0) {
                owners.push_back({table.Alias, field});
                break;
            }
        }
    }
    return owners;
}

QString TImporter::ColumnNamed(const QString& name) const
{
    const TOQList& fields = Q.OQFields();
    for (int k = 0; k < fields.Count(); ++k) {
        const QString column = fields.Read<TOQFieldRec>(k).ColumnName.Text();
        if (!column.isEmpty() && column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return QString();
}

int TImporter::ColumnWithKey(const QStringList& key, const QString& preferred) const
{
    int found = -1;
    for (int k = 0; k < int(Fields.size()); ++k) {
        if (Fields[size_t(k)].First < 0 || Key(Fields[size_t(k)].First, Fields[size_t(k)].Last) != key)
            continue;
        if (found < 0)
            found = k;
        if (!preferred.isEmpty() && Q.OQFields().Read<TOQFieldRec>(k).ColumnName.Text() == preferred)
            return k;
    }
    return found;
}

QString TImporter::NamedColumn(int index)
{
    auto* field = Q.OQFields().At<TOQFieldRec>(index);
    if (field->ColumnName.IsEmpty())
        field->ColumnName.SetText(
            MakeUniqueColumnName(Q, MakeSQLName(ColumnBase(field->SelectExpr.Text()), QStringLiteral("Column"))));
    return field->ColumnName.Text();
}

void TImporter::FailAmbiguous(int token, const std::vector<std::pair<QString, QString>>& owners) const
{
    QStringList tables;
    for (const auto& owner : owners)
        tables.append(owner.first);
    Fail(token, QStringLiteral("%1 is a field of several tables (%2): name its table, as %3.%1.")
                    .arg(Tok(token).Value, tables.join(QStringLiteral(", ")), tables.front()));
}

void TImporter::FailUnknownFields(int token, const QString& unreadable) const
{
    Fail(token, QStringLiteral("%1 could be the output column or a field of %2, whose fields cannot be read: name "
                               "the field with its table, or the column by its expression.")
                    .arg(Tok(token).Value, unreadable));
}

void TImporter::AddTable(const QString& database, const QString& tableName, const QString& alias,
                         const QString& written, int at)
{
    if (!TableAlias(alias).isEmpty())
        Fail(at, QStringLiteral("The alias %1 names two tables.").arg(alias));
    if (const QString problem = AliasProblem(alias); !problem.isEmpty())
        Fail(at, problem);
    if (!FitsRecord(tableName, TOQString50::Capacity))
        Fail(at, QStringLiteral("The table name %1 is longer than a definition keeps.").arg(tableName));
    if (!FitsRecord(database, TOQString255::Capacity))
        Fail(at, QStringLiteral("The database %1 is longer than a definition keeps.").arg(database));
    AppendTableRecord(Q, database, tableName, alias);
    Aliases.append(alias);
    FTables.push_back({alias, {database, tableName}, written, at, std::nullopt, false});
}

// A table in FROM: ':ALIAS:TABLE', a file path in apostrophes, or a name
// in any quoting that the resolver finds; then its alias.
int TImporter::ReadTableRef(int i)
{
    const int at = i;
    if (IsSymbol(i, "("))
        Fail(i, QStringLiteral("A subquery in FROM cannot be kept in a query definition."));
    QString database;
    QString tableName;
    QString fallbackAlias;
    // The name the statement refers to the table by when it gives it no
    // alias.
    QString referredAs;
    const TToken& t = Tok(i);
    if (t.Kind == TTokenKind::String) {
        const QString value = t.Value;
        if (value.startsWith(u':')) {
            const qsizetype second = value.indexOf(u':', 1);
            if (second < 0)
                Fail(i, QStringLiteral("A table named as ':ALIAS:TABLE' needs both parts."));
            database = value.mid(1, second - 1);
            tableName = value.mid(second + 1);
            referredAs = tableName;
        } else {
            const qsizetype slash = std::max(value.lastIndexOf(u'/'), value.lastIndexOf(u'\\'));
            if (slash < 0)
                Fail(i, QStringLiteral("A table file is named by its whole path."));
            database = value.left(slash + 1);
            tableName = value.mid(slash + 1);
        }
        fallbackAlias = MakeAliasName(tableName);
        ++i;
    } else if (IsName(i)) {
        tableName = t.Value;
        ++i;
        // schema.table: the whole name first, then the table alone.
        while (IsSymbol(i, ".") && IsName(i + 1)) {
            tableName += u'.' + Tok(i + 1).Value;
            i += 2;
        }
        const QString written = tableName;
        referredAs = written.mid(written.lastIndexOf(u'.') + 1);
        if (!TableOfName.contains(written.toUpper())) {
            QList<TOQTableMatch> matches = Resolver.Find ? Resolver.Find(written) : QList<TOQTableMatch>();
            if (matches.isEmpty() && written.contains(u'.') && Resolver.Find)
                matches = Resolver.Find(written.mid(written.lastIndexOf(u'.') + 1));
            if (matches.isEmpty())
                Fail(at, QStringLiteral("No alias holds a table named %1.").arg(written));
            TOQTableMatch chosen = matches.front();
            if (matches.size() > 1) {
                QStringList databases;
                for (const TOQTableMatch& match : matches)
                    databases.append(match.Database);
                if (!Resolver.Choose)
                    Fail(at, QStringLiteral("The table %1 is in several aliases (%2): name it as ':ALIAS:%1'.")
                                 .arg(written, databases.join(QStringLiteral(", "))));
                const QString database = Resolver.Choose(written, databases);
                if (database.isEmpty())
                    Fail(at, QStringLiteral("No alias was chosen for the table %1.").arg(written));
                chosen = matches.at(std::max<qsizetype>(0, databases.indexOf(database)));
            }
            TableOfName.insert(written.toUpper(), chosen);
        }
        const TOQTableMatch match = TableOfName.value(written.toUpper());
        database = match.Database;
        tableName = match.TableName;
        fallbackAlias = MakeAliasName(referredAs);
    } else {
        Fail(i, QStringLiteral("A table was expected here."));
    }
    QString alias = fallbackAlias;
    if (IsWord(i, "AS"))
        ++i;
    if (IsName(i) && !IsWord(i, "JOIN")) {
        alias = Tok(i).Value;
        ++i;
        referredAs.clear();
    }
    AddTable(database, tableName, alias, referredAs, at);
    return i;
}

void TImporter::ReadJoinCondition(int& i, const QStringList& joined, const QStringList& before, uint8_t outerKind)
{
    if (IsWord(i, "USING"))
        Fail(i, QStringLiteral("JOIN ... USING cannot be kept: write the condition with ON."));
    Expect(i, "ON", false);
    const int at = i;
    std::unique_ptr<TCondition> condition = ReadOr(i);
    if (outerKind == cmNone) {
        // An inner join's condition filters like WHERE, taken once every
        // table of FROM is known, as WHERE is.
        FInnerJoinConditions.push_back({std::move(condition), joined});
        return;
    }
    // Each equality of the ON, joined by AND, is one outer link: a table
    // joined on several fields, or from several tables before it, as the
    // designer writes such links (ON (A.K = B.K AND C.L = B.L)).
    std::vector<const TCondition*> equalities;
    const std::function<void(const TCondition*)> gather = [&](const TCondition* c) {
        if (c->Kind == TCondition::And) {
            for (const auto& part : c->Parts)
                gather(part.get());
        } else {
            equalities.push_back(c);
        }
    };
    gather(condition.get());
    const QString& table = joined.front();
    for (const TCondition* c : equalities) {
        int leftLength = 0;
        int rightLength = 0;
        const auto left = c->Kind == TCondition::Predicate ? FieldReference(c->FieldFirst, leftLength) : std::nullopt;
        const auto right = c->Kind == TCondition::Predicate ? FieldReference(c->RightFirst, rightLength) : std::nullopt;
        if (c->Kind != TCondition::Predicate || c->Command != cmEqual || !c->FieldsCompared || !left || !right)
            Fail(c->Kind == TCondition::Predicate ? c->First : at,
                 QStringLiteral("An outer join's condition is kept as one equality of a field of each table for "
                                "each link, joined by AND."));
        auto from = *left;
        auto to = *right;
        if (from.first == table)
            std::swap(from, to);
        if (to.first != table || from.first == table || !before.contains(from.first))
            Fail(c->First, QStringLiteral("An outer join's condition compares a field of the joined table %1 with "
                                          "one of a table joined before it.")
                               .arg(table));
        AppendLinkRecord(Q, outerKind, from.first, from.second, to.first, to.second);
    }
}

void TImporter::ReadFrom(int& i)
{
    Expect(i, "FROM", false);
    while (true) {
        QStringList item;
        i = ReadJoins(i, item);
        if (!IsSymbol(i, ","))
            break;
        ++i;
    }
}

// A table or joins in parentheses, then the tables joined to it; Group
// gets their aliases. Joins in parentheses before a JOIN are the joins
// that SQL makes first anyway, as Access writes them: (A JOIN B ON ...)
// JOIN C ON .... After an inner JOIN they are tables whose conditions all
// filter; after an outer one they would be joined as one, which links
// cannot say.
int TImporter::ReadJoins(int i, QStringList& group)
{
    i = ReadJoinOperand(i, group);
    while (true) {
        uint8_t kind = cmNone;
        bool cross = false;
        if (IsWord(i, "JOIN")) {
            ++i;
        } else if (IsWord(i, "INNER") && IsWord(i + 1, "JOIN")) {
            i += 2;
        } else if (IsWord(i, "CROSS") && IsWord(i + 1, "JOIN")) {
            i += 2;
            cross = true;
        } else if (IsWord(i, "LEFT") || IsWord(i, "RIGHT")) {
            kind = IsWord(i, "LEFT") ? jkLeftOuter : jkRightOuter;
            ++i;
            if (IsWord(i, "OUTER"))
                ++i;
            Expect(i, "JOIN", false);
        } else if (IsWord(i, "FULL") || IsWord(i, "NATURAL")) {
            Fail(i, QStringLiteral("A %1 join cannot be kept in a query definition.").arg(Tok(i).Value.toUpper()));
        } else {
            return i;
        }
        const int at = i;
        QStringList joined;
        i = ReadJoinOperand(i, joined);
        if (kind != cmNone && joined.size() > 1)
            Fail(at, QStringLiteral("An outer join of joins in parentheses cannot be kept in a query definition: "
                                    "join its tables one by one."));
        if (!cross)
            ReadJoinCondition(i, joined, group, kind);
        group += joined;
    }
}

int TImporter::ReadJoinOperand(int i, QStringList& group)
{
    if (!IsSymbol(i, "(")) {
        i = ReadTableRef(i);
        group.append(Aliases.back());
        return i;
    }
    if (IsWord(i + 1, "SELECT") || IsWord(i + 1, "WITH") || IsWord(i + 1, "VALUES"))
        Fail(i, QStringLiteral("A subquery in FROM cannot be kept in a query definition."));
    const int close = SkipParentheses(i);
    const int end = ReadJoins(i + 1, group);
    if (end != close)
        Fail(end, QStringLiteral("A closing parenthesis was expected here."));
    i = close + 1;
    if (IsWord(i, "AS") || IsName(i))
        Fail(i, QStringLiteral("A name for joins in parentheses cannot be kept in a query definition."));
    return i;
}

void TImporter::ReadSelectList(int& i)
{
    while (true) {
        const int first = i;
        if (IsSymbol(i, "*")) {
            Fields.push_back({-1, -1, QString()});
            ++i;
        } else {
            const int last = ExpressionEnd(i, false);
            i = last + 1;
            QString label;
            if (IsWord(i, "AS")) {
                ++i;
                if (!IsName(i) && Tok(i).Kind != TTokenKind::String)
                    Fail(i, QStringLiteral("A column name was expected after AS."));
                label = Tok(i++).Value;
            } else if (IsName(i)) {
                label = Tok(i++).Value;
            }
            // The expression is read once the tables are known.
            Fields.push_back({first, last, label});
        }
        if (!IsSymbol(i, ","))
            break;
        ++i;
    }
}

std::unique_ptr<TImporter::TCondition> TImporter::ReadOr(int& i)
{
    auto first = ReadAnd(i);
    if (!IsWord(i, "OR"))
        return first;
    auto node = std::make_unique<TCondition>();
    node->Kind = TCondition::Or;
    node->First = first->First;
    node->Parts.push_back(std::move(first));
    while (IsWord(i, "OR")) {
        ++i;
        node->Parts.push_back(ReadAnd(i));
    }
    node->Last = node->Parts.back()->Last;
    return node;
}

std::unique_ptr<TImporter::TCondition> TImporter::ReadAnd(int& i)
{
    auto first = ReadPredicate(i);
    if (!IsWord(i, "AND"))
        return first;
    auto node = std::make_unique<TCondition>();
    node->Kind = TCondition::And;
    node->First = first->First;
    node->Parts.push_back(std::move(first));
    while (IsWord(i, "AND")) {
        node->Connectives.push_back(i);
        ++i;
        node->Parts.push_back(ReadPredicate(i));
    }
    node->Last = node->Parts.back()->Last;
    return node;
}

std::unique_ptr<TImporter::TCondition> TImporter::ReadPredicate(int& i)
{
    const int start = i;
    if (IsWord(i, "NOT") || IsWord(i, "EXISTS"))
        Fail(i, QStringLiteral("%1 has no operator among the criteria.").arg(Tok(i).Value.toUpper()));
    // A parenthesis opens a group of conditions unless a comparison
    // follows it: then it was an operand, as in (A + B) > 5.
    if (IsSymbol(i, "(") && !IsWord(i + 1, "SELECT")) {
        const int close = SkipParentheses(i);
        const bool operand = IsSymbol(close + 1, "=") || IsSymbol(close + 1, "<>") || IsSymbol(close + 1, "!=") ||
                             IsSymbol(close + 1, "<") || IsSymbol(close + 1, ">") || IsSymbol(close + 1, "<=") ||
                             IsSymbol(close + 1, ">=") || IsWord(close + 1, "IS") || IsWord(close + 1, "IN") ||
                             IsWord(close + 1, "LIKE") || IsWord(close + 1, "BETWEEN") || IsWord(close + 1, "NOT") ||
                             IsSymbol(close + 1, "||") || IsSymbol(close + 1, "+") || IsSymbol(close + 1, "-") ||
                             IsSymbol(close + 1, "*") || IsSymbol(close + 1, "/");
        if (!operand) {
            int inner = i + 1;
            auto group = ReadOr(inner);
            if (inner != close)
                Fail(inner, QStringLiteral("A closing parenthesis was expected here."));
            i = close + 1;
            group->First = start;
            group->Last = close;
            return group;
        }
    }
    auto node = std::make_unique<TCondition>();
    node->First = start;
    node->FieldFirst = i;
    node->FieldLast = ExpressionEnd(i, true);
    i = node->FieldLast + 1;
    Unwrap(node->FieldFirst, node->FieldLast);
    const auto operand = [&](bool stopAtAnd) {
        int first = i;
        int last = ExpressionEnd(i, stopAtAnd);
        i = last + 1;
        if (!IsWord(first + 1, "SELECT"))
            Unwrap(first, last);
        return std::pair{first, last};
    };
    static const std::pair<const char*, uint8_t> comparisons[] = {
        {"=", cmEqual},       {"<>", cmNotEqual},         {"!=", cmNotEqual}, {"<", cmLess},
        {"<=", cmLessOrEqual}, {">", cmGreater}, {">=", cmGreaterOrEqual},
    };
    for (const auto& [symbol, command] : comparisons) {
        if (!IsSymbol(i, symbol))
            continue;
        ++i;
        const auto [first, last] = operand(true);
        node->Command = command;
        node->Value1 = ValueText(first, last);
        node->RightFirst = first;
        node->RightLast = last;
        int leftLength = 0;
        int rightLength = 0;
        node->FieldsCompared = FieldReference(node->FieldFirst, leftLength) &&
                               node->FieldFirst + leftLength - 1 == node->FieldLast &&
                               FieldReference(first, rightLength) && first + rightLength - 1 == last;
        node->Last = last;
        return node;
    }
    const bool negated = IsWord(i, "NOT");
    if (negated)
        ++i;
    if (IsWord(i, "BETWEEN")) {
        if (negated)
            Fail(i - 1, QStringLiteral("NOT BETWEEN has no operator among the criteria."));
        ++i;
        const auto low = operand(true);
        Expect(i, "AND", false);
        const auto high = operand(true);
        node->Command = cmBetweenOrEqual;
        node->Value1 = ValueText(low.first, low.second);
        node->Value2 = ValueText(high.first, high.second);
        node->Last = high.second;
        return node;
    }
    if (IsWord(i, "IN")) {
        if (negated)
            Fail(i - 1, QStringLiteral("NOT IN has no operator among the criteria."));
        ++i;
        if (!IsSymbol(i, "("))
            Fail(i, QStringLiteral("IN takes its values in parentheses."));
        const int close = SkipParentheses(i);
        if (close == i + 1)
            Fail(i, QStringLiteral("IN needs at least one value."));
        node->Command = cmIn;
        node->Value1 = ValueText(i + 1, close - 1);
        node->Last = close;
        i = close + 1;
        return node;
    }
    if (IsWord(i, "LIKE")) {
        ++i;
        const auto pattern = operand(true);
        if (IsWord(i, "ESCAPE"))
            Fail(i, QStringLiteral("LIKE ... ESCAPE has no place among the criteria."));
        node->Command = negated ? cmNotLike : cmLike;
        node->Value1 = ValueText(pattern.first, pattern.second);
        node->Last = pattern.second;
        if (pattern.first == pattern.second && IsAccessText(pattern.first))
            node->Value1 = AccessPattern(pattern.first);
        return node;
    }
    if (!negated && IsWord(i, "IS")) {
        ++i;
        const bool isNot = IsWord(i, "NOT");
        if (isNot)
            ++i;
        Expect(i, "NULL", false);
        node->Command = isNot ? cmIsNotNull : cmIsNull;
        node->Last = i - 1;
        return node;
    }
    Fail(i, QStringLiteral("A comparison, BETWEEN, IN, LIKE or IS NULL was expected here."));
}

// The link conditions of WHERE (a field of one table compared with a field
// of another, joined to the rest by AND) become links; the rest criteria.
void TImporter::TakeWhere(std::unique_ptr<TCondition> where, const QStringList& joined)
{
    // The parts joined by AND, each with the word that joined it.
    std::vector<std::unique_ptr<TCondition>> conjuncts;
    std::vector<int> connectives;
    if (where->Kind == TCondition::And) {
        conjuncts = std::move(where->Parts);
        connectives.push_back(-1);
        connectives.insert(connectives.end(), where->Connectives.begin(), where->Connectives.end());
    } else {
        conjuncts.push_back(std::move(where));
        connectives.push_back(-1);
    }
    TCondition rest;
    rest.Kind = TCondition::And;
    for (size_t k = 0; k < conjuncts.size(); ++k) {
        int leftLength = 0;
        int rightLength = 0;
        const TCondition* c = conjuncts[k].get();
        const auto left = c->Kind == TCondition::Predicate && c->FieldsCompared
                              ? FieldReference(c->FieldFirst, leftLength)
                              : std::nullopt;
        const auto right = left ? FieldReference(c->RightFirst, rightLength) : std::nullopt;
        if (left && right && left->first != right->first && c->Command >= cmEqual && c->Command <= cmGreaterOrEqual) {
            static const uint8_t kinds[] = {0, jkEqual, jkNotEqual, jkLess, jkLessOrEqual, jkGreater, jkGreaterOrEqual};
            // A JOIN's link is drawn from the table before it to the joined
            // one, as the user would have drawn it; WHERE keeps its order.
            if (joined.contains(left->first) && !joined.contains(right->first)) {
                static const uint8_t mirrored[] = {0, jkEqual, jkNotEqual, jkGreater, jkGreaterOrEqual, jkLess,
                                                   jkLessOrEqual};
                AppendLinkRecord(Q, mirrored[c->Command], right->first, right->second, left->first, left->second);
            } else {
                AppendLinkRecord(Q, kinds[c->Command], left->first, left->second, right->first, right->second);
            }
            continue;
        }
        if (!rest.Parts.empty())
            rest.Connectives.push_back(connectives[k]);
        rest.Parts.push_back(std::move(conjuncts[k]));
    }
    if (!rest.Parts.empty())
        TakeCriteria(rest, false);
}

// Criteria are one list read as SQL reads it: AND before OR. A condition
// is taken when it has that shape, an OR of ANDs of single conditions.
void TImporter::TakeCriteria(const TCondition& condition, bool having)
{
    std::vector<TCriterion>& out = having ? FHavingCriteria : FWhereCriteria;
    const auto unwrap = [](const TCondition* c) {
        while (c->Kind != TCondition::Predicate && c->Parts.size() == 1)
            c = c->Parts.front().get();
        return c;
    };
    std::vector<const TCondition*> products;
    const TCondition* top = unwrap(&condition);
    if (top->Kind == TCondition::Or) {
        // Nested ORs are one OR.
        std::vector<const TCondition*> pending{top};
        while (!pending.empty()) {
            const TCondition* c = pending.front();
            pending.erase(pending.begin());
            for (const auto& part : c->Parts) {
                const TCondition* p = unwrap(part.get());
                if (p->Kind == TCondition::Or)
                    pending.insert(pending.begin(), p);
                else
                    products.push_back(p);
            }
        }
    } else {
        products.push_back(top);
    }
    bool firstOfAll = true;
    for (const TCondition* product : products) {
        // The conditions of one AND, with the word that joined each.
        std::vector<std::pair<const TCondition*, int>> atoms;
        std::vector<std::pair<const TCondition*, int>> pending{{product, -1}};
        while (!pending.empty()) {
            auto [c, connective] = pending.front();
            pending.erase(pending.begin());
            c = unwrap(c);
            if (c->Kind == TCondition::Predicate) {
                atoms.push_back({c, connective});
            } else if (c->Kind == TCondition::And) {
                std::vector<std::pair<const TCondition*, int>> parts;
                for (size_t k = 0; k < c->Parts.size(); ++k)
                    parts.push_back({c->Parts[k].get(), k == 0 ? connective : c->Connectives[k - 1]});
                pending.insert(pending.begin(), parts.begin(), parts.end());
            } else {
                Fail(c->First, QStringLiteral("Conditions joined by OR inside conditions joined by AND cannot be "
                                              "kept: the criteria are one list, read AND before OR."));
            }
        }
        for (size_t k = 0; k < atoms.size(); ++k) {
            const TCondition* c = atoms[k].first;
            // The first of an AND follows the one before by OR.
            const bool joinedByOr = !firstOfAll && k == 0;
            TCriterion criterion;
            criterion.At = c->First;
            uint8_t command = c->Command;
            QString value1 = c->Value1;
            QString value2 = c->Value2;
            // "(F > A) And (F < B)": the definition's own between.
            if (k + 1 < atoms.size() && atoms[k + 1].second >= 0 && Tok(atoms[k + 1].second).Value == QLatin1String("And")) {
                const TCondition* next = atoms[k + 1].first;
                const bool same = Text(c->FieldFirst, c->FieldLast) == Text(next->FieldFirst, next->FieldLast);
                if (same && c->Command == cmGreater && next->Command == cmLess) {
                    command = cmBetween;
                    value2 = next->Value1;
                    ++k;
                } else if (same && c->Command == cmGreaterOrEqual && next->Command == cmLessOrEqual) {
                    command = cmBetweenOrEqual;
                    value2 = next->Value1;
                    ++k;
                }
            }
            const QString field = having ? ColumnOf(c->FieldFirst, c->FieldLast, TClause::Having) : CriterionField(c);
            if (!FitsRecord(field, TOQString50::Capacity))
                Fail(c->FieldFirst, QStringLiteral("A criterion names what it tests in at most 50 characters."));
            for (const QString& value : {value1, value2}) {
                if (!FitsRecord(value, TOQString255::Capacity))
                    Fail(c->First, QStringLiteral("A criterion's value is longer than a definition keeps."));
            }
            criterion.Rec = MakeCriteriaRec(field, command, value1, value2,
                                            joinedByOr ? uint8_t(cwOr) : uint8_t(cwAnd));
            out.push_back(criterion);
            firstOfAll = false;
        }
    }
}

// What a criterion of WHERE tests. A name alone is, as SQL reads WHERE, the
// field of the one table that has it (the field as Alias.'Field', or the
// output column when that is the column's very expression); an output
// column's name when no table has it, or when several do (SQL could not
// tell the fields apart; the builder's own statements name the column so);
// otherwise the expression.
QString TImporter::CriterionField(const TCondition* c) const
{
    const int at = c->FieldFirst;
    if (at != c->FieldLast || !IsName(at))
        return Normalised(c->FieldFirst, c->FieldLast);
    const QString column = ColumnNamed(Tok(at).Value);
    QString unreadable;
    const auto owners = TablesWithField(Tok(at).Value, &unreadable);
    if (owners.size() == 1) {
        const QStringList key{QStringLiteral("field:%1.%2").arg(owners[0].first.toUpper(), owners[0].second.toUpper())};
        const int index = column.isEmpty() ? -1 : ColumnWithKey(key, column);
        if (index >= 0 && Q.OQFields().Read<TOQFieldRec>(index).ColumnName.Text() == column)
            return column;
        return QualifiedField(owners[0].first, owners[0].second);
    }
    if (!column.isEmpty()) {
        if (owners.empty() && !unreadable.isEmpty())
            FailUnknownFields(at, unreadable);
        return column;
    }
    if (owners.size() > 1)
        FailAmbiguous(at, owners);
    return Normalised(c->FieldFirst, c->FieldLast);
}

// The output column that an expression of GROUP BY, ORDER BY or HAVING
// names: a column's position, a column's name, or a column's expression
// however written (a column without a name is given one). A name alone
// is read as SQL reads it: in ORDER BY and HAVING the output column
// first, then a field; in GROUP BY the field of the one table that has
// it first, which must then be an output column.
QString TImporter::ColumnOf(int first, int last, TClause clause)
{
    const QString written = Text(first, last);
    if (first == last && Tok(first).Kind == TTokenKind::Number && clause != TClause::Having) {
        bool ok = false;
        const int position = written.toInt(&ok);
        if (!ok || position < 1 || position > Q.OQFields().Count())
            Fail(first, QStringLiteral("There is no output column %1.").arg(written));
        return NamedColumn(position - 1);
    }
    if (first == last && IsName(first)) {
        const QString column = ColumnNamed(Tok(first).Value);
        if (clause != TClause::Group && !column.isEmpty())
            return column;
        QString unreadable;
        const auto owners = TablesWithField(Tok(first).Value, &unreadable);
        if (owners.size() > 1) {
            if (!column.isEmpty())
                return column;
            FailAmbiguous(first, owners);
        }
        if (owners.empty()) {
            if (!column.isEmpty() && !unreadable.isEmpty())
                FailUnknownFields(first, unreadable);
            if (!column.isEmpty())
                return column;
        } else if (clause == TClause::Group) {
            const QStringList key{
                QStringLiteral("field:%1.%2").arg(owners[0].first.toUpper(), owners[0].second.toUpper())};
            const int index = ColumnWithKey(key, column);
            if (index < 0)
                Fail(first, QStringLiteral("GROUP BY %1 groups by the field %2, which is no output column: add it "
                                           "to the columns.")
                                .arg(written, QualifiedField(owners[0].first, owners[0].second)));
            return NamedColumn(index);
        }
    }
    if (const int index = ColumnWithKey(Key(first, last)); index >= 0)
        return NamedColumn(index);
    Fail(first, clause == TClause::Having
                    ? QStringLiteral("HAVING tests %1, which is no output column: add it to the columns.").arg(written)
                    : QStringLiteral("%1 is no output column: add it to the columns.").arg(written));
}

void TImporter::ReadColumnList(int& i, TClause clause)
{
    Expect(i, "BY", false);
    while (true) {
        const int first = i;
        const int last = ExpressionEnd(i, false);
        i = last + 1;
        const QString column = ColumnOf(first, last, clause);
        if (clause == TClause::Sort) {
            uint8_t direction = sdAscending;
            if (IsWord(i, "ASC")) {
                ++i;
            } else if (IsWord(i, "DESC")) {
                direction = sdDescending;
                ++i;
            }
            if (IsWord(i, "NULLS"))
                Fail(i, QStringLiteral("NULLS FIRST or LAST cannot be kept in a query definition."));
            const auto sort = MakeSortRec(direction, column);
            Q.OQSorts().Add(&sort);
        } else {
            const auto group = MakeGroupRec(column);
            Q.OQGroups().Add(&group);
        }
        if (!IsSymbol(i, ","))
            break;
        ++i;
    }
}

void TImporter::Run(TOrvoQuery& out)
{
    Tokenize();
    int i = 0;
    if (IsWord(i, "WITH"))
        Fail(i, QStringLiteral("A WITH clause cannot be kept in a query definition."));
    Expect(i, "SELECT", false);
    Q.SetDuplicate(false);
    // Access's DISTINCTROW leaves out rows made of the same rows of the
    // tables: over one table, every row.
    int distinctRow = -1;
    if (IsWord(i, "DISTINCT")) {
        Q.SetDuplicate(true);
        ++i;
        if (IsWord(i, "ON"))
            Fail(i, QStringLiteral("DISTINCT ON cannot be kept in a query definition."));
    } else if (IsWord(i, "ALL")) {
        ++i;
    } else if (IsWord(i, "DISTINCTROW")) {
        distinctRow = i++;
    } else if (IsWord(i, "TOP")) {
        Fail(i, QStringLiteral("TOP cannot be kept in a query definition."));
    }
    ReadSelectList(i);
    ReadFrom(i);
    if (distinctRow >= 0 && Aliases.size() > 1)
        Fail(distinctRow, QStringLiteral("DISTINCTROW over several tables cannot be kept in a query definition: "
                                         "write DISTINCT, or leave it out where each row stands for other rows "
                                         "of the tables."));

    // The output fields, now that the tables' aliases are known.
    for (const TField& field : Fields) {
        const QString expression = field.First < 0 ? QStringLiteral("*") : Normalised(field.First, field.Last);
        if (!FitsRecord(expression, TOQString255::Capacity))
            Fail(field.First, QStringLiteral("An output field's expression is longer than the 255 characters a "
                                          "definition keeps."));
        QString label = field.Label;
        if (!label.isEmpty()) {
            // "Column" is the name the editor gives a field whose name has
            // no letter, and stays.
            if (MakeSQLName(label, QString()) != label && label != QLatin1String("Column"))
                label = MakeSQLName(label, QStringLiteral("Column"));
            if (ColumnNameTaken(Q, label))
                label = MakeUniqueColumnName(Q, label);
        } else if (expression != QLatin1String("*") && !expression.endsWith(QLatin1String(".*"))) {
            // Named as the editor names a field it adds: criteria, groups
            // and sorts name output fields by their names.
            label = MakeUniqueColumnName(Q, MakeSQLName(ColumnBase(expression), QStringLiteral("Column")));
        }
        AppendFieldRecord(Q, expression, label);
    }
    for (auto& [condition, joined] : FInnerJoinConditions)
        TakeWhere(std::move(condition), joined);
    if (IsWord(i, "WHERE")) {
        ++i;
        TakeWhere(ReadOr(i));
    }
    if (IsWord(i, "GROUP")) {
        ++i;
        ReadColumnList(i, TClause::Group);
    }
    if (IsWord(i, "HAVING")) {
        ++i;
        TakeCriteria(*ReadOr(i), true);
    }
    if (IsWord(i, "ORDER")) {
        ++i;
        ReadColumnList(i, TClause::Sort);
    }
    if (IsSymbol(i, ";"))
        ++i;
    if (Tok(i).Kind != TTokenKind::End) {
        const QString upper = Tok(i).Value.toUpper();
        if (upper == QLatin1String("UNION") || upper == QLatin1String("INTERSECT") || upper == QLatin1String("EXCEPT"))
            Fail(i, QStringLiteral("%1 cannot be kept in a query definition: import one SELECT at a time.").arg(upper));
        if (upper == QLatin1String("LIMIT") || upper == QLatin1String("OFFSET") || upper == QLatin1String("FETCH"))
            Fail(i, QStringLiteral("%1 cannot be kept in a query definition.").arg(upper));
        Fail(i, QStringLiteral("The statement should end here."));
    }

    // WHERE's criteria, then those on totals. Joined by OR, a criterion on
    // a total and a plain one could not be split again.
    for (const TCriterion& c : FWhereCriteria)
        Q.OQCriterias().Add(&c.Rec);
    for (size_t k = 0; k < FHavingCriteria.size(); ++k) {
        TOQCriteriaRec rec = FHavingCriteria[k].Rec;
        if (k == 0 && !FWhereCriteria.empty() && rec.CriteriaWith != cwAnd)
            rec.CriteriaWith = cwAnd;
        Q.OQCriterias().Add(&rec);
    }
    if (const int criterion = UnsplittableCriterion(Q); criterion >= 0) {
        const size_t k = size_t(criterion);
        const int at = k < FWhereCriteria.size() ? FWhereCriteria[k].At : FHavingCriteria[k - FWhereCriteria.size()].At;
        Fail(at, UnsplittableCriteriaMessage());
    }
    // A criterion of WHERE on a total would be written into HAVING.
    const QList<bool> having = ::HavingCriteria(Q);
    for (size_t k = 0; k < FWhereCriteria.size(); ++k) {
        if (having.at(int(k)))
            Fail(FWhereCriteria[k].At, QStringLiteral("A criterion on a total belongs in HAVING."));
    }

    if (const TOQDatabaseMix mix = FindDatabaseMix(*out.DBSession(), Q.OQTables()); !mix.IsNone())
        Fail(FTables.at(size_t(mix.Index)).At, mix.Message);

    out.ClearDefinition();
    out.Assign(&Q);
}

} // namespace

TOQTableResolver SessionTableResolver(TSession& session)
{
    TOQTableResolver resolver;
    auto tables = std::make_shared<std::optional<QList<std::pair<QString, QStringList>>>>();
    resolver.Find = [&session, tables](const QString& tableName) {
        if (!*tables) {
            tables->emplace();
            for (const QString& alias : session.GetAliasNames()) {
                try {
                    (*tables)->append({alias, session.GetTableNames(alias)});
                } catch (const Exception&) {
                    // An alias that cannot be read holds no table here.
                }
            }
        }
        QList<TOQTableMatch> matches;
        for (const auto& [alias, names] : **tables) {
            for (const QString& name : names) {
                if (name.compare(tableName, Qt::CaseInsensitive) == 0) {
                    matches.append({alias, name});
                    break;
                }
            }
        }
        std::sort(matches.begin(), matches.end(), [](const TOQTableMatch& a, const TOQTableMatch& b) {
            return a.Database.compare(b.Database, Qt::CaseInsensitive) < 0;
        });
        return matches;
    };
    resolver.Fields = [&session](const TOQTableMatch& table) -> std::optional<QStringList> {
        QStringList names;
        for (const TFieldDef& field : session.GetTableFieldDefs(table.Database, table.TableName))
            names.append(field.Name);
        return names;
    };
    resolver.Driver = [&session](const QString& database) {
        try {
            return session.GetAliasDriverName(database);
        } catch (const Exception&) {
            // A folder of table files, or an alias gone.
            return QString();
        }
    };
    return resolver;
}

void ImportSQL(const QString& sql, TOrvoQuery& target, const TOQTableResolver& resolver)
{
    TImporter importer(sql, resolver);
    importer.Run(target);
}
