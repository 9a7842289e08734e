#include "SortedCursor.h"

#include "LongWork.h"
#include "SQLLexer.h"
#include "SQLiteCursor.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <numeric>

#include <sqlite3.h>

using namespace orvoquery;

namespace {

// A word of SQL text outside quotes, brackets and comments.
struct TWord {
    QString Text; // upper case
    qsizetype Start = 0;
    qsizetype End = 0;
    int Depth = 0; // of parentheses
};

// The words of Sql, and the commas outside parentheses. False when a quote
// or a comment is not closed.
bool ScanWords(const QString& sql, QList<TWord>& words, QList<qsizetype>& commas)
{
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        bool unclosed = false;
        if (const qsizetype end = SQLQuotedEnd(sql, i, true, &unclosed); end != i) {
            if (unclosed)
                return false;
            i = end;
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            --depth;
            ++i;
        } else if (c == u',') {
            if (depth == 0)
                commas.append(i);
            ++i;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_' || sql.at(j) == u'$'))
                ++j;
            words.append({sql.mid(i, j - i).toUpper(), i, j, depth});
            i = j;
        } else if (c.isDigit()) {
            // A number is no word, but its letters (1e5, 0x1F) are part of it.
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == u'.'))
                ++i;
        } else {
            ++i;
        }
    }
    return depth == 0;
}

// The name a term of the ORDER BY gives: a column number, a plain name or
// a quoted one; empty when it is anything else.
QString TermName(QStringView term)
{
    term = term.trimmed();
    if (term.isEmpty())
        return QString();
    const QChar first = term.front();
    if (first == u'"' || first == u'[' || first == u'`') {
        const QChar close = first == u'[' ? u']' : first;
        if (term.size() < 3 || term.back() != close)
            return QString();
        QString name = term.mid(1, term.size() - 2).toString();
        if (close != u']')
            name.replace(QString(2, close), QString(close));
        else if (name.contains(u']'))
            return QString();
        return name;
    }
    for (const QChar c : term) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$'))
            return QString();
    }
    return term.toString();
}

// SQLite's comparison of integer I with real R, exact where converting
// either to the other's kind would round.
int CompareIntegerReal(qint64 i, double r)
{
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
    const auto y = qint64(r);
    if (i != y)
        return i < y ? -1 : 1;
    const auto s = double(i);
    return s < r ? -1 : (s > r ? 1 : 0);
}

int Rank(quint8 kind)
{
    switch (kind) {
    case TRawValue::rvNull: return 0;
    case TRawValue::rvInteger:
    case TRawValue::rvReal: return 1;
    case TRawValue::rvText: return 2;
    default: return 3;
    }
}

int StorageOf(quint8 kind)
{
    switch (kind) {
    case TRawValue::rvInteger: return SQLITE_INTEGER;
    case TRawValue::rvReal: return SQLITE_FLOAT;
    case TRawValue::rvBlob: return SQLITE_BLOB;
    default: return SQLITE_TEXT;
    }
}

bool NeedsBytes(TFieldType type)
{
    return type == TFieldType::ftBCD || type == TFieldType::ftBytes;
}

// The kind is kept in the low bits of a cell's length.
constexpr int kKindBits = 3;
constexpr quint32 kMaxLength = std::numeric_limits<quint32>::max() >> kKindBits;

} // namespace

