#include "FileTable.h"

#include "Exception.h"
#include "LongWork.h"
#include "LocalSQL.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include <sqlite3.h>

using namespace orvoquery;

namespace {

// Sorts (value, position) pairs of a scan by value; positions come in
// ascending order and stay so within a value. A radix sort, a byte at a
// time from the lowest, passing over the bytes all values share: a column
// of customer numbers differs in two of eight, and is sorted in two
// passes, several times faster than comparing pairs.
void SortByValue(std::vector<std::pair<qint64, qint64>>& entries)
{
    if (entries.size() < 4096) {
        std::sort(entries.begin(), entries.end());
        return;
    }
    // The sign bit flipped, so that negative values come first.
    const auto key = [](qint64 value) { return quint64(value) ^ (quint64(1) << 63); };
    std::vector<std::array<size_t, 256>> counts(8);
    for (auto& byteCounts : counts)
        byteCounts.fill(0);
    for (const auto& entry : entries) {
        const quint64 k = key(entry.first);
        for (int b = 0; b < 8; ++b)
            ++counts[b][(k >> (8 * b)) & 0xFF];
    }
    std::vector<std::pair<qint64, qint64>> buffer;
    for (int b = 0; b < 8; ++b) {
        std::array<size_t, 256>& byteCounts = counts[b];
        if (std::find(byteCounts.begin(), byteCounts.end(), entries.size()) != byteCounts.end())
            continue;
        if (buffer.empty())
            buffer.resize(entries.size());
        size_t offset = 0;
        for (size_t& count : byteCounts)
            offset += std::exchange(count, offset);
        for (const auto& entry : entries)
            buffer[byteCounts[(key(entry.first) >> (8 * b)) & 0xFF]++] = entry;
        entries.swap(buffer);
    }
}

// Column of Reader's current row as the engine's tables hold it: straight
// from the file's bytes where the reader can, else through its Qt value,
// kept in Holder for as long as the result is used.
TRawValue StoredColumnValue(TCursor& reader, int column, TFieldType type, TStoredValue& holder)
{
    TRawValue value;
    if (reader.StoredColumn(column, value))
        return value;
    holder = StoredValue(type, reader.Value(column));
    return holder.View();
}

} // namespace

TFileTableSource::TFileTableSource(QString key, TOpenProc open, std::unique_ptr<TCursor> first)
    : FKey(std::move(key)), FOpen(std::move(open))
{
    FDefs = first->FieldDefs();
    FRowCount = first->RowCountEstimate();
    FSpare.push_back(std::move(first));
}

std::unique_ptr<TCursor> TFileTableSource::TakeReader()
{
    if (FSpare.empty())
        return FOpen();
    std::unique_ptr<TCursor> reader = std::move(FSpare.back());
    FSpare.pop_back();
    return reader;
}

void TFileTableSource::ReturnReader(std::unique_ptr<TCursor> reader)
{
    // Two are enough for a statement that reads the table twice (a join
    // of the table with itself); more would only hold file handles.
    if (FSpare.size() < 2)
        FSpare.push_back(std::move(reader));
}

const TFileTableSource::TIndex& TFileTableSource::IndexOf(int column, TCursor& reader)
{
    if (const auto it = FIndexes.constFind(column); it != FIndexes.cend())
        return **it;
    auto index = std::make_shared<TIndex>();
    const TFieldType type = FDefs.at(column).DataType;
    reader.Rewind();
    if (FRowCount > 0 && IsIntegerKind(type))
        index->Integers.reserve(size_t(FRowCount));
    TStoredValue converted;
    qint64 rows = 0;
    while (reader.Step()) {
        // Called by SQLite, which asks for no stop while an index is built.
        if ((++rows & 0x3fff) == 0)
            TLongWork::Poll();
        const qint64 position = reader.RowPosition();
        // The value Column hands to SQLite.
        const TRawValue value = StoredColumnValue(reader, column, type, converted);
        switch (value.Kind) {
        case TRawValue::rvNull: break; // equal to nothing
        case TRawValue::rvInteger: index->Integers.emplace_back(value.Integer, position); break;
        case TRawValue::rvReal: index->Reals.emplace_back(value.Real, position); break;
        case TRawValue::rvText: index->Texts.emplace_back(value.Bytes.toByteArray(), position); break;
        case TRawValue::rvBlob: index->Others.push_back(position); break;
        }
    }
    // Sorted by value, then by position, so that the rows of one value are
    // read in file order.
    SortByValue(index->Integers);
    std::sort(index->Reals.begin(), index->Reals.end());
    std::sort(index->Texts.begin(), index->Texts.end());
    const auto distinct = [](const auto& entries) {
        qint64 count = 0;
        for (size_t i = 0; i < entries.size(); ++i)
            count += i == 0 || entries[i].first != entries[i - 1].first;
        return count;
    };
    index->Distinct = distinct(index->Integers) + distinct(index->Reals) + distinct(index->Texts) +
                      qint64(index->Others.size());
    FIndexes.insert(column, index);
    return *index;
}

