#include "AccessDriver.h"
#include "FilePaths.h"

#include "AliasInfo.h"
#include "Exception.h"
#include "LocalSQL.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QUuid>
#include <QtEndian>

#include <mdbtools.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace orvoquery;

namespace {

struct THandleCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
using THandle = std::unique_ptr<MdbHandle, THandleCloser>;

[[noreturn]] void RaiseDamaged(const QString& path)
{
    throw EDatabaseError(FormatMessage("Database file %s is damaged or is no Access database", {path}));
}

// mdbtools trusts the file it is given: a truncated file or a header that
// is not Access's own can make it read past its buffers. What can be
// checked before handing the file over is checked here: the signature, the
// page size of the version the header names, and that the file holds
// whole pages (Access always writes whole pages, so a file that ends
// inside one was cut short).
void CheckFile(const TAliasInfo& database)
{
    const QString path = database.Path();
    const QFileInfo info(path);
    if (path.isEmpty() || PathIsMissing(path))
        throw EDatabaseError(FormatMessage("Database file %s of alias %s does not exist", {path, database.Name}));
    if (const QString problem = ReadProblem(path, TPathKind::File); !problem.isEmpty())
        throw EDatabaseError(FormatMessage("Cannot read database file %s: %s", {path, problem}));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(FormatMessage("Cannot read database file %s", {path}));
    const QByteArray header = file.read(0x20);
    static const char magic[] = {0x00, 0x01, 0x00, 0x00};
    if (header.size() < 0x20 || std::memcmp(header.constData(), magic, 4) != 0 ||
        (header.mid(4, 15) != "Standard Jet DB" && header.mid(4, 15) != "Standard ACE DB"))
        RaiseDamaged(path);
    // Version 0 (Jet 3, Access 97) uses 2 KB pages, every later one 4 KB.
    const qint64 pageSize = header.at(0x14) == 0 ? 2048 : 4096;
    // The catalog starts on the third page.
    if (info.size() % pageSize != 0 || info.size() < 3 * pageSize)
        RaiseDamaged(path);
}

THandle OpenDatabase(const TAliasInfo& database)
{
    CheckFile(database);
    const QByteArray path = QFile::encodeName(database.Path());
    THandle mdb(mdb_open(path.constData(), MDB_NOFLAGS));
    if (!mdb)
        RaiseDamaged(database.Path());
    return mdb;
}

// A table as the catalog lists it.
struct TCatalogItem {
    QString Name;
    unsigned long Page = 0;
    bool System = false;
};

QString ColumnName(const MdbColumn* column)
{
    return QString::fromUtf8(column->name, qsizetype(strnlen(column->name, sizeof column->name)));
}

TFieldDef FieldDefOf(const MdbHandle* mdb, const MdbColumn* column)
{
    TFieldDef def{ColumnName(column), TFieldType::ftUnknown, 0};
    switch (column->col_type) {
    case MDB_BOOL: def.DataType = TFieldType::ftBoolean; break;
    case MDB_BYTE:
    case MDB_INT: def.DataType = TFieldType::ftSmallint; break;
    case MDB_LONGINT:
    case MDB_COMPLEX: def.DataType = TFieldType::ftInteger; break;
    case MDB_MONEY: def.DataType = TFieldType::ftCurrency; break;
    case MDB_FLOAT:
    case MDB_DOUBLE: def.DataType = TFieldType::ftFloat; break;
    case MDB_NUMERIC: def.DataType = TFieldType::ftBCD; break;
    case MDB_DATETIME: def.DataType = TFieldType::ftDateTime; break;
    case MDB_TEXT:
        def.DataType = TFieldType::ftString;
        // From Jet 4 on texts are stored as UCS-2: the size is in bytes.
        def.Size = mdb->f->jet_version == MDB_VER_JET3 ? column->col_size : column->col_size / 2;
        break;
    case MDB_REPID:
        def.DataType = TFieldType::ftString;
        def.Size = 38;
        break;
    case MDB_MEMO: def.DataType = TFieldType::ftMemo; break;
    default: def.DataType = TFieldType::ftBytes; break;
    }
    return def;
}

// Access keeps a moment as days since 30 December 1899, the fraction being
// the time of day; before that day the whole part counts back while the
// fraction still counts forward (-1.25 is 29 December 1899, 06:00).
QVariant DateTimeOf(double value)
{
    // 2958465 is the last day of year 9999, -657434 the first of year 100.
    if (!std::isfinite(value) || value > 2958466.0 || value < -657435.0)
        return QVariant();
    const double days = std::trunc(value);
    qint64 msecs = std::llround(std::fabs(value - days) * 86400000.0);
    QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    if (msecs >= 86400000) {
        date = date.addDays(1);
        msecs -= 86400000;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

// Rows of one table, read a row at a time as they are asked for.
class TAccessCursor : public TCursor {
public:
    TAccessCursor(THandle mdb, std::unique_ptr<MdbCatalogEntry> entry, MdbTableDef* table, QString path)
        : FMdb(std::move(mdb)), FEntry(std::move(entry)), FTable(table), FPath(std::move(path)),
          FFields(table->num_cols)
    {
        for (unsigned i = 0; i < table->num_cols; ++i)
            FDefs.append(FieldDefOf(FMdb.get(), Column(int(i))));
        mdb_rewind_table(table);
    }
    ~TAccessCursor() override { mdb_free_tabledef(FTable); }

    QList<TFieldDef> FieldDefs() const override { return FDefs; }

    bool Next(QVariantList& row) override
    {
        if (!mdb_fetch_row(FTable))
            return false;
        // The row just read is the one before the table's current row, on
        // the page buffer: crack it again to have each value's place and
        // its NULL flag, which the fetch does not keep.
        MdbHandle* mdb = FMdb.get();
        int start = 0;
        size_t size = 0;
        if (FTable->cur_row == 0 || mdb_find_row(mdb, int(FTable->cur_row) - 1, &start, &size) != 0)
            RaiseDamaged(FPath);
        start &= 0x1fff;
        const int count = mdb_crack_row(FTable, start, size, FFields.data());
        if (count < 0)
            RaiseDamaged(FPath);
        row = QVariantList(FDefs.size());
        for (int i = 0; i < count && i < int(FFields.size()); ++i) {
            const MdbField& field = FFields[size_t(i)];
            if (field.colnum < 0 || field.colnum >= FDefs.size())
                RaiseDamaged(FPath);
            row[field.colnum] = Value(Column(field.colnum), field);
        }
        return true;
    }

private:
    MdbColumn* Column(int index) const
    {
        return static_cast<MdbColumn*>(g_ptr_array_index(FTable->columns, guint(index)));
    }

    const unsigned char* Bytes(const MdbField& field, int needed) const
    {
        if (field.start < 0 || field.siz < needed || field.start + field.siz > FMdb->fmt->pg_size)
            RaiseDamaged(FPath);
        return FMdb->pg_buf + field.start;
    }

    QString Text(const char* data, size_t size) const
    {
        // UCS-2 or the code page of Jet 3 to UTF-8 takes at most three
        // bytes per byte.
        QByteArray text(qsizetype(size * 3 + 16), Qt::Uninitialized);
        const int length = mdb_unicode2ascii(FMdb.get(), data, size, text.data(), size_t(text.size()));
        return QString::fromUtf8(text.constData(), qBound(0, length, int(text.size()) - 1));
    }

    QVariant Value(const MdbColumn* column, const MdbField& field) const
    {
        // A Boolean lives in the row's NULL mask: a set bit is true.
        if (column->col_type == MDB_BOOL)
            return !field.is_null;
        if (field.is_null)
            return QVariant();
        switch (column->col_type) {
        case MDB_BYTE: return int(*Bytes(field, 1));
        case MDB_INT: return int(qFromLittleEndian<qint16>(Bytes(field, 2)));
        case MDB_LONGINT:
        case MDB_COMPLEX: return int(qFromLittleEndian<qint32>(Bytes(field, 4)));
        case MDB_MONEY: return double(qFromLittleEndian<qint64>(Bytes(field, 8))) / 10000.0;
        case MDB_FLOAT: {
            const quint32 bits = qFromLittleEndian<quint32>(Bytes(field, 4));
            float value;
            std::memcpy(&value, &bits, sizeof value);
            return double(value);
        }
        case MDB_DOUBLE:
        case MDB_DATETIME: {
            const quint64 bits = qFromLittleEndian<quint64>(Bytes(field, 8));
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return column->col_type == MDB_DATETIME ? DateTimeOf(value) : QVariant(value);
        }
        case MDB_NUMERIC: {
            Bytes(field, 17);
            char* text = mdb_numeric_to_string(FMdb.get(), field.start, column->col_scale, column->col_prec);
            const QString value = QString::fromUtf8(text);
            g_free(text);
            return value;
        }
        case MDB_TEXT: {
            const unsigned char* data = Bytes(field, 0);
            return Text(reinterpret_cast<const char*>(data), size_t(field.siz));
        }
        case MDB_REPID: {
            const unsigned char* b = Bytes(field, 16);
            return QUuid(qFromLittleEndian<quint32>(b), qFromLittleEndian<quint16>(b + 4),
                         qFromLittleEndian<quint16>(b + 6), b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15])
                .toString(QUuid::WithBraces)
                .toUpper();
        }
        case MDB_MEMO: {
            const QByteArray data = LongValue(field);
            return Text(data.constData(), size_t(data.size()));
        }
        case MDB_OLE: return LongValue(field);
        default: {
            const unsigned char* data = Bytes(field, 0);
            return QByteArray(reinterpret_cast<const char*>(data), field.siz);
        }
        }
    }

    // The bytes of a memo or OLE value: kept in the row itself, on one row
    // of another page, or on a chain of such rows. The chain is followed no
    // further than the length the value declares, so that a damaged file
    // whose chain loops ends in an error instead of a hang.
    QByteArray LongValue(const MdbField& field) const
    {
        const unsigned char* data = Bytes(field, MDB_MEMO_OVERHEAD);
        const quint32 header = qFromLittleEndian<quint32>(data);
        const qint64 length = header & 0x3fffffff;
        if (header & 0x80000000)
            return QByteArray(reinterpret_cast<const char*>(data) + MDB_MEMO_OVERHEAD,
                              field.siz - MDB_MEMO_OVERHEAD);
        if (length > QFileInfo(FPath).size() || (header & 0xff000000 & ~0x40000000u))
            RaiseDamaged(FPath);
        int pageRow = int(qFromLittleEndian<qint32>(data + 4));
        const bool singlePage = header & 0x40000000;
        QByteArray value;
        while (value.size() < length) {
            void* page = nullptr;
            int offset = 0;
            size_t size = 0;
            if (pageRow == 0 || mdb_find_pg_row(FMdb.get(), pageRow, &page, &offset, &size) != 0 || offset < 0 ||
                qint64(offset) + qint64(size) > FMdb->fmt->pg_size)
                RaiseDamaged(FPath);
            const char* row = static_cast<const char*>(page) + offset;
            if (singlePage) {
                value.append(row, qsizetype(size));
                break;
            }
            // Every row of a chain starts with the next row's place.
            if (size <= 4)
                RaiseDamaged(FPath);
            pageRow = int(qFromLittleEndian<qint32>(row));
            value.append(row + 4, qsizetype(size - 4));
        }
        value.truncate(qsizetype(length));
        return value;
    }

    THandle FMdb;
    std::unique_ptr<MdbCatalogEntry> FEntry; // the table definition refers to it
    MdbTableDef* FTable;
    QString FPath;
    QList<TFieldDef> FDefs;
    std::vector<MdbField> FFields;
};

// The definition of the table that starts on Page, its columns read and
// checked; Entry receives the catalog entry it refers to, which must outlive
// it. Free it with mdb_free_tabledef.
MdbTableDef* ReadTableDef(MdbHandle* mdb, const QString& name, unsigned long page, const QString& path,
                          std::unique_ptr<MdbCatalogEntry>& entry)
{
    entry = std::make_unique<MdbCatalogEntry>();
    std::memset(static_cast<void*>(entry.get()), 0, sizeof(MdbCatalogEntry));
    entry->mdb = mdb;
    entry->object_type = MDB_TABLE;
    entry->table_pg = page;
    qstrncpy(entry->object_name, name.toUtf8().constData(), sizeof entry->object_name);
    MdbTableDef* table = mdb_read_table(entry.get());
    if (!table)
        RaiseDamaged(path);
    // mdbtools finds the table's data pages through its usage map, which it
    // reads without a check: a map whose row cannot be found comes back
    // null, and its first 5 bytes (kind and first page) are read unchecked.
    // Access allows 255 columns; a larger count is a damaged definition.
    if (!table->usage_map || table->map_sz < 5 || table->num_cols == 0 || table->num_cols > MDB_MAX_COLS ||
        !mdb_read_columns(table) || table->columns->len != table->num_cols) {
        mdb_free_tabledef(table);
        RaiseDamaged(path);
    }
    return table;
}

// The table whose definition starts on Page, for reading its rows.
std::unique_ptr<TAccessCursor> OpenTableAt(THandle mdb, const QString& name, unsigned long page, const QString& path)
{
    std::unique_ptr<MdbCatalogEntry> entry;
    MdbTableDef* table = ReadTableDef(mdb.get(), name, page, path, entry);
    return std::make_unique<TAccessCursor>(std::move(mdb), std::move(entry), table, path);
}

// The tables the catalog lists: the rows of MSysObjects, whose definition
// is always on page 2. mdbtools' own catalog reader also decodes every
// object's property blob, and a damaged blob sends it into unbounded
// allocations; names, pages and flags are all the engine needs, so they
// are read here like the rows of any table, with the same checks.
QList<TCatalogItem> ReadCatalog(const TAliasInfo& database)
{
    auto cursor = OpenTableAt(OpenDatabase(database), QStringLiteral("MSysObjects"), 2, database.Path());
    const QList<TFieldDef> defs = cursor->FieldDefs();
    const auto column = [&](const char* name) {
        for (int i = 0; i < defs.size(); ++i) {
            if (defs.at(i).Name == QLatin1String(name))
                return i;
        }
        RaiseDamaged(database.Path());
    };
    const int id = column("Id");
    const int name = column("Name");
    const int type = column("Type");
    const int flags = column("Flags");
    QList<TCatalogItem> items;
    QVariantList row;
    while (cursor->Next(row)) {
        // Type 1 is a local table; the high bit marks objects of Access itself.
        if ((row.at(type).toInt() & 0x7f) != 1 || row.at(name).toString().isEmpty())
            continue;
        const QString itemName = row.at(name).toString();
        const bool system = (row.at(flags).toLongLong() & 0x80000002) != 0 ||
                            itemName.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive);
        items.append({itemName, (unsigned long)(row.at(id).toLongLong() & 0x00ffffff), system});
    }
    return items;
}

} // namespace

