/*
 * Moves values between SQLite and the program's field types, and wraps a prepared statement as a
 * cursor. Reading goes from an sqlite3_value to a TRawValue that views SQLite's own bytes;
 * ConvertSQLiteValue then turns that into a QVariant according to the column's field type. Writing
 * goes the other way through BoundValue, which BindSQLiteValue binds as it is and which
 * StoredValue reshapes into what a column's affinity would keep. Field kinds are read from
 * declared type names, and DeclTypeOfFieldDef writes names that FieldDefOfDeclType reads back as
 * the same kinds. TSQLiteCursor reads its column definitions when built and may step once early to
 * type computed columns. It holds that row in FPending until the first Step.
 */
#include "SQLiteCursor.h"

#include "Exception.h"
#include "LongWork.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <sqlite3.h>
#include <unistd.h>

using namespace orvoquery;

namespace {

QString Utf8Text(const TRawValue& raw)
{
    return QString::fromUtf8(raw.Bytes);
}

// yyyy-MM-dd at the start of Text (a time may follow), as dates are
// stored; Qt's parser for anything else.
QDate ParseIsoDate(QByteArrayView text)
{
    // Gives a character's value 0 to 9, or -1 for anything else; the size test below keeps every
    // index up to 9 in range.
    const auto digit = [&text](int at) { return text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : -1; };
    // Digits at positions 0-3, 5-6 and 8-9 give year, month and day with no string built; a
    // shorter text, or a non-digit in any of those places, goes to Qt's parser instead.
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        const int values[8] = {digit(0), digit(1), digit(2), digit(3), digit(5), digit(6), digit(8), digit(9)};
        if (std::none_of(std::begin(values), std::end(values), [](int v) { return v < 0; }))
            return QDate(values[0] * 1000 + values[1] * 100 + values[2] * 10 + values[3], values[4] * 10 + values[5],
                         values[6] * 10 + values[7]);
    }
    // Only the first ten characters go to Qt, so a time after the date does not stop the parse.
    return QDate::fromString(QString::fromUtf8(text).left(10), Qt::ISODate);
}

// Whether a time's text (or a moment's, ending in its time) has a
// fraction of a second finer than a millisecond: a Qt time would round it,
// into the next second or even the next day, so its text is kept.
bool FinerThanMilliseconds(QByteArrayView text)
{
    // The last '.' is taken as the seconds' decimal point. For 12:00:00.1234 the fourth digit
    // after it is a 4, so the text is kept. For 12:00:00.123000 only zeros follow the
    // milliseconds, so it is parsed.
    const qsizetype point = text.lastIndexOf('.');
    if (point < 0)
        return false;
    // The scan stops at the first non-digit, so a zone or other suffix after the fraction is not
    // read as part of it.
    for (qsizetype i = point + 4; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (text[i] != '0')
            return true;
    }
    return false;
}

