#include "OQCriterionValue.h"

#include "OQEditing.h"
#include "OQRecords.h"
#include "OrvoQuery.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool TakesBareNumbers(TFieldType kind)
{
    return kind == TFieldType::ftUnknown || kind == TFieldType::ftBoolean || orvoquery::IsNumberKind(kind);
}

bool IsNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    return number.match(text).hasMatch();
}

// Whether Text is one SQL text literal: an apostrophe at both ends and
// every apostrophe between them doubled.
bool IsQuotedLiteral(const QString& text)
{
    if (text.size() < 2 || text.front() != u'\'' || text.back() != u'\'')
        return false;
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        if (text.at(i) != u'\'')
            continue;
        if (i + 1 < text.size() - 1 && text.at(i + 1) == u'\'')
            ++i;
        else
            return false;
    }
    return true;
}

// The index of the ")" that closes the "(" at Open, passing over quoted
// literals and double-quoted names; -1 when it is not closed.
qsizetype ClosingParenthesis(const QString& text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = text.indexOf(c, i + 1);
            if (end < 0)
                return -1;
            i = end; // a doubled quote is two literals in a row here
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && --depth == 0) {
            return i;
        }
    }
    return -1;
}

bool IsParenthesised(const QString& text)
{
    return text.startsWith(u'(') && ClosingParenthesis(text, 0) == text.size() - 1;
}

bool IsFunctionCall(const QString& text)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\("));
    const auto match = name.match(text);
    return match.hasMatch() && ClosingParenthesis(text, match.capturedLength() - 1) == text.size() - 1;
}

QString Quoted(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\'';
}

// The items of an IN list, split at the commas outside literals and
// parentheses.
QStringList ListItems(const QString& text)
{
    QStringList items;
    qsizetype start = 0;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = text.indexOf(c, i + 1);
            if (end < 0)
                break;
            i = end;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            items.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    items.append(text.mid(start));
    return items;
}

} // namespace

QString CriterionLiteral(const QString& typed, TFieldType kind, bool pattern)
{
    const QString value = typed.trimmed();
    if (value.isEmpty() || IsQuotedLiteral(value) || IsParenthesised(value) || IsFunctionCall(value))
        return value;
    static const QStringList keywords = {"NULL", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP"};
    const QString upper = value.toUpper();
    if (keywords.contains(upper))
        return value;
    if (kind == TFieldType::ftBoolean && (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")))
        return value;
    if (!pattern && TakesBareNumbers(kind) && IsNumber(value))
        return value;
    if (value.size() >= 2 && value.front() == u'\'' && value.back() == u'\'')
        return Quoted(value.mid(1, value.size() - 2));
    return Quoted(value);
}

QString CriterionValueText(const QString& typed, TFieldType kind, uint8_t command)
{
    switch (command) {
    case cmIn: {
        static const QRegularExpression subquery(QStringLiteral("^\\s*SELECT\\s"),
                                                 QRegularExpression::CaseInsensitiveOption);
        if (subquery.match(typed).hasMatch())
            return typed.trimmed();
        QStringList items;
        for (const QString& item : ListItems(typed)) {
            const QString literal = CriterionLiteral(item, kind);
            if (!literal.isEmpty())
                items.append(literal);
        }
        return items.join(QLatin1String(" , "));
    }
    case cmLike:
    case cmNotLike: return CriterionLiteral(typed, kind, true);
    case cmEqual:
    case cmNotEqual:
    case cmLess:
    case cmLessOrEqual:
    case cmGreater:
    case cmGreaterOrEqual:
    case cmBetween:
    case cmBetweenOrEqual: return CriterionLiteral(typed, kind);
    default: return typed;
    }
}

TFieldType ColumnKind(const TOrvoQuery& query, const QString& columnName, const TFieldKindOf& fieldKind)
{
    auto& definition = const_cast<TOrvoQuery&>(query);
    const auto* record = static_cast<const TOQFieldRec*>(definition.OQFields().FindPt(columnName));
    TOQFieldReference field;
    // A criterion on a field of a table: that field's kind.
    if (!record && CriterionTableField(definition, columnName, field))
        return fieldKind ? fieldKind(field.Alias, field.FieldName) : TFieldType::ftUnknown;
    if (!record || !ParseFieldExpression(record->SelectExpr.Text(), field))
        return TFieldType::ftUnknown;
    const QString& function = field.Function;
    if (function == QLatin1String("SUM") || function == QLatin1String("AVG"))
        return TFieldType::ftFloat;
    if (function == QLatin1String("COUNT"))
        return TFieldType::ftInteger;
    if (function == QLatin1String("UPPER") || function == QLatin1String("LOWER") ||
        function == QLatin1String("TRIM") || function == QLatin1String("SUBSTRING"))
        return TFieldType::ftString;
    if (function.isEmpty() || function == QLatin1String("MIN") || function == QLatin1String("MAX"))
        return fieldKind ? fieldKind(field.Alias, field.FieldName) : TFieldType::ftUnknown;
    return TFieldType::ftUnknown;
}
