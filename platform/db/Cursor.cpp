/*
 * Default step-at-a-time reading for TCursor: Step reads a whole row through Next into FRow and
 * Value picks its column, so a cursor with only Next supports both ways; raw access reports none
 * and going back raises.
 */
#include "Cursor.h"

#include "Exception.h"

using namespace orvoquery;

bool TCursor::Step()
{
    return Next(FRow);
}

bool TCursor::NextByStep(QVariantList& row, int columns)
{
    if (!Step())
        return false;
    row.resize(columns);
    for (int i = 0; i < columns; ++i)
        row[i] = Value(i);
    return true;
}

QVariant TCursor::Value(int column)
{
    return FRow.value(column);
}

TRawValue TCursor::RawValue(int)
{
    return {};
}

QVariant TCursor::ValueOf(const TRawValue&, int) const
{
    return {};
}

bool TCursor::StoredColumn(int, TRawValue&)
{
    return false;
}

void TCursor::Rewind()
{
    throw EDatabaseError(QStringLiteral("This cursor cannot go back"));
}

void TCursor::SeekRow(qint64)
{
    // SeekRow is a way back, so a cursor without Rewind raises here too.
    Rewind();
}

void orvoquery::RaiseTableChanged(const QString& path)
{
    throw EDatabaseError(QStringLiteral("Table file %1 changed while it was being read").arg(path));
}