QStringList TAccessDriver::TableNames(const TAliasInfo& database, bool, bool systemTables)
{
    QStringList names;
    for (const TCatalogItem& item : ReadCatalog(database)) {
        if (systemTables || !item.System)
            names.append(item.Name);
    }
    return names;
}

namespace {

// The catalog's item of a table, its name's letter case ignored; null when
// there is none.
const TCatalogItem* CatalogItem(const QList<TCatalogItem>& catalog, const QString& tableName)
{
    const auto item = std::find_if(catalog.cbegin(), catalog.cend(), [&](const TCatalogItem& candidate) {
        return candidate.Name.compare(tableName, Qt::CaseInsensitive) == 0;
    });
    return item == catalog.cend() ? nullptr : &*item;
}

// As CatalogItem, raising when there is none.
const TCatalogItem& FindTable(const QList<TCatalogItem>& catalog, const TAliasInfo& database,
                              const QString& tableName)
{
    if (const TCatalogItem* item = CatalogItem(catalog, tableName))
        return *item;
    throw EDatabaseError(FormatMessage("Table %s does not exist in database %s", {tableName, database.Name}));
}

// The primary key and the unique indexes from the table's definition.
void ReadIndexKeys(const TAliasInfo& database, const TCatalogItem& item, TTableKeys& keys)
{
    const THandle mdb = OpenDatabase(database);
    std::unique_ptr<MdbCatalogEntry> entry;
    MdbTableDef* table = ReadTableDef(mdb.get(), item.Name, item.Page, database.Path(), entry);
    const auto free = qScopeGuard([table] { mdb_free_tabledef(table); });
    // mdbtools reads as many index entries as the definition's counts say,
    // allocating each: a count damaged into the millions takes minutes and
    // gigabytes. Access allows 32 indexes a table; a count far beyond that
    // is a damaged definition.
    constexpr unsigned MostIndexes = 256;
    if (table->num_idxs > MostIndexes || table->num_real_idxs > MostIndexes)
        RaiseDamaged(database.Path());
    // The index definitions follow the columns'; mdbtools keeps them with
    // the table (its return value says nothing) and frees them with it.
    mdb_read_indices(table);
    const GPtrArray* indices = table->indices;
    for (guint i = 0; indices && i < indices->len; ++i) {
        const auto* index = static_cast<const MdbIndex*>(g_ptr_array_index(indices, i));
        // Type 2 is the hidden index of a relationship's other end.
        if (index->index_type == 2 || index->num_keys == 0 || index->num_keys > MDB_MAX_IDX_COLS)
            continue;
        QStringList fields;
        for (unsigned k = 0; k < index->num_keys; ++k) {
            const int column = index->key_col_num[k]; // from 1
            if (column < 1 || guint(column) > table->columns->len) {
                fields.clear();
                break;
            }
            fields.append(ColumnName(static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, column - 1))));
        }
        if (fields.isEmpty())
            continue;
        if (index->index_type == 1)
            keys.PrimaryKey = fields;
        else if (index->flags & MDB_IDX_UNIQUE)
            keys.UniqueKeys.append(fields);
    }
}