QDateTime ParseDateTime(QString text)
{
    // Qt's ISO parser wants a 'T' between date and time; SQLite's own date functions write a space
    // there.
    text.replace(u' ', u'T');
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace

// Bytes points into memory SQLite owns, valid only while the value and the statement's current row
// last, so a caller must convert or copy before the next step. The declared field type can
// override the storage kind SQLite reports.
TRawValue orvoquery::SQLiteValue(sqlite3_value* value, TFieldType type)
{
    TRawValue raw;
    int storage = sqlite3_value_type(value);
    if (storage == SQLITE_NULL)
        return raw;
    // Decimals come as SQLite writes them as text and bytes as they are
    // stored, whatever the storage kind of the value.
    if (type == TFieldType::ftBCD)
        storage = SQLITE_TEXT;
    else if (type == TFieldType::ftBytes)
        storage = SQLITE_BLOB;
    switch (storage) {
    case SQLITE_INTEGER:
        raw.Kind = TRawValue::rvInteger;
        raw.Integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        raw.Kind = TRawValue::rvReal;
        raw.Real = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT: {
        raw.Kind = TRawValue::rvText;
        // Text is fetched before its byte count, so the count is that of the UTF-8 form the text
        // call produced.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        raw.Bytes = QByteArrayView(text, sqlite3_value_bytes(value));
        break;
    }
    // SQLITE_BLOB and any storage code not named above are read as bytes.
    default: {
        raw.Kind = TRawValue::rvBlob;
        const auto* blob = static_cast<const char*>(sqlite3_value_blob(value));
        raw.Bytes = QByteArrayView(blob, sqlite3_value_bytes(value));
        break;
    }
    }
    return raw;
}

TRawValue orvoquery::SQLiteColumnValue(sqlite3_stmt* statement, int column, TFieldType type)
{
    // One call into the statement; the value's own accessors need no lock.
    return SQLiteValue(sqlite3_column_value(statement, column), type);
}

// Chooses first by how the value is stored and only then by the column's type, so a value whose
// storage does not match its column, such as an integer in a date column, keeps its storage's
// natural type (here qlonglong).
QVariant orvoquery::ConvertSQLiteValue(const TRawValue& raw, TFieldType type)
{
    switch (raw.Kind) {
    case TRawValue::rvNull:
        return QVariant();
    case TRawValue::rvInteger:
        switch (type) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
            // SQLite keeps 64 bits whatever the column says: a number that
            // does not fit the declared kind is kept whole, not cut.
            if (raw.Integer < std::numeric_limits<int>::min() || raw.Integer > std::numeric_limits<int>::max())
                return qlonglong(raw.Integer);
            return int(raw.Integer);
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency: return double(raw.Integer);
        // Any nonzero integer is true, so a stored 2 reads as true.
        case TFieldType::ftBoolean: return raw.Integer != 0;
        default: return qlonglong(raw.Integer);
        }
    case TRawValue::rvReal:
        // Reals come back as double whatever the column says, integer columns included.
        return raw.Real;
    case TRawValue::rvText:
        switch (type) {
        case TFieldType::ftDate: {
            const QDate date = ParseIsoDate(raw.Bytes);
            if (date.isValid())
                return date;
            break;
        }
        case TFieldType::ftTime: {
            // A finer fraction, as in 10:00:00.0001, skips the Qt parse and falls through to being
            // shown as text below.
            if (FinerThanMilliseconds(raw.Bytes))
                break;
            const QTime time = QTime::fromString(Utf8Text(raw), Qt::ISODateWithMs);
            if (time.isValid())
                return time;
            break;
        }
        case TFieldType::ftDateTime: {
            if (FinerThanMilliseconds(raw.Bytes))
                break;
            // A text that fails the parse, and any with a finer fraction, is returned as text
            // below.
            const QDateTime stamp = ParseDateTime(Utf8Text(raw));
            if (stamp.isValid())
                return stamp;
            break;
        }
        default:
            break;
        }
        // A value that does not fit its column's declared kind (SQLite does
        // not enforce types) is shown as it is stored rather than lost.
        return Utf8Text(raw);
    case TRawValue::rvBlob:
        // toByteArray copies out of SQLite's buffer, so the QVariant outlives the current row.
        return raw.Bytes.toByteArray();
    }
    return QVariant();
}

// Gives a field kind from a value's storage class, for columns with no declared type; SQLITE_TEXT,
// SQLITE_NULL and any other code give ftString.
TFieldType orvoquery::FieldKindOfStorage(int storage)
{
    switch (storage) {
    case SQLITE_INTEGER: return TFieldType::ftLargeint;
    case SQLITE_FLOAT: return TFieldType::ftFloat;
    case SQLITE_BLOB: return TFieldType::ftBytes;
    default: return TFieldType::ftString;
    }
}