std::optional<TOwnSort> orvoquery::PlanOwnSort(const QString& sql)
{
    QList<TWord> words;
    QList<qsizetype> commas;
    if (!ScanWords(sql, words, commas) || words.size() < 3 || words.first().Text != QLatin1String("SELECT") ||
        !sql.left(words.first().Start).trimmed().isEmpty())
        return std::nullopt;
    qsizetype orderAt = -1;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const TWord& word = words.at(i);
        // A collation anywhere may change how a result column compares.
        if (word.Text == QLatin1String("COLLATE"))
            return std::nullopt;
        if (word.Depth != 0)
            continue;
        static const QStringList refused = {"UNION", "INTERSECT", "EXCEPT", "LIMIT", "OFFSET", "WINDOW",
                                            "NULLS", "VALUES", "FETCH"};
        if (refused.contains(word.Text))
            return std::nullopt;
        if (word.Text == QLatin1String("ORDER") && i + 1 < words.size() && words.at(i + 1).Text == QLatin1String("BY") &&
            words.at(i + 1).Depth == 0)
            orderAt = i;
    }
    if (orderAt < 0)
        return std::nullopt;

    TOwnSort sort;
    // The terms, split at the commas outside parentheses; a semicolon may
    // close the last.
    const qsizetype termsStart = words.at(orderAt + 1).End;
    const QString tail = sql.mid(termsStart);
    QList<qsizetype> splits;
    for (qsizetype comma : commas) {
        if (comma > termsStart)
            splits.append(comma - termsStart);
    }
    splits.append(tail.size());
    qsizetype from = 0;
    for (qsizetype k = 0; k < splits.size(); ++k) {
        QStringView term = QStringView(tail).mid(from, splits.at(k) - from).trimmed();
        from = splits.at(k) + 1;
        while (k + 1 == splits.size() && term.endsWith(u';'))
            term = term.chopped(1).trimmed();
        TOwnSort::TTerm parsed;
        qsizetype blank = term.size() - 1;
        while (blank >= 0 && !term.at(blank).isSpace())
            --blank;
        const QStringView last = term.mid(blank + 1);
        if (blank > 0 && (last.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ||
                          last.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0)) {
            parsed.Descending = last.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            term = term.left(blank);
        }
        parsed.Name = TermName(term);
        if (parsed.Name.isEmpty())
            return std::nullopt;
        sort.Terms.append(parsed);
    }

    QString inner = sql.left(words.at(orderAt).Start);
    if (words.at(1).Text == QLatin1String("DISTINCT") && words.at(1).Depth == 0) {
        sort.Distinct = true;
        inner.replace(words.at(1).Start, words.at(1).End - words.at(1).Start, QString(8, u' '));
    }
    sort.Inner = inner;
    return sort;
}

QString orvoquery::JoinFirst(const QString& sql, const QString& alias)
{
    QList<TWord> words;
    QList<qsizetype> commas;
    if (!ScanWords(sql, words, commas))
        return QString();
    qsizetype from = -1;
    qsizetype end = sql.size();
    for (const TWord& word : words) {
        if (word.Depth != 0)
            continue;
        if (from < 0) {
            if (word.Text == QLatin1String("FROM"))
                from = word.End;
            continue;
        }
        static const QStringList joins = {"JOIN", "ON", "USING", "NATURAL"};
        if (joins.contains(word.Text))
            return QString();
        static const QStringList clauses = {"WHERE", "GROUP", "HAVING", "ORDER", "WINDOW", "LIMIT"};
        if (clauses.contains(word.Text)) {
            end = word.Start;
            break;
        }
    }
    if (from < 0)
        return QString();
    QStringList items;
    qsizetype start = from;
    for (qsizetype comma : commas) {
        if (comma > from && comma < end) {
            items.append(sql.mid(start, comma - start).trimmed());
            start = comma + 1;
        }
    }
    items.append(sql.mid(start, end - start).trimmed());
    if (items.size() < 2)
        return QString();
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        QList<TWord> itemWords;
        QList<qsizetype> itemCommas;
        ScanWords(items.at(i), itemWords, itemCommas);
        const QString name = itemWords.isEmpty() ? items.at(i) : items.at(i).mid(itemWords.last().Start);
        if (name.compare(alias, Qt::CaseInsensitive) == 0) {
            if (chosen >= 0)
                return QString();
            chosen = i;
        }
    }
    if (chosen < 0)
        return QString();
    const QString first = items.takeAt(chosen);
    return sql.left(from) + u' ' + first + QStringLiteral(" CROSS JOIN ") + items.join(QStringLiteral(", ")) + u'\n' +
           sql.mid(end);
}

