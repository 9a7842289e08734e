#include "Field.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

TField::TField(const TFieldValues& values, int index, const TFieldDef& def)
    : FValues(values), FIndex(index), FDef(def)
{
}

QVariant TField::Value() const
{
    return FValues.CurrentValue(FIndex);
}

bool TField::IsNull() const
{
    return Value().isNull();
}

QString TField::AsString() const
{
    const QVariant value = Value();
    if (value.isNull())
        return QString();
    switch (FDef.DataType) {
    case TFieldType::ftDate: return value.toDate().toString(Qt::ISODate);
    case TFieldType::ftTime: return value.toTime().toString(Qt::ISODate);
    case TFieldType::ftDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case TFieldType::ftBoolean: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftBytes: return QString::fromLatin1(value.toByteArray().toHex());
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency: return QString::number(value.toDouble(), 'g', 15);
    default: return value.toString();
    }
}

QString TField::DisplayText() const
{
    return DisplayTextOf(Value());
}

QString TField::DisplayTextOf(const QVariant& value) const
{
    if (value.isNull())
        return QString();
    const QLocale locale;
    switch (FDef.DataType) {
    case TFieldType::ftDate:
        return DisplayFormat.isEmpty() ? locale.toString(value.toDate(), QLocale::ShortFormat)
                                       : value.toDate().toString(DisplayFormat);
    case TFieldType::ftTime:
        return DisplayFormat.isEmpty() ? locale.toString(value.toTime(), QLocale::ShortFormat)
                                       : value.toTime().toString(DisplayFormat);
    case TFieldType::ftDateTime:
        return DisplayFormat.isEmpty() ? locale.toString(value.toDateTime(), QLocale::ShortFormat)
                                       : value.toDateTime().toString(DisplayFormat);
    case TFieldType::ftBoolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftCurrency:
        return QString::number(value.toDouble(), 'f', 2);
    case TFieldType::ftFloat:
        return QString::number(value.toDouble(), 'g', 15);
    case TFieldType::ftBytes:
        return QStringLiteral("(%1 bytes)").arg(value.toByteArray().size());
    default:
        return value.toString();
    }
}
