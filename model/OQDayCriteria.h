#pragma once

#include "FieldType.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

class TOrvoQuery;
struct TOQCriteriaRec;

// A date alone compared with a field of moments means that whole day, the
// same on every engine: = D is any moment of D, <> D any moment of another
// day, < D before D, <= D up to the end of D, > D after the end of D, >= D
// from the start of D; a between's bounds each keep their own comparison
// (>= D1 AND <= D2 takes all of D2), and IN of dates alone is any moment
// of one of those days. On a field of dates this is what the
// plain comparison means already, and it stays so when a date column holds
// a time of day (SQLite keeps whatever text it was given).
//
// Only the statement that runs is written so: the criterion keeps its value
// ('1995-12-29'), and the text the component shows and stores reads the
// same in builds that do not know days.

// The day a criterion's value names when it is a date alone as the Where
// page writes it ('1995-12-29'); an invalid date for any other value.
QDate DayOfCriterionValue(const QString& value);

// Whether criterion C compares with a date alone (either value of a
// between) under one of the comparisons = to >=, > AND <, >= AND <=, or
// is IN of a list of dates alone.
bool ComparesWithADay(const TOQCriteriaRec& c);

// The condition of C on Field (as the statement names it) with its dates
// alone read as whole days; the text goes inside the criterion's
// parentheses: "F >= '1995-12-29' AND F < '1995-12-30'".
QString DayCondition(const TOQCriteriaRec& c, const QString& field);

// Whether the field a criterion tests holds dates or moments, its table's
// fields asked of the query's session; Fields keeps each table's fields for
// the next criterion. False when that cannot be told (an expression, a
// table the engine cannot open).
bool TestsDatesOrMoments(TOrvoQuery& query, const QString& criterionField,
                         QHash<QString, QList<TFieldDef>>& fields);