bool TSortedCursor::CanSort(sqlite3* db, sqlite3_stmt* inner, TOwnSort& sort)
{
    const int columns = sqlite3_column_count(inner);
    QList<bool> compared(columns, sort.Distinct);
    for (TOwnSort::TTerm& term : sort.Terms) {
        bool number = false;
        const int position = term.Name.toInt(&number);
        if (number) {
            if (position < 1 || position > columns)
                return false;
            term.Column = position - 1;
        } else {
            term.Column = -1;
            for (int i = 0; i < columns; ++i) {
                if (term.Name.compare(QString::fromUtf8(sqlite3_column_name(inner, i)), Qt::CaseInsensitive) != 0)
                    continue;
                // A name that two result columns have is no clear choice.
                if (term.Column >= 0)
                    return false;
                term.Column = i;
            }
            if (term.Column < 0)
                return false;
        }
        compared[term.Column] = true;
    }
    // A column of a table compares with that column's collation.
    for (int i = 0; i < columns; ++i) {
        const char* table = sqlite3_column_table_name(inner, i);
        const char* origin = sqlite3_column_origin_name(inner, i);
        if (!compared.at(i) || !table || !origin)
            continue;
        const char* collation = nullptr;
        if (sqlite3_table_column_metadata(db, sqlite3_column_database_name(inner, i), table, origin, nullptr,
                                          &collation, nullptr, nullptr, nullptr) != SQLITE_OK ||
            !collation || sqlite3_stricmp(collation, "BINARY") != 0)
            return false;
    }
    return true;
}

std::vector<quint32> TSortedCursor::PackedOrder(const TOwnSort& sort, quint32 rows, std::vector<quint64>& keys) const
{
    // Leading terms whose values are all integers (or NULL) make one
    // 64-bit key per row, each term by the range of its values: NULL
    // first, then each value by its distance from the least.
    struct TPacked {
        int Column;
        bool Descending;
        qint64 Least;
        quint64 Top; // the greatest packed value
        int Bits;
    };
    QList<TPacked> packed;
    int bits = 0;
    for (const TOwnSort::TTerm& term : sort.Terms) {
        qint64 least = std::numeric_limits<qint64>::max();
        qint64 greatest = std::numeric_limits<qint64>::min();
        bool integers = true;
        for (quint32 row = 0; row < rows && integers; ++row) {
            const TCell& cell = Cell(row, term.Column);
            switch (cell.LengthAndKind & 7) {
            case TRawValue::rvNull: break;
            case TRawValue::rvInteger:
                least = std::min(least, cell.Integer);
                greatest = std::max(greatest, cell.Integer);
                break;
            default: integers = false; break;
            }
        }
        if (!integers)
            break;
        if (least > greatest)
            least = greatest = 0; // NULLs only
        const quint64 range = quint64(greatest) - quint64(least);
        if (range >= std::numeric_limits<quint64>::max() / 2)
            break;
        const quint64 top = range + 1;
        const int width = int(std::bit_width(top));
        if (bits + width > 64)
            break;
        packed.append({term.Column, term.Descending, least, top, width});
        bits += width;
    }
    if (packed.isEmpty() || rows < 2)
        return {};
    keys.resize(rows);
    for (quint32 row = 0; row < rows; ++row) {
        quint64 key = 0;
        for (const TPacked& term : packed) {
            const TCell& cell = Cell(row, term.Column);
            quint64 value = (cell.LengthAndKind & 7) == TRawValue::rvNull ? 0 : quint64(cell.Integer) - quint64(term.Least) + 1;
            if (term.Descending)
                value = term.Top - value;
            key = (term.Bits == 64 ? 0 : key << term.Bits) | value;
        }
        keys[row] = key;
    }
    // A radix sort, a byte at a time from the lowest, skipping the bytes
    // every key has alike: stable, and a few passes over the rows.
    std::vector<quint32> order(rows);
    std::vector<quint32> spare(rows);
    std::iota(order.begin(), order.end(), 0u);
    for (int shift = 0; shift < bits; shift += 8) {
        std::array<quint32, 257> counts{};
        for (const quint32 row : order)
            ++counts[((keys[row] >> shift) & 0xff) + 1];
        if (std::any_of(counts.begin() + 1, counts.end(), [rows](quint32 n) { return n == rows; }))
            continue;
        for (size_t i = 1; i < counts.size(); ++i)
            counts[i] += counts[i - 1];
        for (const quint32 row : order)
            spare[counts[(keys[row] >> shift) & 0xff]++] = row;
        order.swap(spare);
    }
    return order;
}

