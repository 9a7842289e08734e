#pragma once

#include "FieldType.h"

#include <QVariant>

class TDataSet;

// One field of an open data set: its description and the value it holds in
// the data set's current row.
class TField {
public:
    TField(TDataSet& dataSet, int index, const TFieldDef& def);

    const QString& FieldName() const { return FDef.Name; }
    TFieldType DataType() const { return FDef.DataType; }
    int Size() const { return FDef.Size; }
    int Index() const { return FIndex; }

    // A format for dates and times in Qt's notation ("dd.MM.yyyy"); empty
    // for the locale's short form.
    QString DisplayFormat;
    bool Visible = true;

    QVariant Value() const;
    bool IsNull() const;
    // The value as text: dates in ISO form, numbers without grouping, NULL
    // as empty.
    QString AsString() const;
    // The value as a grid shows it, DisplayFormat applied.
    QString DisplayText() const;

    // Formats Value as this field shows values (for the grid's other rows).
    QString DisplayTextOf(const QVariant& value) const;

private:
    TDataSet& FDataSet;
    int FIndex;
    TFieldDef FDef;
};