double TFileTableSource::ExpectedMatches(int column) const
{
    if (const auto it = FIndexes.constFind(column); it != FIndexes.cend() && (*it)->Distinct > 0)
        return qMax(1.0, double(FRowCount) / double((*it)->Distinct));
    // Before the index is built: a table's first column is usually its key;
    // for others SQLite's own guess for a column with an index.
    return column == 0 ? 1.0 : 10.0;
}

bool TFileTableSource::Lookup(int column, const TStoredValue& key, TCursor& reader, std::vector<qint64>& positions)
{
    positions.clear();
    const TFieldType type = FDefs.at(column).DataType;
    const bool textColumn = type == TFieldType::ftString || type == TFieldType::ftFixedChar ||
                            type == TFieldType::ftMemo;
    // SQLite compares a number with a text column as text, in its own
    // writing of the number; and a blob with anything as bytes. Rather
    // than copy those rules, such a lookup reads every row.
    if (key.Kind == TRawValue::rvBlob || (textColumn && key.Kind != TRawValue::rvText))
        return false;
    if (key.Kind == TRawValue::rvNull)
        return true;
    const TIndex& index = IndexOf(column, reader);
    const auto collect = [&positions](const auto& entries, const auto& value) {
        using TEntry = typename std::decay_t<decltype(entries)>::value_type;
        const auto range = std::equal_range(entries.begin(), entries.end(), TEntry{value, 0},
                                            [](const TEntry& a, const TEntry& b) { return a.first < b.first; });
        for (auto it = range.first; it != range.second; ++it)
            positions.push_back(it->second);
    };
    // A numeric column holds a text that does not read as a number as
    // text; a text that does read as one is compared as that number.
    TStoredValue number = key;
    if (key.Kind == TRawValue::rvText) {
        collect(index.Texts, key.Bytes);
        number = {};
        if (!textColumn)
            ParseSQLiteNumber(key.Bytes, number);
    }
    if (number.Kind == TRawValue::rvInteger) {
        collect(index.Integers, number.Integer);
        collect(index.Reals, double(number.Integer));
    } else if (number.Kind == TRawValue::rvReal) {
        collect(index.Reals, number.Real);
        if (number.Real == std::floor(number.Real) && std::abs(number.Real) < 9.2e18)
            collect(index.Integers, qint64(number.Real));
    }
    positions.insert(positions.end(), index.Others.begin(), index.Others.end());
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return true;
}