std::unique_ptr<TSortedCursor> TSortedCursor::Sort(sqlite3* db, sqlite3_stmt* inner, const TOwnSort& sort)
{
    const auto finalize = qScopeGuard([inner] { sqlite3_finalize(inner); });
    std::unique_ptr<TSortedCursor> cursor(new TSortedCursor);
    const int columns = sqlite3_column_count(inner);
    cursor->FColumns = columns;
    QList<bool> withText;
    for (int i = 0; i < columns; ++i) {
        const char* decl = sqlite3_column_decltype(inner, i);
        cursor->FDefs.append(FieldDefOfDeclType(QString::fromUtf8(sqlite3_column_name(inner, i)),
                                                QString::fromUtf8(decl ? decl : "")));
        withText.append(NeedsBytes(cursor->FDefs.last().DataType));
    }
    if (columns == 0)
        return nullptr;

    // Every row, each value as SQLite holds it.
    std::vector<TCell>& cells = cursor->FCells;
    std::vector<char>& bytes = cursor->FBytes;
    const qint64 limit = SQLiteMemoryLimit();
    // Room for the rows expected, made at once: grown as rows come, the
    // cells were copied again and again (a tenth of the time of a join of
    // a million rows). Untouched room costs no memory.
    const size_t expected = size_t(qBound<qint64>(0, sort.ExpectedRows, std::numeric_limits<quint32>::max()));
    cells.reserve(expected * size_t(columns));
    const size_t reserved = cells.capacity();
    quint32 rows = 0;
    const auto keep = [&bytes](const void* data, size_t length, TCell& cell) {
        if (length > kMaxLength || bytes.size() + length > std::numeric_limits<quint32>::max())
            return false;
        cell.Offset = quint32(bytes.size());
        cell.LengthAndKind = (quint32(length) << kKindBits) | cell.LengthAndKind;
        bytes.insert(bytes.end(), static_cast<const char*>(data), static_cast<const char*>(data) + length);
        return true;
    };
    for (;;) {
        const int rc = sqlite3_step(inner);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            RaiseSQLiteError(db);
        // Rows beyond what the positions can count go to SQLite's sort.
        if (rows == std::numeric_limits<quint32>::max())
            return nullptr;
        for (int i = 0; i < columns; ++i) {
            sqlite3_value* value = sqlite3_column_value(inner, i);
            TCell cell{};
            switch (sqlite3_value_type(value)) {
            case SQLITE_NULL: cell.LengthAndKind = TRawValue::rvNull; break;
            case SQLITE_INTEGER:
                cell.Integer = sqlite3_value_int64(value);
                cell.LengthAndKind = TRawValue::rvInteger;
                break;
            case SQLITE_FLOAT:
                cell.Real = sqlite3_value_double(value);
                cell.LengthAndKind = TRawValue::rvReal;
                break;
            case SQLITE_TEXT:
                cell.LengthAndKind = TRawValue::rvText;
                if (!keep(sqlite3_value_text(value), size_t(sqlite3_value_bytes(value)), cell))
                    return nullptr;
                break;
            default:
                cell.LengthAndKind = TRawValue::rvBlob;
                if (!keep(sqlite3_value_blob(value), size_t(sqlite3_value_bytes(value)), cell))
                    return nullptr;
                break;
            }
            // A decimal comes as SQLite writes it as text, bytes as stored:
            // a number keeps that form beside its value.
            const quint8 kind = cell.LengthAndKind & 7;
            if (withText.at(i) && (kind == TRawValue::rvInteger || kind == TRawValue::rvReal)) {
                const void* data = cursor->FDefs.at(i).DataType == TFieldType::ftBCD
                                       ? static_cast<const void*>(sqlite3_value_text(value))
                                       : sqlite3_value_blob(value);
                if (!keep(data, size_t(sqlite3_value_bytes(value)), cell))
                    return nullptr;
            }
            cells.push_back(cell);
        }
        if ((++rows & 0x3fff) == 0) {
            TLongWork::Poll();
            // The bytes of texts are made room for too, once the first rows
            // tell how many a row has.
            if (rows == 0x4000 && expected > rows)
                bytes.reserve(size_t(double(bytes.size()) / rows * double(expected) * 1.1));
            // SQLite's sort keeps within the engine's memory limit, or ends
            // with an error when it cannot: a result too large for it goes
            // back to SQLite. Room made but not used yet takes no memory.
            const size_t cellRoom = cells.capacity() > reserved ? cells.capacity() : cells.size();
            if (limit > 0 && qint64(cellRoom * sizeof(TCell) + bytes.size()) > limit)
                return nullptr;
        }
    }

    const TSortedCursor& c = *cursor;
    const auto keysCompare = [&](quint32 a, quint32 b) {
        for (const TOwnSort::TTerm& term : sort.Terms) {
            const int result = c.Compare(c.Cell(a, term.Column), c.Cell(b, term.Column));
            if (result != 0)
                return term.Descending ? -result : result;
        }
        return 0;
    };
    const auto less = [&](quint32 a, quint32 b) {
        if (const int keys = keysCompare(a, b))
            return keys < 0;
        // Rows that tie are brought together with their equals.
        for (int i = 0; i < columns; ++i) {
            if (const int result = c.Compare(c.Cell(a, i), c.Cell(b, i)))
                return result < 0;
        }
        return false;
    };
    std::vector<quint64> packedKeys;
    std::vector<quint32> order = cursor->PackedOrder(sort, rows, packedKeys);
    if (order.empty()) {
        order.resize(rows);
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), less);
    } else {
        // The packed keys order the rows by the leading terms; rows with
        // equal keys are ordered by the rest.
        for (size_t first = 0; first < order.size();) {
            size_t last = first + 1;
            while (last < order.size() && packedKeys[order[last]] == packedKeys[order[first]])
                ++last;
            if (last - first > 1)
                std::sort(order.begin() + qsizetype(first), order.begin() + qsizetype(last), less);
            first = last;
        }
        std::vector<quint64>().swap(packedKeys);
    }
    TLongWork::Poll();

    // Rows that tie must be the very same row: then their order makes no
    // difference, and DISTINCT keeps one of them.
    std::vector<quint32>& kept = cursor->FOrder;
    kept.reserve(order.size());
    for (const quint32 row : order) {
        if (kept.empty() || keysCompare(kept.back(), row) != 0) {
            kept.push_back(row);
            continue;
        }
        for (int i = 0; i < columns; ++i) {
            if (!c.Same(c.Cell(kept.back(), i), c.Cell(row, i)))
                return nullptr;
        }
        if (!sort.Distinct)
            kept.push_back(row);
    }
    std::vector<quint32>().swap(order);

    // A computed column takes the kind of its first value, as SQLite's
    // cursor gives it.
    for (int i = 0; i < columns; ++i) {
        TFieldDef& def = cursor->FDefs[i];
        if (def.DataType != TFieldType::ftUnknown)
            continue;
        def.DataType = kept.empty() ? TFieldType::ftString
                                    : FieldKindOfStorage(StorageOf(c.Cell(kept.front(), i).LengthAndKind & 7));
        // Such a column of bytes would need every number's text too.
        if (NeedsBytes(def.DataType))
            return nullptr;
    }
    return cursor;
}

