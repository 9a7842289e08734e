#pragma once

#include "FieldType.h"

#include <QString>

#include <cstdint>
#include <functional>

class TOrvoQuery;

// A value typed for a criterion as the SQL text must hold it. The user
// types O'Brien, not 'O''Brien': a text is written as a literal, and only
// what is plainly meant as SQL stays as typed.
//
// Stays as typed (blanks around it removed):
//  - a quoted literal ('O''Brien', ''),
//  - NULL, CURRENT_DATE, CURRENT_TIME, CURRENT_TIMESTAMP, and TRUE or FALSE
//    for a boolean field,
//  - a parenthesised expression ((SELECT ...), (1 + 2)),
//  - a function call: a name directly followed by "(" whose ")" ends the
//    value (UPPER('x'); "Smith (UK)" is a text),
//  - a number, for a field of numbers or booleans and for a column whose
//    kind is unknown, unless the value is a LIKE pattern.
// Anything else is written in apostrophes, an apostrophe inside written
// twice; a value wrapped in apostrophes whose inner apostrophes are not
// doubled ('it's') is taken for the text between them.
//
// On a field of dates or moments a date typed in the program's locale
// (1/1/1995 in en_US, 1.1.1995 in de_DE, QLocale's short form with a year
// of four digits), also followed by a time (1/1/1995 10:30), is written
// in ISO form ('1995-01-01', '1995-01-01 10:30:00'), the one every engine
// reads; an ISO moment gets the same form (1995-01-01T9:30 gives
// '1995-01-01 09:30:00').
QString CriterionLiteral(const QString& typed, TFieldType kind, bool pattern = false);

// Why Typed cannot be the value of a criterion with operator Command on a
// field of that kind, or empty when it can: on a field of dates or moments
// a value that is no date in ISO form or in the locale's (2/30/1995, 1/1/95,
// 29 Dec), saying which forms are taken; on a field of numbers or booleans
// a value that would be written as a text (OrderID = abc, 1,5), naming the
// field's kind. A number, TRUE or FALSE on a boolean and what is plainly
// meant as SQL are taken; an IN list is checked item by item (a subquery
// is taken), a between bound by bound. The editor refuses such a value at
// Add, as no engine would find a row with it.
QString CriterionValueProblem(const QString& typed, TFieldType kind, uint8_t command);

// Value1 or Value2 of a criterion with operator Command (1 to 13) as
// CriterionLiteral writes it: the items of an IN list one by one, joined
// by " , " (a list that starts with SELECT is a subquery and stays), LIKE
// and NOT LIKE patterns as texts. The values of IS NULL, IS NOT NULL and
// of no operator stay as they are.
QString CriterionValueText(const QString& typed, TFieldType kind, uint8_t command);

// The kind of value of an output column: that of its table field
// (FieldKind gives it by alias and field name), of the field inside MIN
// and MAX, a number for SUM, AVG and COUNT, a text for UPPER, LOWER, TRIM
// and SUBSTRING, unknown for any other expression or column.
using TFieldKindOf = std::function<TFieldType(const QString& alias, const QString& fieldName)>;
TFieldType ColumnKind(const TOrvoQuery& query, const QString& columnName, const TFieldKindOf& fieldKind);
