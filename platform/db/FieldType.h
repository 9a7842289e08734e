#pragma once

#include <QString>

// The kinds of value a field holds.
enum class TFieldType {
    ftUnknown,
    ftSmallint,  // 16-bit integer
    ftInteger,   // 32-bit integer
    ftLargeint,  // 64-bit integer
    ftFloat,
    ftCurrency,  // money, held as a double
    ftBCD,       // exact decimal, held as its decimal text
    ftBoolean,
    ftString,    // text of varying length
    ftFixedChar, // text of a fixed width
    ftDate,      // QDate
    ftTime,      // QTime
    ftDateTime,  // QDateTime
    ftMemo,      // long text
    ftBytes,     // binary data
};

namespace orvoquery {

QString FieldTypeName(TFieldType type);

// A whole number of 16, 32 or 64 bits.
inline bool IsIntegerKind(TFieldType type)
{
    return type == TFieldType::ftSmallint || type == TFieldType::ftInteger || type == TFieldType::ftLargeint;
}

// A number of any kind: whole, floating, money or exact decimal.
inline bool IsNumberKind(TFieldType type)
{
    return IsIntegerKind(type) || type == TFieldType::ftFloat || type == TFieldType::ftCurrency ||
           type == TFieldType::ftBCD;
}

// A day: a date, or a date with its time.
inline bool IsDateKind(TFieldType type)
{
    return type == TFieldType::ftDate || type == TFieldType::ftDateTime;
}

} // namespace orvoquery

// A field as a data source describes it: name, kind and, for texts and
// bytes, the declared size (0 when unknown).
struct TFieldDef {
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;
};