QByteArrayView TSortedCursor::Bytes(const TCell& cell) const
{
    return QByteArrayView(FBytes.data() + cell.Offset, qsizetype(cell.LengthAndKind >> kKindBits));
}

int TSortedCursor::Compare(const TCell& a, const TCell& b) const
{
    const quint8 kindA = a.LengthAndKind & 7;
    const quint8 kindB = b.LengthAndKind & 7;
    const int rankA = Rank(kindA);
    const int rankB = Rank(kindB);
    if (rankA != rankB)
        return rankA < rankB ? -1 : 1;
    switch (rankA) {
    case 0: return 0;
    case 1:
        if (kindA == TRawValue::rvInteger && kindB == TRawValue::rvInteger)
            return a.Integer < b.Integer ? -1 : (a.Integer > b.Integer ? 1 : 0);
        if (kindA == TRawValue::rvReal && kindB == TRawValue::rvReal)
            return a.Real < b.Real ? -1 : (a.Real > b.Real ? 1 : 0);
        if (kindA == TRawValue::rvInteger)
            return CompareIntegerReal(a.Integer, b.Real);
        return -CompareIntegerReal(b.Integer, a.Real);
    default: {
        const QByteArrayView x = Bytes(a);
        const QByteArrayView y = Bytes(b);
        const qsizetype common = std::min(x.size(), y.size());
        if (common > 0) {
            if (const int result = std::memcmp(x.data(), y.data(), size_t(common)))
                return result < 0 ? -1 : 1;
        }
        return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
    }
    }
}

