#include "SQLiteCursor.h"

#include "Exception.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <sqlite3.h>

namespace {

QString Utf8Text(const TRawValue& raw)
{
    return QString::fromUtf8(raw.Bytes);
}

QDateTime ParseDateTime(QString text)
{
    text.replace(u' ', u'T');
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace

TRawValue SQLiteColumnValue(sqlite3_stmt* statement, int column, TFieldType type)
{
    // One call into the statement; the value's own accessors need no lock.
    sqlite3_value* value = sqlite3_column_value(statement, column);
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
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        raw.Bytes = QByteArrayView(text, sqlite3_value_bytes(value));
        break;
    }
    default: {
        raw.Kind = TRawValue::rvBlob;
        const auto* blob = static_cast<const char*>(sqlite3_value_blob(value));
        raw.Bytes = QByteArrayView(blob, sqlite3_value_bytes(value));
        break;
    }
    }
    return raw;
}

QVariant ConvertSQLiteValue(const TRawValue& raw, TFieldType type)
{
    switch (raw.Kind) {
    case TRawValue::rvNull:
        return QVariant();
    case TRawValue::rvInteger:
        switch (type) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger: return int(raw.Integer);
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency: return double(raw.Integer);
        case TFieldType::ftBoolean: return raw.Integer != 0;
        default: return qlonglong(raw.Integer);
        }
    case TRawValue::rvReal:
        return raw.Real;
    case TRawValue::rvText:
        switch (type) {
        case TFieldType::ftDate: {
            const QDate date = QDate::fromString(Utf8Text(raw).left(10), Qt::ISODate);
            if (date.isValid())
                return date;
            break;
        }
        case TFieldType::ftTime: {
            const QTime time = QTime::fromString(Utf8Text(raw), Qt::ISODateWithMs);
            if (time.isValid())
                return time;
            break;
        }
        case TFieldType::ftDateTime: {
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
        return raw.Bytes.toByteArray();
    }
    return QVariant();
}

namespace {

TFieldType KindOfStorage(int storage)
{
    switch (storage) {
    case SQLITE_INTEGER: return TFieldType::ftLargeint;
    case SQLITE_FLOAT: return TFieldType::ftFloat;
    case SQLITE_BLOB: return TFieldType::ftBytes;
    default: return TFieldType::ftString;
    }
}

} // namespace

TFieldDef FieldDefOfDeclType(const QString& name, const QString& declType)
{
    static const QRegularExpression sizePattern(QStringLiteral("\\(\\s*(\\d+)"));
    const QString decl = declType.toUpper();
    TFieldDef def{name, TFieldType::ftUnknown, 0};
    const auto match = sizePattern.match(decl);
    const int size = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (decl.isEmpty())
        return def;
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

QString DeclTypeOfFieldDef(const TFieldDef& def)
{
    switch (def.DataType) {
    case TFieldType::ftSmallint: return QStringLiteral("SMALLINT");
    case TFieldType::ftInteger: return QStringLiteral("INTEGER");
    case TFieldType::ftLargeint: return QStringLiteral("BIGINT");
    case TFieldType::ftFloat: return QStringLiteral("DOUBLE");
    case TFieldType::ftCurrency: return QStringLiteral("CURRENCY");
    case TFieldType::ftBCD: return QStringLiteral("DECIMAL");
    case TFieldType::ftBoolean: return QStringLiteral("BOOLEAN");
    case TFieldType::ftFixedChar: return QStringLiteral("CHAR(%1)").arg(def.Size);
    case TFieldType::ftDate: return QStringLiteral("DATE");
    case TFieldType::ftTime: return QStringLiteral("TIME");
    case TFieldType::ftDateTime: return QStringLiteral("DATETIME");
    // "TEXT" gives the column text affinity: a memo holding "0012" stays text.
    case TFieldType::ftMemo: return QStringLiteral("MEMO TEXT");
    case TFieldType::ftBytes: return QStringLiteral("BLOB");
    case TFieldType::ftString:
        return def.Size > 0 ? QStringLiteral("VARCHAR(%1)").arg(def.Size) : QStringLiteral("TEXT");
    case TFieldType::ftUnknown: break;
    }
    return QString();
}

void BindSQLiteValue(sqlite3_stmt* statement, int index, TFieldType type, const QVariant& value)
{
    if (value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        return;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
        sqlite3_bind_double(statement, index, value.toDouble());
        return;
    case TFieldType::ftBoolean:
        sqlite3_bind_int(statement, index, value.toBool() ? 1 : 0);
        return;
    case TFieldType::ftDate: {
        const QByteArray text = value.toDate().toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case TFieldType::ftTime: {
        const QTime time = value.toTime();
        const QByteArray text = time.toString(time.msec() ? QStringLiteral("HH:mm:ss.zzz")
                                                          : QStringLiteral("HH:mm:ss")).toUtf8();
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case TFieldType::ftDateTime: {
        const QDateTime stamp = value.toDateTime();
        const QByteArray text =
            stamp.toString(stamp.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                               : QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case TFieldType::ftBytes: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

void RaiseSQLiteError(sqlite3* db, const QString& what)
{
    const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    throw EDatabaseError(what.isEmpty() ? message : what + QLatin1String(": ") + message);
}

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
        FPending = StepStatement();
    } catch (...) {
        sqlite3_finalize(FStatement);
        if (FOwnConnection)
            sqlite3_close(FDb);
        throw;
    }
    for (int i = 0; i < columns; ++i) {
        TFieldDef& def = FDefs[i];
        if (def.DataType == TFieldType::ftUnknown)
            def.DataType = FPending ? KindOfStorage(sqlite3_column_type(statement, i))
                                    : TFieldType::ftString;
    }
}

TSQLiteCursor::~TSQLiteCursor()
{
    sqlite3_finalize(FStatement);
    if (FOwnConnection)
        sqlite3_close(FDb);
}

bool TSQLiteCursor::StepStatement()
{
    if (FDone)
        return false;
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
    if (!Step())
        return false;
    row.resize(FDefs.size());
    for (int i = 0; i < FDefs.size(); ++i)
        row[i] = Value(i);
    return true;
}

bool TSQLiteCursor::Step()
{
    if (FPending) {
        FPending = false;
        return true;
    }
    return StepStatement();
}

QVariant TSQLiteCursor::Value(int column) const
{
    return ValueOf(RawValue(column), column);
}

TRawValue TSQLiteCursor::RawValue(int column) const
{
    if (column < 0 || column >= FDefs.size())
        return {};
    return SQLiteColumnValue(FStatement, column, FDefs.at(column).DataType);
}

QVariant TSQLiteCursor::ValueOf(const TRawValue& raw, int column) const
{
    return ConvertSQLiteValue(raw, FDefs.value(column).DataType);
}
