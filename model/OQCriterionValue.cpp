#include "OQCriterionValue.h"

#include "OQEditing.h"
#include "OQRecords.h"
#include "OrvoQuery.h"
#include "SQLLexer.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

using namespace orvoquery;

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
    if (text.isEmpty())
        return false;
    const TSQLToken token = SQLTokenAt(text, 0, false);
    return token.Kind == TSQLTokenKind::String && !token.Unclosed && token.End == text.size();
}

// The index of the ")" that closes the "(" at Open, passing over quoted
// literals and double-quoted names; -1 when it is not closed.
qsizetype ClosingParenthesis(const QString& text, qsizetype open)
{
    const QList<TSQLToken> tokens = LexSQL(text, false);
    const auto opening = std::find_if(tokens.cbegin(), tokens.cend(),
                                      [open](const TSQLToken& token) { return token.Start == open; });
    if (opening == tokens.cend() || opening->Kind != TSQLTokenKind::Operator || text.at(open) != u'(')
        return -1;
    for (auto it = opening + 1; it != tokens.cend(); ++it) {
        if (it->Depth == opening->Depth && it->Kind == TSQLTokenKind::Operator && text.at(it->Start) == u')')
            return it->Start;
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

// Whether Text starts with the word SELECT: a subquery.
bool IsSubquery(const QString& text)
{
    for (const TSQLToken& token : LexSQL(text, false)) {
        if (!token.IsSpace())
            return IsSQLWord(text, token, QLatin1StringView("SELECT"));
    }
    return false;
}

QString Quoted(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\'';
}

// The items of an IN list, split at the commas outside literals and
// parentheses. Users type texts as they are: an apostrophe or a double
// quote inside a word (O'Brien, La maison d'Asie, 12" pipe) is a letter of
// it, as is one that nothing closes; only one that opens a word quotes.
// Comments mean nothing here: "--" is two letters of a text.
QStringList ListItems(const QString& text)
{
    QStringList items;
    qsizetype start = 0;
    int depth = 0;
    for (qsizetype i = 0; i < text.size();) {
        const TSQLToken token = SQLTokenAt(text, i, false);
        const bool quoted = token.Kind == TSQLTokenKind::String || token.Kind == TSQLTokenKind::QuotedName;
        if ((quoted && (token.Unclosed || (i > 0 && text.at(i - 1).isLetterOrNumber()))) ||
            token.Kind == TSQLTokenKind::Comment) {
            ++i;
            continue;
        }
        if (token.Kind == TSQLTokenKind::Operator) {
            const QChar c = text.at(i);
            if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                --depth;
            } else if (c == u',' && depth == 0) {
                items.append(text.mid(start, i - start));
                start = i + 1;
            }
        }
        i = token.End;
    }
    items.append(text.mid(start));
    return items;
}

// The locale's short date form with a year of four digits and days and
// months of one digit or two: M/d/yyyy in en_US, d.M.yyyy in de_DE.
QString LocaleDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    static const QRegularExpression year(QStringLiteral("y+"));
    // Month and day names (MMM, ddd) stay names.
    static const QRegularExpression month(QStringLiteral("(?<!M)MM?(?!M)"));
    static const QRegularExpression day(QStringLiteral("(?<!d)dd?(?!d)"));
    format.replace(year, QStringLiteral("yyyy"));
    format.replace(month, QStringLiteral("M"));
    format.replace(day, QStringLiteral("d"));
    return format;
}

