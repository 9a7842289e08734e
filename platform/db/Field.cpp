#include "Field.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QTimeZone>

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

namespace {

// A moment the engine could not make a date or time of (infinity, a date
// before Christ) comes as the database's own text: shown as it is, never
// as a blank that reads like NULL.
bool IsKeptText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

// Seconds with their fraction when there is one, trailing zeros dropped
// ("23:59:59.5"), as the databases write them.
QString TimeText(const QTime& time)
{
    return time.toString(time.msec() != 0 ? QStringLiteral("HH:mm:ss.z") : QStringLiteral("HH:mm:ss"));
}

// " +01:00" for a moment with a known offset (a timestamp with time zone)
// whose wall-clock time does not tell it apart: one in the hour a clock is
// turned back, which happens twice, or one not in the program's own time.
// Empty for every other value.
QString OffsetWhereAmbiguous(const QDateTime& stamp)
{
    if (stamp.timeSpec() != Qt::OffsetFromUTC)
        return QString();
    const int offset = stamp.offsetFromUtc();
    const QString text = QStringLiteral(" %1%2:%3")
                             .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                             .arg(qAbs(offset) / 3600, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const qint64 moment = stamp.toSecsSinceEpoch();
    if (zone.offsetFromUtc(stamp) != offset)
        return text;
    // The same wall-clock time under the offset in force half a day before
    // or after: when that is a moment of the zone too, it is ambiguous.
    const qint64 wall = moment + offset;
    for (const qint64 near : {moment - 43200, moment + 43200}) {
        const int other = zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(near, Qt::UTC));
        if (other != offset && zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(wall - other, Qt::UTC)) == other)
            return text;
    }
    return QString();
}

} // namespace

QString TField::AsString() const
{
    const QVariant value = Value();
    if (value.isNull())
        return QString();
    switch (FDef.DataType) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        if (IsKeptText(value))
            return value.toString();
        break;
    default: break;
    }
    switch (FDef.DataType) {
    case TFieldType::ftDate: return value.toDate().toString(Qt::ISODate);
    case TFieldType::ftTime: return TimeText(value.toTime());
    case TFieldType::ftDateTime: {
        const QDateTime stamp = value.toDateTime();
        return stamp.date().toString(Qt::ISODate) + u' ' + TimeText(stamp.time()) + OffsetWhereAmbiguous(stamp);
    }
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
    if ((FDef.DataType == TFieldType::ftDate || FDef.DataType == TFieldType::ftTime ||
         FDef.DataType == TFieldType::ftDateTime) &&
        IsKeptText(value))
        return value.toString();
    const QLocale locale;
    switch (FDef.DataType) {
    case TFieldType::ftDate:
        return DisplayFormat.isEmpty() ? locale.toString(value.toDate(), QLocale::ShortFormat)
                                       : value.toDate().toString(DisplayFormat);
    case TFieldType::ftTime: {
        // The locale's short form has no seconds: a time with a fraction of
        // a second is written whole, as the database writes it.
        const QTime time = value.toTime();
        if (!DisplayFormat.isEmpty())
            return time.toString(DisplayFormat);
        return time.msec() != 0 ? TimeText(time) : locale.toString(time, QLocale::ShortFormat);
    }
    case TFieldType::ftDateTime: {
        const QDateTime stamp = value.toDateTime();
        QString text;
        if (!DisplayFormat.isEmpty())
            text = stamp.toString(DisplayFormat);
        else if (stamp.time().msec() != 0)
            text = locale.toString(stamp.date(), QLocale::ShortFormat) + u' ' + TimeText(stamp.time());
        else
            text = locale.toString(stamp, QLocale::ShortFormat);
        return text + OffsetWhereAmbiguous(stamp);
    }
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
