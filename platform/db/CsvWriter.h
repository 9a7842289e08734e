#pragma once

#include "Cursor.h"

#include <QByteArray>
#include <QStringEncoder>
#include <QStringView>

class QIODevice;
class TDataSet;
class TField;

// A data set's rows as CSV (RFC 4180): a header of field names, then a
// line per row, each value as the field gives it as text (TField::AsString),
// in double quotes where it holds a comma, a quote or a line break, in
// UTF-8. NULL is an empty field and an empty text "" (as COPY ... CSV and
// sqlite3 -csv write them); in a result of one column, where an empty
// field would be an empty line, NULL is written NULL and a text NULL
// "NULL". Numbers are written straight from their values, everything else
// through AsString, into a buffer that goes out in large writes: an export
// of millions of rows spends its time reading them, not formatting.
class TCsvWriter {
public:
    explicit TCsvWriter(QIODevice& device);
    ~TCsvWriter();
    TCsvWriter(const TCsvWriter&) = delete;
    TCsvWriter& operator=(const TCsvWriter&) = delete;

    // The header and every row from the data set's current one to its end;
    // Poll is called every 256 rows (a stop may raise there). Raises
    // EWriteError when the device refuses the bytes (a full disk).
    void WriteRows(TDataSet& data, void (*poll)() = nullptr);

    // One value of a line (a comma goes before all but the first).
    void Field(const TField& field);
    void Text(QStringView text);
    void EndLine();
    // Hands the buffer to the device; raises EWriteError when it refuses.
    void Flush();

private:
    void Separate();
    void Null();
    bool QuotedAlways(QStringView text) const;
    // The value as the cursor holds it, when it is written as AsString
    // would write it without making a Qt value of it; false otherwise.
    bool Raw(const TRawValue& raw, TFieldType kind);
    void Bytes(QByteArrayView bytes);

    QIODevice& FDevice;
    QByteArray FBuffer;
    QStringEncoder FEncoder;
    bool FLineStarted = false;
    bool FOneColumn = false;
};