bool TSortedCursor::Same(const TCell& a, const TCell& b) const
{
    const quint8 kind = a.LengthAndKind & 7;
    if (kind != (b.LengthAndKind & 7))
        return false;
    switch (kind) {
    case TRawValue::rvNull: return true;
    case TRawValue::rvInteger: return a.Integer == b.Integer;
    case TRawValue::rvReal: return std::memcmp(&a.Real, &b.Real, sizeof(double)) == 0;
    default: return Bytes(a) == Bytes(b);
    }
}

bool TSortedCursor::Step()
{
    const auto count = qint64(FOrder.size());
    if (FCurrent + 1 >= count) {
        FCurrent = count;
        return false;
    }
    ++FCurrent;
    // The rows lie in the order they were read, and are handed out in
    // another: the values of the rows a little ahead are brought into the
    // processor's cache now, the row's cells first and their bytes once
    // the cells are there, so that reading them does not wait on memory.
    constexpr qint64 kCellsAhead = 16;
    constexpr qint64 kBytesAhead = 8;
    if (FCurrent + kCellsAhead < count) {
        const TCell* cells = &Cell(FOrder[size_t(FCurrent + kCellsAhead)], 0);
        for (int i = 0; i < FColumns; i += 4)
            __builtin_prefetch(cells + i);
        __builtin_prefetch(cells + FColumns - 1);
    }
    if (FCurrent + kBytesAhead < count) {
        const quint32 row = FOrder[size_t(FCurrent + kBytesAhead)];
        for (int i = 0; i < FColumns; ++i) {
            const TCell& cell = Cell(row, i);
            if (cell.LengthAndKind >> kKindBits)
                __builtin_prefetch(FBytes.data() + cell.Offset);
        }
    }
    return true;
}

bool TSortedCursor::Next(QVariantList& row)
{
    return NextByStep(row, int(FDefs.size()));
}

TRawValue TSortedCursor::RawValue(int column)
{
    if (column < 0 || column >= FColumns || FCurrent < 0 || FCurrent >= qint64(FOrder.size()))
        return {};
    const TCell& cell = Cell(FOrder[size_t(FCurrent)], column);
    TRawValue raw;
    raw.Kind = TRawValue::TKind(cell.LengthAndKind & 7);
    switch (raw.Kind) {
    case TRawValue::rvNull: return raw;
    case TRawValue::rvInteger: raw.Integer = cell.Integer; break;
    case TRawValue::rvReal: raw.Real = cell.Real; break;
    default: raw.Bytes = Bytes(cell); break;
    }
    // As SQLite's cursor hands them out: decimals as text, bytes as a blob.
    const TFieldType type = FDefs.at(column).DataType;
    if (NeedsBytes(type)) {
        raw.Bytes = Bytes(cell);
        raw.Kind = type == TFieldType::ftBCD ? TRawValue::rvText : TRawValue::rvBlob;
    }
    return raw;
}

QVariant TSortedCursor::Value(int column)
{
    return ValueOf(RawValue(column), column);
}

QVariant TSortedCursor::ValueOf(const TRawValue& raw, int column) const
{
    return ConvertSQLiteValue(raw, FDefs.value(column).DataType);
}
