#include "RowStore.h"

void TRowStore::Clear()
{
    FColumns = 0;
    FCount = 0;
    FCells = {};
    FBytes = {};
    FValues = {};
}

void TRowStore::Append(TCursor& cursor, int columns)
{
    FColumns = columns;
    ++FCount;
    if (!cursor.HasRawValues()) {
        for (int i = 0; i < columns; ++i)
            FValues.push_back(cursor.Value(i));
        return;
    }
    for (int i = 0; i < columns; ++i) {
        const TRawValue raw = cursor.RawValue(i);
        TCell cell;
        cell.Kind = raw.Kind;
        cell.Size = 0;
        switch (raw.Kind) {
        case TRawValue::rvInteger: cell.Integer = raw.Integer; break;
        case TRawValue::rvReal: cell.Real = raw.Real; break;
        case TRawValue::rvText:
        case TRawValue::rvBlob:
            cell.Offset = qint64(FBytes.size());
            cell.Size = qint32(raw.Bytes.size());
            FBytes.insert(FBytes.end(), raw.Bytes.begin(), raw.Bytes.end());
            break;
        case TRawValue::rvNull: cell.Integer = 0; break;
        }
        FCells.push_back(cell);
    }
}

QVariant TRowStore::Value(const TCursor& cursor, qsizetype row, int column) const
{
    if (row < 0 || row >= FCount || column < 0 || column >= FColumns)
        return QVariant();
    const size_t at = size_t(row) * size_t(FColumns) + size_t(column);
    if (!FValues.empty() || FCells.empty())
        return at < FValues.size() ? FValues[at] : QVariant();
    const TCell& cell = FCells[at];
    TRawValue raw;
    raw.Kind = cell.Kind;
    switch (cell.Kind) {
    case TRawValue::rvInteger: raw.Integer = cell.Integer; break;
    case TRawValue::rvReal: raw.Real = cell.Real; break;
    case TRawValue::rvText:
    case TRawValue::rvBlob: raw.Bytes = QByteArrayView(FBytes.data() + cell.Offset, cell.Size); break;
    case TRawValue::rvNull: break;
    }
    return cursor.ValueOf(raw, column);
}
