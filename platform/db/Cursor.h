#pragma once

#include "FieldType.h"

#include <QList>
#include <QVariant>

// A forward-only source of rows: an open table of a driver, or a running
// statement of the local SQL engine. Values are null QVariants for NULL,
// otherwise of the type the field's kind names (QDate for ftDate, ...).
class TCursor {
public:
    virtual ~TCursor() = default;
    virtual QList<TFieldDef> FieldDefs() const = 0;
    // Fills Row with the next row's values; false at the end of the data.
    virtual bool Next(QVariantList& row) = 0;
};