TFieldDef orvoquery::FieldDefOfDeclType(const QString& name, const QString& declType)
{
    // Captures the first number after a '(': VARCHAR(40) gives 40, and DECIMAL(10,2) gives 10,
    // which only the CHAR and TEXT kinds keep.
    static const QRegularExpression sizePattern(QStringLiteral("\\(\\s*(\\d+)"));
    const QString decl = declType.toUpper();
    TFieldDef def{name, TFieldType::ftUnknown, 0};
    const auto match = sizePattern.match(decl);
    const int size = match.hasMatch() ? match.captured(1).toInt() : 0;
    // An empty declaration, as a computed column has, stays ftUnknown for the cursor to settle
    // from its first row.
    if (decl.isEmpty())
        return def;
    // The tests run from the most specific name: DATETIME before DATE and TIME, SMALLINT and
    // BIGINT before INT, and MONEY and CURRENCY before REAL. That order is why "CURRENCY REAL"
    // reads back as ftCurrency. A name that no test matches becomes a string with no size.
    if (decl.contains(QLatin1String("BOOL")))
        def.DataType = TFieldType::ftBoolean;
    else if (decl.contains(QLatin1String("DATETIME")) || decl.contains(QLatin1String("TIMESTAMP")))
        def.DataType = TFieldType::ftDateTime;
    else if (decl.contains(QLatin1String("DATE")))
        def.DataType = TFieldType::ftDate;
    else if (decl.contains(QLatin1String("TIME")))
        def.DataType = TFieldType::ftTime;
    else if (decl.contains(QLatin1String("SMALLINT")) || decl.contains(QLatin1String("TINYINT")) ||
             decl.contains(QLatin1String("INT2")))
        def.DataType = TFieldType::ftSmallint;
    else if (decl.contains(QLatin1String("BIGINT")) || decl.contains(QLatin1String("INT8")))
        def.DataType = TFieldType::ftLargeint;
    else if (decl.contains(QLatin1String("INT")))
        def.DataType = TFieldType::ftInteger;
    else if (decl.contains(QLatin1String("MONEY")) || decl.contains(QLatin1String("CURRENCY")))
        def.DataType = TFieldType::ftCurrency;
    else if (decl.contains(QLatin1String("DECIMAL")) || decl.contains(QLatin1String("NUMERIC")))
        def.DataType = TFieldType::ftBCD;
    else if (decl.contains(QLatin1String("REAL")) || decl.contains(QLatin1String("FLOA")) ||
             decl.contains(QLatin1String("DOUB")))
        def.DataType = TFieldType::ftFloat;
    else if (decl.contains(QLatin1String("MEMO")) || decl.contains(QLatin1String("CLOB")))
        def.DataType = TFieldType::ftMemo;
    else if (decl.startsWith(QLatin1String("CHAR")) || decl.startsWith(QLatin1String("NCHAR"))) {
        // CHAR(n) and NCHAR(n) start with these letters; VARCHAR only contains CHAR, so it falls
        // to the next branch as a plain string.
        def.DataType = TFieldType::ftFixedChar;
        def.Size = size;
    } else if (decl.contains(QLatin1String("CHAR")) || decl.contains(QLatin1String("TEXT"))) {
        def.DataType = TFieldType::ftString;
        def.Size = size;
    } else if (decl.contains(QLatin1String("BLOB")) || decl.contains(QLatin1String("BINARY")) ||
               decl.contains(QLatin1String("BYTES")))
        def.DataType = TFieldType::ftBytes;
    else
        def.DataType = TFieldType::ftString;
    return def;
}