// A day or a moment typed as ISO (1995-12-29, 1995-12-29 9:30[:00[.5]],
// also with a T and a zone: 1995-12-29T10:30+02) or in the locale's short
// form (12/29/1995, 12/29/1995 10:30): its ISO text with a blank between
// day and time and the time's seconds, the form the engines store (SQLite
// compares it as text: '1995-12-29 10:30' would be less than the stored
// '1995-12-29 10:30:00'). Empty for anything else.
QString IsoDateText(const QString& value)
{
    // Day, hour, minute, seconds with their fraction, zone.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:[ T](\\d{1,2}):(\\d{2})(:\\d{2}(?:\\.\\d{1,6})?)?"
                                                       "( ?(?:Z|[+-]\\d{2}(?::?\\d{2})?))?)?$"));
    QDate date;
    QString hour, minute, seconds, zone;
    if (const auto match = iso.match(value); match.hasMatch()) {
        date = QDate::fromString(match.captured(1), Qt::ISODate);
        hour = match.captured(2);
        minute = match.captured(3);
        seconds = match.captured(4);
        zone = match.captured(5);
    } else {
        static const QRegularExpression localTime(QStringLiteral("^(\\d{1,2}):(\\d{2})(:\\d{2})?$"));
        const qsizetype blank = value.indexOf(u' ');
        date = QLocale().toDate(blank < 0 ? value : value.left(blank), LocaleDateFormat());
        if (blank >= 0) {
            const auto time = localTime.match(value.mid(blank + 1).trimmed());
            if (!time.hasMatch())
                return QString();
            hour = time.captured(1);
            minute = time.captured(2);
            seconds = time.captured(3);
        }
    }
    if (!date.isValid())
        return QString();
    if (hour.isEmpty())
        return date.toString(Qt::ISODate);
    if (hour.toInt() > 23 || minute.toInt() > 59 || seconds.mid(1, 2).toInt() > 59)
        return QString();
    return date.toString(Qt::ISODate) + u' ' + hour.rightJustified(2, u'0') + u':' + minute +
           (seconds.isEmpty() ? QStringLiteral(":00") : seconds) + zone;
}

// Whether Value is kept as typed whatever the field: a literal, NULL or
// CURRENT_DATE and its kin, an expression in parentheses, a call.
bool IsPlainSQL(const QString& value)
{
    static const QStringList keywords = {"NULL", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP"};
    return value.isEmpty() || IsQuotedLiteral(value) || IsParenthesised(value) || IsFunctionCall(value) ||
           keywords.contains(value.toUpper());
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
    if (!pattern && IsDateKind(kind)) {
        if (const QString iso = IsoDateText(value); !iso.isEmpty())
            return Quoted(iso);
    }
    if (value.size() >= 2 && value.front() == u'\'' && value.back() == u'\'')
        return Quoted(value.mid(1, value.size() - 2));
    return Quoted(value);
}

QString CriterionValueText(const QString& typed, TFieldType kind, uint8_t command)
{
    switch (command) {
    case cmIn: {
        // A subquery gives the list: typed in parentheses, as a value of
        // any other operator would be, it is written without them, or IN
        // would take it for one value (the first row only).
        const QString list = typed.trimmed();
        QString inner = list;
        while (IsParenthesised(inner))
            inner = inner.mid(1, inner.size() - 2).trimmed();
        if (IsSubquery(inner))
            return inner;
        QStringList items;
        for (const QString& item : ListItems(list)) {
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

QString CriterionValueProblem(const QString& typed, TFieldType kind, uint8_t command)
{
    const bool dates = IsDateKind(kind);
    const bool numbers = IsNumberKind(kind) || kind == TFieldType::ftBoolean;
    if ((!dates && !numbers) || command < cmEqual || (command > cmBetweenOrEqual && command != cmIn))
        return QString();
    if (command == cmIn && IsSubquery(CriterionValueText(typed, kind, command)))
        return QString();
    const QStringList values = command == cmIn ? ListItems(typed) : QStringList{typed};
    for (const QString& item : values) {
        const QString value = item.trimmed();
        if (numbers) {
            // What CriterionLiteral writes as typed is a number or SQL;
            // anything it puts in apostrophes is a text, which equals no
            // number: OrderID = abc would find nothing.
            if (CriterionLiteral(value, kind) == value)
                continue;
            return IsNumberKind(kind)
                       ? QStringLiteral("%1 is no number, and the field holds numbers (%2). Type a number such as "
                                        "42 or -1.5.")
                             .arg(value, FieldTypeName(kind))
                       : QStringLiteral("%1 is no TRUE, FALSE or number, and the field holds booleans (%2). Type "
                                        "one of them.")
                             .arg(value, FieldTypeName(kind));
        }
        if (IsPlainSQL(value) || !IsoDateText(value).isEmpty())
            continue;
        const QDate example(1995, 12, 29);
        return QStringLiteral("%1 is no date. Type a date as %2 or %3, or a moment as %2 14:30.")
            .arg(value, example.toString(Qt::ISODate), QLocale().toString(example, LocaleDateFormat()));
    }
    return QString();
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
