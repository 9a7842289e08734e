#pragma once

#include "Cursor.h"
#include "SQLiteCursor.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

// One table file as the local engine reads it where it lies: the cursors
// over it, its field kinds, and the indexes built on it, each built the
// first time a statement looks rows up by that column and kept as long as
// the file is unchanged.
class TFileTableSource {
public:
    using TOpenProc = std::function<std::unique_ptr<TCursor>()>;
    // First: a cursor Open gave already, used before Open is called again.
    TFileTableSource(QString key, TOpenProc open, std::unique_ptr<TCursor> first);

    const QString& Key() const { return FKey; }
    const QList<TFieldDef>& FieldDefs() const { return FDefs; }
    qint64 RowCountEstimate() const { return FRowCount; }

    // A cursor for one reader; given back when it is done.
    std::unique_ptr<TCursor> TakeReader();
    void ReturnReader(std::unique_ptr<TCursor> reader);

    // The rows whose Column holds a value equal to Key as SQLite compares
    // it, or more (never fewer): SQLite checks each row again. False when
    // the index cannot tell, and every row must be read. Reader reads the
    // column once when there is no index on it yet.
    bool Lookup(int column, const TStoredValue& key, TCursor& reader, std::vector<qint64>& positions);
    // The columns that have an index.
    QList<int> IndexedColumns() const { return FIndexes.keys(); }
    // How many rows a lookup on Column is expected to give.
    double ExpectedMatches(int column) const;

private:
    struct TIndex {
        std::vector<std::pair<qint64, qint64>> Integers; // value, position
        std::vector<std::pair<double, qint64>> Reals;
        std::vector<std::pair<QByteArray, qint64>> Texts;
        std::vector<qint64> Others; // values no lookup can rule out (blobs)
        qint64 Distinct = 0;
    };
    const TIndex& IndexOf(int column, TCursor& reader);

    QString FKey;
    TOpenProc FOpen;
    QList<TFieldDef> FDefs;
    qint64 FRowCount = 0;
    std::vector<std::unique_ptr<TCursor>> FSpare;
    QHash<int, std::shared_ptr<TIndex>> FIndexes;
};

// The SQLite module "oqfile" on one connection: a virtual table created
// over a source reads the file through it, with no copy of its rows.
class TFileTables {
public:
    explicit TFileTables(sqlite3* db);
    TFileTables(const TFileTables&) = delete;
    TFileTables& operator=(const TFileTables&) = delete;

    // Creates virtual table Name (main."t1:orders.dbf") over Source;
    // returns the id that Forget takes once the table is dropped.
    int Create(const QString& name, std::shared_ptr<TFileTableSource> source);
    void Forget(int id) { FSources.remove(id); }
    // The source of table Id, for the module's callbacks.
    std::shared_ptr<TFileTableSource> Source(int id) const { return FSources.value(id); }

private:
    sqlite3* FDb;
    QHash<int, std::shared_ptr<TFileTableSource>> FSources;
    int FNextId = 0;
};
