#pragma once

#include "Cursor.h"

#include <vector>

// The rows a data set has read, kept so that it and a grid can go back to
// them. A cursor with raw values has them kept as they came, a few bytes
// per value, and converted each time one is read: a grid converts only what
// it shows and a million kept rows cost no million QStrings. Other cursors'
// rows are kept as their Qt values.
class TRowStore {
public:
    void Clear();
    qsizetype Count() const { return FCount; }

    // Appends the row Cursor stands on, Columns values.
    void Append(TCursor& cursor, int columns);
    // Column of kept row Row, as Cursor converts it.
    QVariant Value(const TCursor& cursor, qsizetype row, int column) const;

private:
    struct TCell {
        union {
            qint64 Integer;
            double Real;
            qint64 Offset; // of a text or blob in FBytes
        };
        qint32 Size;
        TRawValue::TKind Kind;
    };

    int FColumns = 0;
    qsizetype FCount = 0;
    std::vector<TCell> FCells;
    std::vector<char> FBytes;
    std::vector<QVariant> FValues;
};