// The relationships Access keeps in MSysRelationships, one row per field:
// szObject's szColumn refers to szReferencedObject's szReferencedColumn,
// icolumn its place in the key, szRelationship the key's name.
void ReadRelationships(const TAliasInfo& database, const QList<TCatalogItem>& catalog, const QString& tableName,
                       TTableKeys& keys)
{
    const TCatalogItem* item = CatalogItem(catalog, QStringLiteral("MSysRelationships"));
    if (!item)
        return;
    auto cursor = OpenTableAt(OpenDatabase(database), item->Name, item->Page, database.Path());
    const QList<TFieldDef> defs = cursor->FieldDefs();
    const auto column = [&](const char* name) {
        for (int i = 0; i < defs.size(); ++i) {
            if (defs.at(i).Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    const int position = column("icolumn");
    const int field = column("szColumn");
    const int table = column("szObject");
    const int refField = column("szReferencedColumn");
    const int refTable = column("szReferencedObject");
    const int name = column("szRelationship");
    if (std::min({position, field, table, refField, refTable, name}) < 0)
        return;
    QMap<QString, QMap<int, QStringList>> relationships; // name: position: field, referenced table, field
    QVariantList row;
    while (cursor->Next(row)) {
        if (row.at(table).toString().compare(tableName, Qt::CaseInsensitive) == 0)
            relationships[row.at(name).toString()].insert(
                row.at(position).toInt(),
                {row.at(field).toString(), row.at(refTable).toString(), row.at(refField).toString()});
    }
    for (const QMap<int, QStringList>& fields : std::as_const(relationships)) {
        TForeignKey key;
        for (const QStringList& part : fields) {
            key.Fields.append(part.at(0));
            key.RefTable = part.at(1);
            key.RefFields.append(part.at(2));
        }
        keys.ForeignKeys.append(key);
    }
}

} // namespace

std::unique_ptr<TCursor> TAccessDriver::OpenTable(const TAliasInfo& database, const QString& tableName)
{
    const QList<TCatalogItem> catalog = ReadCatalog(database);
    const TCatalogItem& item = FindTable(catalog, database, tableName);
    return OpenTableAt(OpenDatabase(database), item.Name, item.Page, database.Path());
}

TTableKeys TAccessDriver::TableKeys(const TAliasInfo& database, const QString& tableName)
{
    const QList<TCatalogItem> catalog = ReadCatalog(database);
    const TCatalogItem& item = FindTable(catalog, database, tableName);
    TTableKeys keys;
    ReadIndexKeys(database, item, keys);
    ReadRelationships(database, catalog, item.Name, keys);
    return keys;
}

QString TAccessDriver::PrepareForSQL(TLocalSQL& engine, const TAliasInfo& database, const QString& tableName)
{
    // One loaded copy per file and table; the file's stamp says when the
    // copy is stale. Table names ignore letter case, so the key does too.
    const QFileInfo file(database.Path());
    const QString key = file.absoluteFilePath() + u'/' + tableName.toLower();
    return engine.LoadTable(key, FileStampOf(file.absoluteFilePath()),
                            [this, database, tableName] { return OpenTable(database, tableName); });
}
