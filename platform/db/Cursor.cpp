#include "Cursor.h"

bool TCursor::Step()
{
    return Next(FRow);
}

QVariant TCursor::Value(int column) const
{
    return FRow.value(column);
}

TRawValue TCursor::RawValue(int) const
{
    return {};
}

QVariant TCursor::ValueOf(const TRawValue&, int) const
{
    return {};
}
