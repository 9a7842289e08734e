#pragma once

#include "Cursor.h"

struct sqlite3;
struct sqlite3_stmt;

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
    QVariant Value(int column) const override;
    bool HasRawValues() const override { return true; }
    TRawValue RawValue(int column) const override;
    QVariant ValueOf(const TRawValue& raw, int column) const override;

private:
    // Steps the statement; true with a row, false at the end.
    bool StepStatement();

    sqlite3* FDb;
    sqlite3_stmt* FStatement;
    bool FOwnConnection;
    QList<TFieldDef> FDefs;
    bool FPending = false; // a row has been stepped to but not handed out
    bool FDone = false;
};

// The field kind of a declared SQL type ("VARCHAR(40)", "DATE", ...), with
// its size for texts; ftUnknown for an empty declaration.
TFieldDef FieldDefOfDeclType(const QString& name, const QString& declType);

// The declared type that holds values of Def, for tables the engine makes.
QString DeclTypeOfFieldDef(const TFieldDef& def);

// Column of the row Statement stands on, as a cursor of fields of kind
// Type hands it out: decimals as text, bytes as a blob.
TRawValue SQLiteColumnValue(sqlite3_stmt* statement, int column, TFieldType type);
// The Qt value of Raw for a field of kind Type; a value that does not fit
// the kind comes as it is stored.
QVariant ConvertSQLiteValue(const TRawValue& raw, TFieldType type);

// Binds Value, of kind Type, to parameter Index (1-based).
void BindSQLiteValue(sqlite3_stmt* statement, int index, TFieldType type, const QVariant& value);

// Raises EDatabaseError with the connection's last error, prefixed.
[[noreturn]] void RaiseSQLiteError(sqlite3* db, const QString& what = QString());
