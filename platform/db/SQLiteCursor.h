#pragma once

#include "Cursor.h"
#include "Driver.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

// A cursor over a prepared SQLite statement. Field kinds come from the
// declared types of the columns a result column reads; a computed column
// (COUNT(*), an expression) takes the kind of its first value.
class TSQLiteCursor : public TCursor {
public:
    // Takes Statement; with OwnConnection the cursor also closes Db.
    TSQLiteCursor(sqlite3* db, sqlite3_stmt* statement, bool ownConnection);
    ~TSQLiteCursor() override;

    QList<TFieldDef> FieldDefs() const override { return FDefs; }
    bool Next(QVariantList& row) override;
    bool Step() override;
    QVariant Value(int column) override;
    bool HasRawValues() const override { return true; }
    TRawValue RawValue(int column) override;
    QVariant ValueOf(const TRawValue& raw, int column) const override;

    // The time each stretch of stepping may take.
    void SetLimit(const TStatementLimit& limit) { FLimit = limit; }

private:
    // Steps the statement; true with a row, false at the end.
    bool StepStatement();

    sqlite3* FDb;
    sqlite3_stmt* FStatement;
    bool FOwnConnection;
    QList<TFieldDef> FDefs;
    bool FPending = false; // a row has been stepped to but not handed out
    bool FDone = false;
    TStatementLimit FLimit;
};

namespace orvoquery {

// Has Db's statements ask the engine's current work (TLongWork) now and
// then whether to stop, so that a cancel or a time limit interrupts them.
void WatchSQLiteConnection(sqlite3* db);

// The most memory the SQLite engine of the program may take, in bytes, so
// that a runaway statement ends with an error instead of exhausting the
// machine: ORVOQUERY_MEMORY_LIMIT_MB when set, otherwise half the
// machine's memory (at least 1 GB). Applied by the first connection.
qint64 SQLiteMemoryLimit();
// Sets it (bytes; 0 for none) for every SQLite connection of the program.
void SetSQLiteMemoryLimit(qint64 bytes);

// The field kind of a declared SQL type ("VARCHAR(40)", "DATE", ...), with
// its size for texts; ftUnknown for an empty declaration.
TFieldDef FieldDefOfDeclType(const QString& name, const QString& declType);

// The kind of a computed column whose first value is of SQLite's storage
// class Storage (SQLITE_INTEGER, ...).
TFieldType FieldKindOfStorage(int storage);

// The declared type that holds values of Def, for tables the engine makes.
QString DeclTypeOfFieldDef(const TFieldDef& def);

// Column of the row Statement stands on, as a cursor of fields of kind
// Type hands it out: decimals as text, bytes as a blob.
TRawValue SQLiteColumnValue(sqlite3_stmt* statement, int column, TFieldType type);
// The same for a value SQLite hands over (a function's or a filter's
// argument); the view lives as long as the value.
TRawValue SQLiteValue(sqlite3_value* value, TFieldType type);
// The Qt value of Raw for a field of kind Type; a value that does not fit
// the kind comes as it is stored.
QVariant ConvertSQLiteValue(const TRawValue& raw, TFieldType type);

} // namespace orvoquery

// A value as a table of the engine holds it: what BindSQLiteValue stores
// for a Qt value of a field kind, before the column's affinity is applied.
struct TStoredValue {
    TRawValue::TKind Kind = TRawValue::rvNull;
    qint64 Integer = 0;
    double Real = 0;
    QByteArray Bytes; // text in UTF-8, or a blob

    TRawValue View() const { return {Kind, Integer, Real, Bytes}; }
    static TStoredValue CopyOf(const TRawValue& raw) { return {raw.Kind, raw.Integer, raw.Real, raw.Bytes.toByteArray()}; }
};

namespace orvoquery {

// Value of a field of kind Type as it is bound into the engine's tables.
TStoredValue BoundValue(TFieldType type, const QVariant& value);
// Value as a column declared for Type holds it once SQLite's type affinity
// has been applied ("12.50" in a DECIMAL column is the number 12.5).
TStoredValue StoredValue(TFieldType type, const QVariant& value);

// Text that SQLite takes for a number in a column of numeric affinity
// (blanks around, a sign, digits with at most one point, an exponent), as
// an integer when it is written as one and fits.
bool ParseSQLiteNumber(const QByteArray& text, TStoredValue& number);

// Binds Value, of kind Type, to parameter Index (1-based).
void BindSQLiteValue(sqlite3_stmt* statement, int index, TFieldType type, const QVariant& value);

// Raises EDatabaseError with the connection's last error, prefixed.
[[noreturn]] void RaiseSQLiteError(sqlite3* db, const QString& what = QString());

// Runs Sql, statements that give no rows, on Db; raises EDatabaseError
// with SQLite's message when one fails.
void ExecSQLite(sqlite3* db, const QString& sql);

} // namespace orvoquery