namespace {

struct TFileVTab {
    sqlite3_vtab Base{};
    std::shared_ptr<TFileTableSource> Source;
};

struct TFileVCursor {
    sqlite3_vtab_cursor Base{};
    std::unique_ptr<TCursor> Reader;
    std::vector<qint64> Positions; // of a lookup; empty for a scan
    size_t Next = 0;
    bool Lookup = false;
    bool Eof = true;
};

TFileVTab* VTab(sqlite3_vtab* table) { return reinterpret_cast<TFileVTab*>(table); }
TFileVCursor* VCursor(sqlite3_vtab_cursor* cursor) { return reinterpret_cast<TFileVCursor*>(cursor); }

// An error of the engine, reported as the statement's error.
int Fail(sqlite3_vtab* table, const char* message)
{
    sqlite3_free(table->zErrMsg);
    table->zErrMsg = sqlite3_mprintf("%s", message);
    return SQLITE_ERROR;
}

template <typename TAction>
int Guarded(sqlite3_vtab* table, TAction action)
{
    try {
        return action();
    } catch (const Exception& error) {
        return Fail(table, error.Message().toUtf8().constData());
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    } catch (const std::exception& error) {
        return Fail(table, error.what());
    }
}

int Connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** result, char** error)
{
    auto* tables = static_cast<TFileTables*>(aux);
    const std::shared_ptr<TFileTableSource> source = argc > 3 ? tables->Source(atoi(argv[3])) : nullptr;
    if (!source) {
        *error = sqlite3_mprintf("no table file for this table");
        return SQLITE_ERROR;
    }
    QStringList columns;
    for (const TFieldDef& def : source->FieldDefs())
        columns.append(QuoteSQLName(def.Name) + u' ' + DeclTypeOfFieldDef(def));
    const QByteArray schema = QStringLiteral("CREATE TABLE x(%1)").arg(columns.join(u',')).toUtf8();
    const int rc = sqlite3_declare_vtab(db, schema.constData());
    if (rc != SQLITE_OK)
        return rc;
    auto* table = new TFileVTab;
    table->Source = source;
    *result = &table->Base;
    return SQLITE_OK;
}

int BestIndex(sqlite3_vtab* table, sqlite3_index_info* info)
{
    const TFileTableSource& source = *VTab(table)->Source;
    const double rows = double(qMax<qint64>(source.RowCountEstimate(), 1));
    int chosen = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (!constraint.usable || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ || constraint.iColumn < 0)
            continue;
        // The index compares bytes; another collation would find fewer.
        const char* collation = sqlite3_vtab_collation(info, i);
        if (collation && sqlite3_stricmp(collation, "BINARY") != 0)
            continue;
        if (chosen < 0 || source.ExpectedMatches(constraint.iColumn) <
                              source.ExpectedMatches(info->aConstraint[chosen].iColumn))
            chosen = i;
    }
    if (chosen < 0) {
        info->idxNum = 0;
        info->estimatedRows = sqlite3_int64(rows);
        info->estimatedCost = rows;
        return SQLITE_OK;
    }
    const int column = info->aConstraint[chosen].iColumn;
    const double matches = source.ExpectedMatches(column);
    info->idxNum = column + 1;
    // SQLite still checks each row: the index may give more than it asks.
    info->aConstraintUsage[chosen].argvIndex = 1;
    info->aConstraintUsage[chosen].omit = 0;
    info->estimatedRows = sqlite3_int64(matches);
    info->estimatedCost = std::log2(rows + 1) + matches;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* table)
{
    delete VTab(table);
    return SQLITE_OK;
}

int Open(sqlite3_vtab* table, sqlite3_vtab_cursor** result)
{
    return Guarded(table, [&] {
        auto cursor = std::make_unique<TFileVCursor>();
        cursor->Reader = VTab(table)->Source->TakeReader();
        *result = &cursor.release()->Base;
        return SQLITE_OK;
    });
}

int Close(sqlite3_vtab_cursor* base)
{
    TFileVCursor* cursor = VCursor(base);
    if (cursor->Reader)
        VTab(base->pVtab)->Source->ReturnReader(std::move(cursor->Reader));
    delete cursor;
    return SQLITE_OK;
}

// Moves Cursor to its next row, of the lookup or of the file.
int Advance(TFileVCursor* cursor)
{
    if (!cursor->Lookup) {
        cursor->Eof = !cursor->Reader->Step();
        return SQLITE_OK;
    }
    if (cursor->Next >= cursor->Positions.size()) {
        cursor->Eof = true;
        return SQLITE_OK;
    }
    // A few rows ahead: enough to cover the time SQLite spends on a row.
    constexpr size_t kPrefetchAhead = 4;
    if (cursor->Next == 0) {
        for (size_t i = 1; i < kPrefetchAhead && i < cursor->Positions.size(); ++i)
            cursor->Reader->PrefetchRow(cursor->Positions[i]);
    }
    if (cursor->Next + kPrefetchAhead < cursor->Positions.size())
        cursor->Reader->PrefetchRow(cursor->Positions[cursor->Next + kPrefetchAhead]);
    cursor->Reader->SeekRow(cursor->Positions[cursor->Next++]);
    cursor->Eof = false;
    return SQLITE_OK;
}