// Produces a name that FieldDefOfDeclType maps back to the same kind and that gives SQLite the
// affinity AffinityOf expects; ftUnknown gives an empty name.
QString orvoquery::DeclTypeOfFieldDef(const TFieldDef& def)
{
    switch (def.DataType) {
    case TFieldType::ftSmallint: return QStringLiteral("SMALLINT");
    case TFieldType::ftInteger: return QStringLiteral("INTEGER");
    case TFieldType::ftLargeint: return QStringLiteral("BIGINT");
    // DOUBLE contains "DOUB", which gives SQLite's REAL affinity.
    case TFieldType::ftFloat: return QStringLiteral("DOUBLE");
    // REAL affinity: SQLite would keep a whole amount (5001.00) as an
    // integer in a column of numeric affinity, and divide it as one.
    case TFieldType::ftCurrency: return QStringLiteral("CURRENCY REAL");
    // As with currency, the word REAL sets the affinity, while SQLiteValue still reads decimals
    // back as text.
    case TFieldType::ftBCD: return QStringLiteral("DECIMAL REAL");
    case TFieldType::ftBoolean: return QStringLiteral("BOOLEAN");
    case TFieldType::ftFixedChar: return QStringLiteral("CHAR(%1)").arg(def.Size);
    case TFieldType::ftDate: return QStringLiteral("DATE");
    case TFieldType::ftTime: return QStringLiteral("TIME");
    case TFieldType::ftDateTime: return QStringLiteral("DATETIME");
    // "TEXT" gives the column text affinity: a memo holding "0012" stays text.
    case TFieldType::ftMemo: return QStringLiteral("MEMO TEXT");
    case TFieldType::ftBytes: return QStringLiteral("BLOB");
    case TFieldType::ftString:
        // The size goes into VARCHAR(n) so that it is read back; with no size, plain TEXT is
        // written.
        return def.Size > 0 ? QStringLiteral("VARCHAR(%1)").arg(def.Size) : QStringLiteral("TEXT");
    case TFieldType::ftUnknown: break;
    }
    return QString();
}

