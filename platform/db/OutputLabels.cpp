#include "OutputLabels.h"

#include <QHash>
#include <QList>

namespace {

struct TToken {
    enum TKind { Word, Quoted, Number, Symbol };
    TKind Kind;
    qsizetype Start;
    qsizetype End;
};

bool IsWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool IsWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The tokens of Sql; comments and blanks are dropped. Quoted pieces ('..',
// "..", [..]) are single tokens, so nothing inside them is looked at.
QList<TToken> Tokens(const QString& sql)
{
    QList<TToken> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            i = sql.indexOf(u'\n', i);
            if (i < 0)
                i = n;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
            const QChar closing = c == u'[' ? u']' : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == closing) {
                    if (closing != u']' && j + 1 < n && sql.at(j + 1) == closing) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype end = qMin(j + 1, n);
            tokens.append({TToken::Quoted, i, end});
            i = end;
        } else if (IsWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && IsWordPart(sql.at(j)))
                ++j;
            tokens.append({TToken::Word, i, j});
            i = j;
        } else if (c.isDigit()) {
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'.'))
                ++j;
            tokens.append({TToken::Number, i, j});
            i = j;
        } else {
            tokens.append({TToken::Symbol, i, i + 1});
            ++i;
        }
    }
    return tokens;
}

class TStatement {
public:
    explicit TStatement(const QString& sql) : FSql(sql), FTokens(Tokens(sql)) {}

    QString Resolve()
    {
        if (FTokens.isEmpty() || !IsWord(0, "SELECT"))
            return FSql;
        const QHash<QString, QString> labels = Labels();
        if (labels.isEmpty())
            return FSql;
        const qsizetype where = TopLevel(0, {"WHERE"});
        if (where < 0)
            return FSql;
        const qsizetype end =
            TopLevel(where + 1, {"GROUP", "HAVING", "ORDER", "UNION", "INTERSECT", "EXCEPT", "LIMIT", "WINDOW"});
        return Replace(where + 1, end < 0 ? FTokens.size() : end, labels);
    }

private:
    QStringView Text(qsizetype token) const
    {
        const TToken& t = FTokens.at(token);
        return QStringView(FSql).mid(t.Start, t.End - t.Start);
    }

    bool IsWord(qsizetype token, const char* word) const
    {
        return token >= 0 && token < FTokens.size() && FTokens.at(token).Kind == TToken::Word &&
               Text(token).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    bool IsSymbol(qsizetype token, char symbol) const
    {
        return token >= 0 && token < FTokens.size() && FTokens.at(token).Kind == TToken::Symbol &&
               Text(token).front() == QLatin1Char(symbol);
    }

    // The first token at or after From, outside any parentheses, that is
    // one of the keywords; -1 when there is none.
    qsizetype TopLevel(qsizetype from, std::initializer_list<const char*> keywords) const
    {
        int depth = 0;
        for (qsizetype i = from; i < FTokens.size(); ++i) {
            if (IsSymbol(i, '('))
                ++depth;
            else if (IsSymbol(i, ')'))
                --depth;
            else if (depth == 0) {
                for (const char* keyword : keywords) {
                    if (IsWord(i, keyword))
                        return i;
                }
            }
        }
        return -1;
    }

    // The labels of the SELECT list ("expr AS Label") with their
    // expressions; the first of two equal labels counts.
    QHash<QString, QString> Labels() const
    {
        QHash<QString, QString> labels;
        const qsizetype from = TopLevel(1, {"FROM"});
        qsizetype first = 1;
        if (IsWord(first, "DISTINCT") || IsWord(first, "ALL"))
            ++first;
        const qsizetype last = from < 0 ? FTokens.size() : from;
        int depth = 0;
        qsizetype itemStart = first;
        for (qsizetype i = first; i <= last; ++i) {
            if (i < last && IsSymbol(i, '('))
                ++depth;
            else if (i < last && IsSymbol(i, ')'))
                --depth;
            if (i < last && !(depth == 0 && IsSymbol(i, ',')))
                continue;
            // An item ends here: "expr AS Label".
            if (i - itemStart >= 3 && IsWord(i - 2, "AS") && FTokens.at(i - 1).Kind == TToken::Word) {
                const QString label = Text(i - 1).toString();
                const qsizetype exprStart = FTokens.at(itemStart).Start;
                const QString expression =
                    FSql.mid(exprStart, FTokens.at(i - 2).Start - exprStart).trimmed();
                if (!labels.contains(label))
                    labels.insert(label, expression);
            }
            itemStart = i + 1;
        }
        return labels;
    }

    QString Replace(qsizetype from, qsizetype to, const QHash<QString, QString>& labels) const
    {
        QString text;
        qsizetype done = 0;
        // For each open parenthesis: whether it opens a subquery, whose
        // names belong to its own tables.
        QList<bool> subquery;
        int inSubquery = 0;
        for (qsizetype i = from; i < to; ++i) {
            if (IsSymbol(i, '(')) {
                const bool opens = IsWord(i + 1, "SELECT");
                subquery.append(opens);
                inSubquery += opens ? 1 : 0;
                continue;
            }
            if (IsSymbol(i, ')')) {
                if (!subquery.isEmpty() && subquery.takeLast())
                    --inSubquery;
                continue;
            }
            if (inSubquery > 0 || FTokens.at(i).Kind != TToken::Word)
                continue;
            // A qualified name (X.F), a table alias before its field, a
            // function's name.
            if (IsSymbol(i - 1, '.') || IsSymbol(i + 1, '.') || IsSymbol(i + 1, '('))
                continue;
            const auto label = labels.constFind(Text(i).toString());
            if (label == labels.cend())
                continue;
            const TToken& t = FTokens.at(i);
            text += QStringView(FSql).mid(done, t.Start - done);
            text += u'(' + *label + u')';
            done = t.End;
        }
        text += QStringView(FSql).mid(done);
        return text;
    }

    const QString& FSql;
    QList<TToken> FTokens;
};

} // namespace

QString ResolveOutputLabels(const QString& sql)
{
    return TStatement(sql).Resolve();
}
