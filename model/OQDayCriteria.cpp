/*
 * Rewrites criteria whose values are dates alone so that, on a field of dates or moments, each
 * date stands for its whole day. ComparesWithADay looks at a criterion's values,
 * TestsDatesOrMoments at its field's kind, and DayCondition writes the condition. All three
 * recognise a day through DayOfCriterionValue. Every bound becomes a comparison with the start of
 * a day.
 */
#include "OQDayCriteria.h"

#include "Exception.h"
#include "OQCriterionValue.h"
#include "OQRecords.h"
#include "OrvoQuery.h"
#include "Session.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString DayLiteral(QDate day)
{
    return u'\'' + day.toString(Qt::ISODate) + u'\'';
}

// Field < (or >=) the start of the day after Day. The day after the last
// one a four-digit year can name is written as the last instant of Day.
QString BeforeNextDay(const QString& field, QDate day, bool before)
{
    // The day after 9999-12-31 would need a five-digit year, which an ISO date literal cannot
    // hold, so that one day falls back to its last microsecond.
    const QDate next = day.addDays(1);
    if (next.year() > 9999)
        return field + (before ? QLatin1String(" <= '") : QLatin1String(" > '")) + day.toString(Qt::ISODate) +
               QLatin1String(" 23:59:59.999999'");
    return field + (before ? QLatin1String(" < ") : QLatin1String(" >= ")) + DayLiteral(next);
}

// Field Command Value, Value a whole day when it is a date alone.
QString Comparison(const QString& field, uint8_t command, const QString& value)
{
    const QDate day = DayOfCriterionValue(value);
    if (!day.isValid()) {
        // The command indexes this table directly, so it must be 0 to 6; only single comparisons
        // are written here.
        static const char* const operators[] = {"", " = ", " <> ", " < ", " <= ", " > ", " >= "};
        return field + QLatin1String(operators[command]) + value;
    }
    // With D '1995-12-29': = gives F >= '1995-12-29' AND F < '1995-12-30', <= gives F <
    // '1995-12-30', > gives F >= '1995-12-30', and >= stays F >= '1995-12-29'.
    switch (command) {
    case cmEqual: return field + QLatin1String(" >= ") + DayLiteral(day) + QLatin1String(" AND ") +
                         BeforeNextDay(field, day, true);
    case cmNotEqual: return field + QLatin1String(" < ") + DayLiteral(day) + QLatin1String(" OR ") +
                            BeforeNextDay(field, day, false);
    case cmLess: return field + QLatin1String(" < ") + DayLiteral(day);
    case cmLessOrEqual: return BeforeNextDay(field, day, true);
    case cmGreater: return BeforeNextDay(field, day, false);
    default: return field + QLatin1String(" >= ") + DayLiteral(day);
    }
}

// The days of an IN list made of dates alone ('1995-12-29' , '1995-12-30');
// empty when any item is something else.
QList<QDate> DaysOfList(const QString& value)
{
    // Only quoted ISO-shaped items pass, so splitting on commas cannot cut inside an item; a shape
    // that is no real date ('1995-02-30') still empties the whole result below.
    static const QRegularExpression list(QStringLiteral("^\\s*'\\d{4}-\\d{2}-\\d{2}'(\\s*,\\s*'\\d{4}-\\d{2}-\\d{2}')*\\s*$"));
    if (!list.match(value).hasMatch())
        return {};
    QList<QDate> days;
    for (const QString& item : value.split(u',')) {
        const QDate day = DayOfCriterionValue(item.trimmed());
        if (!day.isValid())
            return {};
        days.append(day);
    }
    return days;
}

} // namespace

QDate DayOfCriterionValue(const QString& value)
{
    // The value must be exactly an apostrophe, ten characters and an apostrophe: '1995-12-29' is a
    // day, but '1995-12-29 10:00' and an unquoted date are not.
    if (value.size() != 12 || value.front() != u'\'' || value.back() != u'\'')
        return QDate();
    return QDate::fromString(value.mid(1, 10), Qt::ISODate);
}

bool ComparesWithADay(const TOQCriteriaRec& c)
{
    if (c.Command == cmIn)
        return !DaysOfList(c.Value1.Text()).isEmpty();
    if (c.Command < cmEqual || c.Command > cmBetweenOrEqual)
        return false;
    const bool between = c.Command == cmBetween || c.Command == cmBetweenOrEqual;
    return DayOfCriterionValue(c.Value1.Text()).isValid() ||
           (between && DayOfCriterionValue(c.Value2.Text()).isValid());
}

QString DayCondition(const TOQCriteriaRec& c, const QString& field)
{
    switch (c.Command) {
    case cmBetween:
        // Returns "A) And (B", which the criterion's own parentheses complete to "(A) And (B)".
        return Comparison(field, cmGreater, c.Value1.Text()) + QLatin1String(") And (") +
               Comparison(field, cmLess, c.Value2.Text());
    case cmBetweenOrEqual:
        return Comparison(field, cmGreaterOrEqual, c.Value1.Text()) + QLatin1String(") And (") +
               Comparison(field, cmLessOrEqual, c.Value2.Text());
    case cmIn: {
        QStringList days;
        // Each day gives an AND pair; SQL binds AND before OR, so the joined pairs need no
        // parentheses of their own.
        for (const QDate day : DaysOfList(c.Value1.Text()))
            days.append(Comparison(field, cmEqual, DayLiteral(day)));
        return days.join(QLatin1String(" OR "));
    }
    default: return Comparison(field, c.Command, c.Value1.Text());
    }
}

bool TestsDatesOrMoments(TOrvoQuery& query, const QString& criterionField, QHash<QString, QList<TFieldDef>>& fields)
{
    const auto fieldKind = [&](const QString& alias, const QString& fieldName) {
        // The alias's entry is made before the fields are read, so a table without a database, or
        // one the engine cannot open, stays an empty list and is not asked again.
        if (!fields.contains(alias)) {
            QList<TFieldDef>& defs = fields[alias];
            const auto* table = static_cast<const TOQTableRec*>(query.OQTables().FindPt(alias));
            if (table && !table->Database.IsEmpty()) {
                try {
                    defs = query.DBSession()->GetTableFieldDefs(table->Database.Text(), table->TableName.Text());
                } catch (const orvoquery::Exception&) {
                    // A table the engine cannot open fails the statement
                    // itself, with the engine's own message.
                }
            }
        }
        for (const TFieldDef& def : fields.value(alias)) {
            if (def.Name.compare(fieldName, Qt::CaseInsensitive) == 0)
                return def.DataType;
        }
        return TFieldType::ftUnknown;
    };
    return orvoquery::IsDateKind(ColumnKind(query, criterionField, fieldKind));
}