// Hands Value to SQLite as the column's value of the current row.
void ResultValue(sqlite3_context* context, const TRawValue& value)
{
    switch (value.Kind) {
    case TRawValue::rvNull: sqlite3_result_null(context); break;
    case TRawValue::rvInteger: sqlite3_result_int64(context, value.Integer); break;
    case TRawValue::rvReal: sqlite3_result_double(context, value.Real); break;
    case TRawValue::rvText:
        sqlite3_result_text(context, value.Bytes.data(), int(value.Bytes.size()), SQLITE_TRANSIENT);
        break;
    case TRawValue::rvBlob:
        sqlite3_result_blob(context, value.Bytes.data(), int(value.Bytes.size()), SQLITE_TRANSIENT);
        break;
    }
}

int Filter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv)
{
    return Guarded(base->pVtab, [&] {
        TFileVCursor* cursor = VCursor(base);
        TFileTableSource& source = *VTab(base->pVtab)->Source;
        cursor->Lookup = false;
        cursor->Positions.clear();
        cursor->Next = 0;
        if (idxNum > 0 && argc > 0) {
            const TStoredValue key = TStoredValue::CopyOf(SQLiteValue(argv[0], TFieldType::ftUnknown));
            cursor->Lookup = source.Lookup(idxNum - 1, key, *cursor->Reader, cursor->Positions);
        }
        if (!cursor->Lookup)
            cursor->Reader->Rewind();
        return Advance(cursor);
    });
}

int NextRow(sqlite3_vtab_cursor* base)
{
    return Guarded(base->pVtab, [&] { return Advance(VCursor(base)); });
}

int Eof(sqlite3_vtab_cursor* base)
{
    return VCursor(base)->Eof;
}

int Column(sqlite3_vtab_cursor* base, sqlite3_context* context, int column)
{
    return Guarded(base->pVtab, [&] {
        TFileVCursor* cursor = VCursor(base);
        // SQLite asks only for the columns the table was declared with.
        const TFieldType type = VTab(base->pVtab)->Source->FieldDefs().at(column).DataType;
        TStoredValue converted;
        ResultValue(context, StoredColumnValue(*cursor->Reader, column, type, converted));
        return SQLITE_OK;
    });
}

int RowId(sqlite3_vtab_cursor* base, sqlite3_int64* rowid)
{
    *rowid = VCursor(base)->Reader->RowPosition();
    return SQLITE_OK;
}

sqlite3_module FileModule()
{
    sqlite3_module module{};
    module.iVersion = 1;
    module.xCreate = Connect;
    module.xConnect = Connect;
    module.xBestIndex = BestIndex;
    module.xDisconnect = Disconnect;
    module.xDestroy = Disconnect;
    module.xOpen = Open;
    module.xClose = Close;
    module.xFilter = Filter;
    module.xNext = NextRow;
    module.xEof = Eof;
    module.xColumn = Column;
    module.xRowid = RowId;
    return module;
}

} // namespace

TFileTables::TFileTables(sqlite3* db) : FDb(db)
{
    static const sqlite3_module module = FileModule();
    if (sqlite3_create_module_v2(db, "oqfile", &module, this, nullptr) != SQLITE_OK)
        RaiseSQLiteError(db, QStringLiteral("Cannot start the local SQL engine"));
}

int TFileTables::Create(const QString& name, std::shared_ptr<TFileTableSource> source)
{
    const int id = ++FNextId;
    FSources.insert(id, std::move(source));
    const QByteArray sql = QStringLiteral("CREATE VIRTUAL TABLE %1 USING oqfile(%2)").arg(name).arg(id).toUtf8();
    char* error = nullptr;
    if (sqlite3_exec(FDb, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        FSources.remove(id);
        throw EDatabaseError(message);
    }
    return id;
}