// Gives what SQLite receives for a column of this type, with no affinity applied. BindSQLiteValue
// binds it as it is, and StoredValue applies the column's affinity to it.
TStoredValue orvoquery::BoundValue(TFieldType type, const QVariant& value)
{
    TStoredValue stored;
    if (value.isNull())
        return stored;
    const auto text = [&stored](const QString& value) {
        stored.Kind = TRawValue::rvText;
        stored.Bytes = value.toUtf8();
    };
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        stored.Kind = TRawValue::rvInteger;
        // A QVariant that does not convert, such as the text "abc", becomes 0.
        stored.Integer = value.toLongLong();
        break;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
        stored.Kind = TRawValue::rvReal;
        stored.Real = value.toDouble();
        break;
    case TFieldType::ftBoolean:
        stored.Kind = TRawValue::rvInteger;
        stored.Integer = value.toBool() ? 1 : 0;
        break;
    case TFieldType::ftDate: {
        // yyyy-MM-dd, written by hand: Qt's formatting is slow for millions.
        const QDate date = value.toDate();
        const int year = date.year();
        // Invalid dates, and years that four digits cannot hold, go through Qt's formatting
        // instead.
        if (!date.isValid() || year < 1 || year > 9999) {
            text(date.toString(Qt::ISODate));
            break;
        }
        // Each part is padded with zeros: year 987, month 3, day 5 give 0987-03-05.
        char digits[10] = {char('0' + year / 1000), char('0' + year / 100 % 10), char('0' + year / 10 % 10),
                           char('0' + year % 10), '-', char('0' + date.month() / 10), char('0' + date.month() % 10),
                           '-', char('0' + date.day() / 10), char('0' + date.day() % 10)};
        stored.Kind = TRawValue::rvText;
        stored.Bytes = QByteArray(digits, 10);
        break;
    }
    case TFieldType::ftTime: {
        const QTime time = value.toTime();
        // Milliseconds are written only when nonzero, giving 10:05:00 or 10:05:00.250.
        text(time.toString(time.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss")));
        break;
    }
    case TFieldType::ftDateTime: {
        const QDateTime stamp = value.toDateTime();
        // A space separates date and time here; ParseDateTime turns it back into 'T' when reading.
        text(stamp.toString(stamp.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                : QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        break;
    }
    case TFieldType::ftBytes:
        stored.Kind = TRawValue::rvBlob;
        stored.Bytes = value.toByteArray();
        break;
    // Strings, fixed chars, memos and decimals are bound as the QVariant's text, so a decimal 1.5
    // becomes "1.5".
    default:
        text(value.toString());
        break;
    }
    return stored;
}

namespace {

// SQLite's five column affinities.
enum class TAffinity { Text, Numeric, Integer, Real, Blob };

// SQLite's rules for the declared types DeclTypeOfFieldDef writes.
TAffinity AffinityOf(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: return TAffinity::Integer;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD: return TAffinity::Real;
    // These names match none of SQLite's INT, text, blob or real rules, so SQLite gives them
    // numeric affinity.
    case TFieldType::ftBoolean:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: return TAffinity::Numeric;
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftMemo: return TAffinity::Text;
    default: return TAffinity::Blob;
    }
}

} // namespace

// Accepts only an optional sign, digits with at most one point, an optional exponent with digits,
// and nothing after, once spaces are trimmed. Trace: " -12 " gives the integer -12, "1." and
// ".5e3" give reals, and "1e" and "12px" fail. A digit string too long for qint64 fails toLongLong
// and becomes a real.
bool orvoquery::ParseSQLiteNumber(const QByteArray& text, TStoredValue& number)
{
    const QByteArray trimmed = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = trimmed.size();
    if (i < n && (trimmed[i] == '+' || trimmed[i] == '-'))
        ++i;
    int digits = 0;
    bool real = false;
    for (; i < n && trimmed[i] >= '0' && trimmed[i] <= '9'; ++i)
        ++digits;
    if (i < n && trimmed[i] == '.') {
        real = true;
        for (++i; i < n && trimmed[i] >= '0' && trimmed[i] <= '9'; ++i)
            ++digits;
    }
    // A lone sign or point, with no digit at all, is not a number.
    if (digits == 0)
        return false;
    if (i < n && (trimmed[i] == 'e' || trimmed[i] == 'E')) {
        real = true;
        ++i;
        if (i < n && (trimmed[i] == '+' || trimmed[i] == '-'))
            ++i;
        if (i == n || trimmed[i] < '0' || trimmed[i] > '9')
            return false;
        while (i < n && trimmed[i] >= '0' && trimmed[i] <= '9')
            ++i;
    }
    if (i != n)
        return false;
    bool ok = false;
    if (!real) {
        const qint64 integer = trimmed.toLongLong(&ok);
        if (ok) {
            number.Kind = TRawValue::rvInteger;
            number.Integer = integer;
            return true;
        }
    }
    const double value = trimmed.toDouble(&ok);
    if (!ok)
        return false;
    number.Kind = TRawValue::rvReal;
    number.Real = value;
    return true;
}

namespace {

// A real that an integer holds exactly, as SQLite keeps it in a column of
// numeric or integer affinity.
bool FitsInteger(double value, qint64& integer)
{
    // The negated form also rejects NaN, which fails every comparison. The bounds are qint64's
    // range, with 2^63 itself excluded because it does not fit.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        return false;
    integer = qint64(value);
    // For example, 3.0 truncates to 3 and compares equal, while 3.5 truncates to 3 and does not.
    return double(integer) == value;
}

} // namespace

// Predicts what SQLite would keep for a value written into a column declared by
// DeclTypeOfFieldDef. Text and blob columns keep BoundValue's form. Other columns turn text that
// parses as a number into that number. Real columns then make integers real, and integer or
// numeric columns make whole reals integers. For example, a decimal "3" becomes the real 3.0,
// while a date's text fails the parse and stays text.
TStoredValue orvoquery::StoredValue(TFieldType type, const QVariant& value)
{
    TStoredValue stored = BoundValue(type, value);
    const TAffinity affinity = AffinityOf(type);
    if (affinity == TAffinity::Text || affinity == TAffinity::Blob)
        return stored;
    if (stored.Kind == TRawValue::rvText) {
        TStoredValue number;
        if (!ParseSQLiteNumber(stored.Bytes, number))
            return stored;
        stored = number;
    }
    qint64 integer = 0;
    if (affinity == TAffinity::Real && stored.Kind == TRawValue::rvInteger) {
        stored.Kind = TRawValue::rvReal;
        stored.Real = double(stored.Integer);
    } else if (affinity != TAffinity::Real && stored.Kind == TRawValue::rvReal && FitsInteger(stored.Real, integer)) {
        stored.Kind = TRawValue::rvInteger;
        stored.Integer = integer;
    }
    return stored;
}

// Binds without StoredValue's adjustment, leaving affinity to SQLite's own column rules.
void orvoquery::BindSQLiteValue(sqlite3_stmt* statement, int index, TFieldType type, const QVariant& value)
{
    const TStoredValue stored = BoundValue(type, value);
    switch (stored.Kind) {
    case TRawValue::rvNull: sqlite3_bind_null(statement, index); break;
    case TRawValue::rvInteger: sqlite3_bind_int64(statement, index, stored.Integer); break;
    case TRawValue::rvReal: sqlite3_bind_double(statement, index, stored.Real); break;
    case TRawValue::rvText:
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because stored is a local
        // that is gone when this returns.
        sqlite3_bind_text(statement, index, stored.Bytes.constData(), int(stored.Bytes.size()), SQLITE_TRANSIENT);
        break;
    case TRawValue::rvBlob:
        sqlite3_bind_blob(statement, index, stored.Bytes.constData(), int(stored.Bytes.size()), SQLITE_TRANSIENT);
        break;
    }
}

// Replaces any progress handler already on the connection. A nonzero return makes SQLite stop the
// running statement with an interrupt error, which RaiseSQLiteError then reports as the stop.
void orvoquery::WatchSQLiteConnection(sqlite3* db)
{
    // About every ten thousand steps of SQLite's machine: some tens of
    // microseconds, so a cancel is answered at once and costs nothing.
    sqlite3_progress_handler(
        db, 10000, [](void*) { return TLongWork::Check() ? 1 : 0; }, nullptr);
}

// The setting is read once, on the first call. A value that parses as a nonnegative number of
// megabytes wins; otherwise the limit is half of physical memory but at least 1 GiB, so a 16 GiB
// machine gives 8 GiB. A hard heap limit already set in SQLite (queried with -1, which changes
// nothing) takes precedence over both.
qint64 orvoquery::SQLiteMemoryLimit()
{
    static const qint64 limit = [] {
        bool given = false;
        const qint64 mb = qEnvironmentVariable("ORVOQUERY_MEMORY_LIMIT_MB").toLongLong(&given);
        if (given && mb >= 0)
            return mb * 1024 * 1024;
        const qint64 machine = qint64(::sysconf(_SC_PHYS_PAGES)) * qint64(::sysconf(_SC_PAGESIZE));
        return qMax<qint64>(qint64(1024) * 1024 * 1024, machine / 2);
    }();
    const sqlite3_int64 current = sqlite3_hard_heap_limit64(-1);
    return current > 0 ? qint64(current) : limit;
}

void orvoquery::SetSQLiteMemoryLimit(qint64 bytes)
{
    // SQLite's hard heap limit covers the whole process, every connection included.
    sqlite3_hard_heap_limit64(bytes);
}

// Always throws. The limit is named in the message when SQLite ran out of memory under a hard
// limit, so a 2147483648-byte limit reads 2048 MB; otherwise the message is SQLite's, prefixed by
// What when given.
void orvoquery::RaiseSQLiteError(sqlite3* db, const QString& what)
{
    // Stopped by a cancel or a time limit, a statement fails with whatever
    // SQLite or a table reader made of it ("interrupted"); the stop says
    // what happened.
    TLongWork::RaiseIfStopped();
    if (db && sqlite3_errcode(db) == SQLITE_NOMEM && sqlite3_hard_heap_limit64(-1) > 0)
        throw EDatabaseError(QStringLiteral("The statement needs more memory than the engine may use (%1 MB; "
                                           "the setting ORVOQUERY_MEMORY_LIMIT_MB raises it) and was stopped")
                                 .arg(sqlite3_hard_heap_limit64(-1) / (1024 * 1024)));
    // With no connection there is no error text to ask SQLite for.
    const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    throw EDatabaseError(what.isEmpty() ? message : what + QLatin1String(": ") + message);
}

// Takes over the statement, which it finalizes, and the connection only when ownConnection is set.
// Each column's definition comes from its declared type. When any column has none, one row is
// fetched early to settle the kind.
TSQLiteCursor::TSQLiteCursor(sqlite3* db, sqlite3_stmt* statement, bool ownConnection)
    : FDb(db), FStatement(statement), FOwnConnection(ownConnection)
{
    const int columns = sqlite3_column_count(statement);
    bool needValues = false;
    for (int i = 0; i < columns; ++i) {
        const char* decl = sqlite3_column_decltype(statement, i);
        FDefs.append(FieldDefOfDeclType(QString::fromUtf8(sqlite3_column_name(statement, i)),
                                        QString::fromUtf8(decl ? decl : "")));
        needValues |= FDefs.last().DataType == TFieldType::ftUnknown;
    }
    if (!needValues)
        return;
    // A computed column has no declared type: its first value decides.
    try {
        // If this throws, the destructor will not run, so the statement and any owned connection
        // are released here before the exception goes on.
        FPending = StepStatement();
    } catch (...) {
        sqlite3_finalize(FStatement);
        if (FOwnConnection)
            sqlite3_close(FDb);
        throw;
    }
    for (int i = 0; i < columns; ++i) {
        TFieldDef& def = FDefs[i];
        // A column typed by its first value reads count(*) as ftLargeint. An empty result, or a
        // NULL first value, gives ftString.
        if (def.DataType == TFieldType::ftUnknown)
            def.DataType = FPending ? FieldKindOfStorage(sqlite3_column_type(statement, i))
                                    : TFieldType::ftString;
    }
}

TSQLiteCursor::~TSQLiteCursor()
{
    sqlite3_finalize(FStatement);
    if (FOwnConnection)
        sqlite3_close(FDb);
}

// FDone is set on SQLITE_DONE and on any error before raising, so a finished or failed statement
// is not stepped again and later calls return false.
bool TSQLiteCursor::StepStatement()
{
    if (FDone)
        return false;
    FLimit.Apply();
    const int rc = sqlite3_step(FStatement);
    if (rc == SQLITE_ROW)
        return true;
    FDone = true;
    if (rc != SQLITE_DONE)
        RaiseSQLiteError(FDb);
    return false;
}

bool TSQLiteCursor::Next(QVariantList& row)
{
    return NextByStep(row, int(FDefs.size()));
}

// The row fetched early by the constructor is handed out first, without a new step, so it is not
// skipped.
bool TSQLiteCursor::Step()
{
    if (FPending) {
        FPending = false;
        return true;
    }
    return StepStatement();
}

QVariant TSQLiteCursor::Value(int column)
{
    return ValueOf(RawValue(column), column);
}

TRawValue TSQLiteCursor::RawValue(int column)
{
    // A column outside the definitions gives an empty raw value rather than a call into SQLite.
    if (column < 0 || column >= FDefs.size())
        return {};
    return SQLiteColumnValue(FStatement, column, FDefs.at(column).DataType);
}

QVariant TSQLiteCursor::ValueOf(const TRawValue& raw, int column) const
{
    // FDefs.value gives a default-constructed definition for an out-of-range column instead of
    // failing.
    return ConvertSQLiteValue(raw, FDefs.value(column).DataType);
}

// sqlite3_exec may run several statements separated by semicolons and returns no rows. Its error
// text must be released with sqlite3_free, which happens before the throw.
void orvoquery::ExecSQLite(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw EDatabaseError(message);
    }
}
