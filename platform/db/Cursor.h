#pragma once

#include "FieldType.h"

#include <QByteArrayView>
#include <QList>
#include <QVariant>

#include <atomic>
#include <functional>

// One value as a cursor holds it before it is made a Qt value: the storage
// kinds of SQLite. Bytes (text in UTF-8, or a blob) belong to whoever gave
// the value and are valid until that one moves on.
struct TRawValue {
    enum TKind : quint8 { rvNull, rvInteger, rvReal, rvText, rvBlob };
    TKind Kind = rvNull;
    qint64 Integer = 0;
    double Real = 0;
    QByteArrayView Bytes;
};

// How the rows of a statement are to be read: a grid wants the first rows
// as soon as the engine has them; an export or a report reads them all,
// front to back, and wants the last one soon. A grid that reads its rows
// again when told (TCursor::KindsState) takes them at once, before the
// kinds of a large CSV file's fields are known from all its cells.
enum class TRowReading { FirstRowsSoon, FrontToBack, FirstRowsAtOnce };

// Whether the field kinds of rows read FirstRowsAtOnce hold: known, still
// being checked against the rest of a table, or found not to hold for all
// its rows (the rows are to be read again).
enum class TKindsState { Known, Checking, Wrong };

// Where a reader of a table file whose format declares no field kinds
// (CSV) takes them from: every cell, or the first rows only, for a caller
// that runs the reader's KindsCheck before it trusts the values.
enum class TKindSource { AllRows, FirstRows };

// A forward-only source of rows: an open table of a driver, or a running
// statement of the local SQL engine. Values are null QVariants for NULL,
// otherwise of the type the field's kind names (QDate for ftDate, ...).
//
// A cursor is read either a whole row at a time (Next) or a step at a time
// (Step, then Value or RawValue of the columns wanted): the second way
// converts only the values that are read, which matters for large results.
// The two ways are not mixed on one cursor.
class TCursor {
public:
    virtual ~TCursor() = default;
    virtual QList<TFieldDef> FieldDefs() const = 0;
    // Fills Row with the next row's values; false at the end of the data.
    virtual bool Next(QVariantList& row) = 0;

    // Moves to the next row; false at the end of the data.
    virtual bool Step();
    // Column of the row Step (or SeekRow) moved to, converted.
    virtual QVariant Value(int column);
    // Whether RawValue and ValueOf are supported; when not, a row is kept
    // as the values Value gives.
    virtual bool HasRawValues() const { return false; }
    // Column of the row Step moved to, unconverted.
    virtual TRawValue RawValue(int column);
    // What Value gives for Raw, a value of Column read earlier.
    virtual QVariant ValueOf(const TRawValue& raw, int column) const;
    // Column of the row Step moved to as the engine's tables hold it (a
    // date as ISO text, a flag as 0 or 1), when the cursor can give it
    // without making a Qt value of it first: the fast way for the engine to
    // read a file where it lies. False when the caller must use Value.
    // Bytes stay valid until the cursor moves or is asked again.
    virtual bool StoredColumn(int column, TRawValue& raw);

    // Going back: a cursor over a table file can start again and return to
    // a row it passed, which lets the engine read a large file where it
    // lies instead of copying it. The others say no.
    virtual bool CanSeek() const { return false; }
    // How many rows there are, as far as known before reading them; -1 when
    // unknown.
    virtual qint64 RowCountEstimate() const { return -1; }
    // Back to before the first row.
    virtual void Rewind();
    // Where the row Step moved to lies, for SeekRow.
    virtual qint64 RowPosition() const { return -1; }
    // Makes the row at Position (from RowPosition) the current one.
    virtual void SeekRow(qint64 position);
    // A hint that SeekRow(Position) follows soon: a reader over a mapped
    // file starts bringing the row into the processor's cache, so that a
    // lookup that jumps about the file does not wait for each row in turn.
    virtual void PrefetchRow(qint64 position) const { Q_UNUSED(position); }
    // For a reader whose field kinds came from its first rows: a check that
    // reads all the rest (on any thread, ending early once Stop is set) and
    // tells whether every row gives the fields and values those kinds gave
    // (readers opened later get the kinds it found). Empty for the others.
    using TKindsCheck = std::function<bool(const std::atomic<bool>& stop)>;
    virtual TKindsCheck KindsCheck() const { return {}; }
    // For a statement's rows read FirstRowsAtOnce: whether their kinds hold.
    virtual TKindsState KindsState() const { return TKindsState::Known; }

protected:
    // Next of a cursor that is read a step at a time: Step, then Value of
    // each of its Columns.
    bool NextByStep(QVariantList& row, int columns);

private:
    QVariantList FRow; // the current row of a cursor read through Next
};

namespace orvoquery {

// Raises EDatabaseError "Table file PATH changed while it was being read":
// a reader that found its file changed under it, or a statement whose
// tables' kinds still did not hold when it ran again.
[[noreturn]] void RaiseTableChanged(const QString& path);

} // namespace orvoquery
