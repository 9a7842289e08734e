#pragma once

#include "Cursor.h"
#include "GuardedMapping.h"

#include <QFile>
#include <QStringDecoder>

#include <atomic>

// A CSV table (".csv"): a header row of field names, then one record per
// row, comma separated, quoted as RFC 4180 describes. The text is UTF-8, or
// Windows-1252 when the file is not valid UTF-8. The kind of each column is
// inferred from all of its cells when the file is opened: whole numbers
// (32 or 64 bit), numbers, ISO dates, ISO date-times, true/false, text.
// Empty cells are NULL. Raises EDatabaseError naming the file when it
// cannot be read or is malformed.
//
// Asked to (TKindSource::FirstRows), a reader of a large file takes the
// kinds from its first records only and leaves the rest to KindsCheck; or,
// when all cells of the file as it is now were scanned before, what that
// scan found, so that readers the engine opens later (a second reader of a
// join, a copy) do not scan it again.
class TCsvReader : public TCursor {
public:
    explicit TCsvReader(const QString& path, TKindSource kinds = TKindSource::AllRows);

    // Files of at least this many bytes are scanned for their kinds in two
    // halves at once, on two threads.
    static inline qint64 ParallelScanBytes = 8 * 1024 * 1024;
    // How much of a file its first records fill when they give the kinds;
    // only files of at least four times this much are read that way.
    static inline qint64 SampleBytes = 256 * 1024;
    // Forgets the kinds found for every file.
    static void ForgetKnownKinds();

    QList<TFieldDef> FieldDefs() const override;
    bool Next(QVariantList& row) override;
    bool Step() override;
    QVariant Value(int column) override;
    bool StoredColumn(int column, TRawValue& raw) override;
    bool CanSeek() const override { return true; }
    qint64 RowCountEstimate() const override { return FRecordCount; }
    void Rewind() override;
    // The offset in the file where the record starts.
    qint64 RowPosition() const override { return FRecordStart; }
    void SeekRow(qint64 position) override;
    void PrefetchRow(qint64 position) const override;
    TKindsCheck KindsCheck() const override;

private:
    struct TScan;
    // A reader with the kinds of all cells, whose scan ends (raising) once
    // Stop is set.
    TCsvReader(const QString& path, TKindSource kinds, const std::atomic<bool>* stop);
    // A reader of the records from Offset on, for the second half's scan.
    TCsvReader(const QString& path, qint64 offset);
    // Scans all records for their kinds, both halves of a large file at once.
    void ScanAll(qint64 dataStart, TScan& scan, const std::atomic<bool>* stop);
    // Classifies the cells of the records that start before Limit.
    void Scan(qint64 limit, TScan& scan, const std::atomic<bool>* stop);
    bool ReadRecord(QList<QByteArray>& cells);
    bool Fill();
    int Peek();
    void SeekTo(qint64 offset);
    QVariant Value(TFieldType type, const QByteArray& cell);
    [[noreturn]] void Corrupt(const QString& reason) const;
    // Raises when the file shrank under its mapping.
    void CheckUnchanged() const;

    QString FPath;
    QFile FFile;
    QByteArray FBuffer;
    qsizetype FPos = 0;
    qint64 FBufferStart = 0;  // the file offset of FBuffer's first byte
    qint64 FRecordStart = -1; // of the current record
    qint64 FRecordCount = 0;
    qsizetype FChunkSize = 64 * 1024; // read at a time
    qint64 FFileSize = 0;
    TGuardedMapping FMapping;
    const uchar* FMap = nullptr;       // the file, when it could be mapped
    bool FSeeking = false;             // reading a row looked up, not scanning
    qint64 FReleased = 0;              // the scan's pages before this are released
    bool FUtf8 = false;                // every cell is valid UTF-8
    bool FFirstRowsKinds = false;      // the kinds come from the first records only
    qint64 FDataStart = 0;
    QStringDecoder FDecoder;
    QList<TFieldDef> FFields;
    QList<QByteArray> FCells;
};
