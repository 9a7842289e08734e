#pragma once

#include "FieldType.h"

#include <QVariant>

class QDateTime;

// Where a field finds its value: the current row of the data set that owns
// it. A field needs nothing else of its data set, so it sees only this.
class TFieldValues {
public:
    virtual QVariant CurrentValue(int index) const = 0;

protected:
    ~TFieldValues() = default;
};

// One field of an open data set: its description and the value it holds in
// the data set's current row.
class TField {
public:
    TField(const TFieldValues& values, int index, const TFieldDef& def);

    const QString& FieldName() const { return FDef.Name; }
    TFieldType DataType() const { return FDef.DataType; }
    int Size() const { return FDef.Size; }
    int Index() const { return FIndex; }
    const TFieldDef& Def() const { return FDef; }
    // For a data set that read its rows again with other kinds: the field
    // (and whatever holds it) stays, with the new description.
    void SetDef(const TFieldDef& def) { FDef = def; }

    // A format for dates and times in Qt's notation ("dd.MM.yyyy"); empty
    // for the locale's short form.
    QString DisplayFormat;
    bool Visible = true;

    QVariant Value() const;
    bool IsNull() const;
    // The value as text: dates in ISO form, numbers without grouping (a
    // double in its shortest exact form, FloatText), NULL as empty.
    QString AsString() const;
    // The value as a grid shows it, DisplayFormat applied.
    QString DisplayText() const;

    // Formats Value as this field shows values (for the grid's other rows).
    QString DisplayTextOf(const QVariant& value) const;

private:
    const TFieldValues& FValues;
    int FIndex;
    TFieldDef FDef;
};

namespace orvoquery {

// A double as the shortest text that reads back as the same double, in
// the form PostgreSQL writes one: positional from 1e-4 to below 1e15, with
// an exponent otherwise; NaN, Infinity and -Infinity. FloatChars writes
// it into Buffer (at least kFloatChars bytes) and gives its length.
constexpr int kFloatChars = 32;
int FloatChars(double x, char* buffer);
QString FloatText(double x);

// " +01:00" for a moment with a known offset (a timestamp with time zone)
// whose wall-clock time does not tell it apart (AsString writes it after
// the time); empty for every other value.
QString OffsetWhereAmbiguous(const QDateTime& stamp);

} // namespace orvoquery
