/*
 * Maps each field kind to a fixed name such as "Integer" or "Memo"; ftUnknown and any value that
 * matches no enumerator both end up as "Unknown".
 */
#include "FieldType.h"

using namespace orvoquery;

QString orvoquery::FieldTypeName(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint: return QStringLiteral("Smallint");
    case TFieldType::ftInteger: return QStringLiteral("Integer");
    case TFieldType::ftLargeint: return QStringLiteral("Largeint");
    case TFieldType::ftFloat: return QStringLiteral("Float");
    case TFieldType::ftCurrency: return QStringLiteral("Currency");
    case TFieldType::ftBCD: return QStringLiteral("BCD");
    case TFieldType::ftBoolean: return QStringLiteral("Boolean");
    case TFieldType::ftString: return QStringLiteral("String");
    case TFieldType::ftFixedChar: return QStringLiteral("FixedChar");
    case TFieldType::ftDate: return QStringLiteral("Date");
    case TFieldType::ftTime: return QStringLiteral("Time");
    case TFieldType::ftDateTime: return QStringLiteral("DateTime");
    case TFieldType::ftMemo: return QStringLiteral("Memo");
    case TFieldType::ftBytes: return QStringLiteral("Bytes");
    // Breaks instead of returning, so that ftUnknown and any out-of-range integer cast to the enum
    // reach the same fallback below.
    case TFieldType::ftUnknown: break;
    }
    return QStringLiteral("Unknown");
}
