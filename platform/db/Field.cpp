#include "Field.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

using namespace orvoquery;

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

} // namespace

// Ambiguous are a moment in the hour a clock is turned back, which happens
// twice, and one not in the program's own time.
QString orvoquery::OffsetWhereAmbiguous(const QDateTime& stamp)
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

int orvoquery::FloatChars(double x, char* buffer)
{
    const auto word = [buffer](const char* text) {
        const int length = int(qstrlen(text));
        memcpy(buffer, text, size_t(length));
        return length;
    };
    if (std::isnan(x))
        return word("NaN");
    if (std::isinf(x))
        return word(x < 0 ? "-Infinity" : "Infinity");
    // The shortest digits that read back as X, placed as PostgreSQL
    // places them, so that psql and the builder print a double alike.
    char* end = buffer + kFloatChars;
    const auto scientific = std::to_chars(buffer, end, x, std::chars_format::scientific);
    const char* e = std::find(buffer, scientific.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), scientific.ptr, exponent);
    if (exponent < -4 || exponent >= 15)
        return int(scientific.ptr - buffer);
    return int(std::to_chars(buffer, end, x, std::chars_format::fixed).ptr - buffer);
}

QString orvoquery::FloatText(double x)
{
    char buffer[kFloatChars];
    return QString::fromLatin1(buffer, FloatChars(x, buffer));
}

QString TField::AsString() const
{
    const QVariant value = Value();
    if (value.isNull())
        return QString();
    switch (FDef.DataType) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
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
    case TFieldType::ftCurrency: return FloatText(value.toDouble());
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
    if (IsKeptText(value)) {
        switch (FDef.DataType) {
        case TFieldType::ftDateTime: {
            // A moment kept as text for its fraction of a second (finer
            // than a millisecond) shows its date as the column's other
            // moments do, and its time whole; any other kept text (a date
            // before Christ, infinity) is shown as it is.
            static const QRegularExpression precise(
                QStringLiteral("^\\d{4}-\\d\\d-\\d\\d( \\d\\d:\\d\\d:\\d\\d\\.\\d+( [+-]\\d\\d:\\d\\d)?)$"));
            const QString text = value.toString();
            const QRegularExpressionMatch match = precise.match(text);
            const QDate date = match.hasMatch() ? QDate::fromString(text.left(10), Qt::ISODate) : QDate();
            if (date.isValid() && DisplayFormat.isEmpty())
                return locale.toString(date, QLocale::ShortFormat) + match.captured(1);
            return text;
        }
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency: return value.toString();
        default: break;
        }
    }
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
