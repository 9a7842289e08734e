#pragma once

#include "Cursor.h"
#include "GuardedMapping.h"

#include <QFile>
#include <QStringDecoder>

// An xBase table (".dbf": dBase III to 7, FoxPro, Visual FoxPro), read one
// record at a time; records marked deleted are skipped. The records are
// read from the file mapped into memory, so that going back to one costs
// no read; shapelib reads them where the file cannot be mapped.
// Memo fields come from the ".dbt" or ".fpt" file beside the table when
// there is one. Raises EDatabaseError naming the file when it cannot be
// opened or its header does not describe the file.
class TXBaseReader : public TCursor {
public:
    explicit TXBaseReader(const QString& path);
    ~TXBaseReader() override;

    QList<TFieldDef> FieldDefs() const override;
    bool Next(QVariantList& row) override;
    bool Step() override;
    QVariant Value(int column) override;
    bool StoredColumn(int column, TRawValue& raw) override;
    bool CanSeek() const override { return true; }
    qint64 RowCountEstimate() const override { return FRecordCount; }
    void Rewind() override
    {
        FCurrent = 0;
        FRecord = nullptr;
        FReleased = 0;
    }
    qint64 RowPosition() const override { return FCurrent - 1; }
    void SeekRow(qint64 position) override;
    void PrefetchRow(qint64 position) const override;

    // The number of records the header announces, deleted ones included.
    qint64 RecordCount() const { return FRecordCount; }

private:
    struct TColumn {
        TFieldDef Def;
        char Type = 'C';
        int Offset = 0;
        int Width = 0;
        int Decimals = 0;
        // Visual FoxPro: the bits of the _NullFlags field that say the
        // value is NULL, and that a V or Q value is shorter than the field
        // and keeps its length in the field's last byte; -1 for none.
        int NullBit = -1;
        int LengthBit = -1;
    };
    enum class TMemoKind { None, DBaseIII, DBaseIV, FoxPro };

    void ReadHeader();
    void OpenMemoFile();
    bool FlagSet(const char* record, int bit) const;
    // Where record Index (from 0) starts in the file.
    qint64 RecordOffset(qint64 index) const { return FHeaderLength + index * FRecordLength; }
    QVariant Value(const TColumn& column, const char* record);
    QVariant MemoValue(const TColumn& column, const char* data);
    QByteArray ReadMemo(qint64 block);
    [[noreturn]] void Corrupt(const QString& reason) const;
    // Raises when the file shrank under its mapping.
    void CheckUnchanged() const;
    bool ReadStoredColumn(int column, TRawValue& raw);

    QString FPath;
    void* FHandle = nullptr;
    QStringDecoder FDecoder;
    QList<TColumn> FColumns;
    int FVersion = 0;
    int FRecordLength = 0;
    int FNullFlagsOffset = 0;
    int FNullFlagsWidth = 0;
    qint64 FRecordCount = 0;
    int FHeaderLength = 0;
    QFile FMapped;                  // the table, mapped for reading
    TGuardedMapping FMapping;
    const uchar* FMap = nullptr;    // its records, when the mapping worked
    bool FSeeking = false;          // reading a record looked up, not scanning
    qint64 FReleased = 0;           // the scan's pages before this are released
    char FDate[10] = {};            // the last date StoredColumn wrote
    qint64 FCurrent = 0;            // the record after the current one
    const char* FRecord = nullptr;  // the current record, shapelib's buffer
    QFile FMemoFile;
    TMemoKind FMemoKind = TMemoKind::None;
    qint64 FMemoBlockSize = 512;
};
