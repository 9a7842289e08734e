#pragma once

#include "Cursor.h"
#include "GuardedMapping.h"

#include <QBitArray>
#include <QFile>
#include <QStringDecoder>

// A Paradox table (".db", file versions 3 to 7), read one record at a time
// along the chain of data blocks. Memo and binary fields come from the ".mb"
// file beside the table when there is one. Raises EDatabaseError naming the
// file when it cannot be opened or is not a sound Paradox table.
class TParadoxReader : public TCursor {
public:
    explicit TParadoxReader(const QString& path);

    QList<TFieldDef> FieldDefs() const override;
    bool Next(QVariantList& row) override;
    bool Step() override;
    QVariant Value(int column) override;
    bool CanSeek() const override { return true; }
    qint64 RowCountEstimate() const override { return FRecordCount; }
    void Rewind() override;
    // The block's number above, the record's index in it below.
    qint64 RowPosition() const override { return FRecord ? (qint64(FBlockNumber) << 16) | (FBlockIndex - 1) : -1; }
    void SeekRow(qint64 position) override;
    void PrefetchRow(qint64 position) const override;

    // The number of records the header announces.
    qint64 RecordCount() const { return FRecordCount; }
    // The table's primary key: its first KeyFieldCount fields, as a keyed
    // table's header counts them; 0 for a table without a key.
    int KeyFieldCount() const { return FKeyFieldCount; }

private:
    struct TColumn {
        TFieldDef Def;
        int Type = 0;
        int Offset = 0;
        int Size = 0;
        int Decimals = 0;
    };

    void ReadHeader();
    void LoadBlock(int number);
    void ReadBlock(int number, bool lookup);
    // Where block Number (from 1) starts in the file.
    qint64 BlockOffset(int number) const { return FHeaderSize + qint64(number - 1) * FBlockSize; }
    QVariant Value(const TColumn& column, const char* data);
    QVariant BlobValue(const TColumn& column, const char* data);
    QByteArray ReadBlob(quint32 pointer, quint32 length);
    [[noreturn]] void Corrupt(const QString& reason) const;
    // Raises when the file shrank under its mapping.
    void CheckUnchanged() const;

    QString FPath;
    QFile FFile;
    QFile FBlobFile;
    QStringDecoder FDecoder;
    QList<TColumn> FColumns;
    int FRecordSize = 0;
    int FHeaderSize = 0;
    int FBlockSize = 0;
    int FBlocksInFile = 0;
    qint64 FRecordCount = 0;
    int FKeyFieldCount = 0;
    qint64 FDelivered = 0;
    int FFirstBlock = 0;
    int FNextBlock = 0;
    int FBlockNumber = 0;           // of the block in FBlock
    const char* FRecord = nullptr;  // the current record, in FBlock
    TGuardedMapping FMapping;
    const uchar* FMap = nullptr;    // the file mapped, once a row is looked up
    bool FMapTried = false;
    QByteArray FBlock;
    int FBlockRecords = 0;
    int FBlockIndex = 0;
    QBitArray FVisited;
};
