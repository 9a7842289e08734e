#pragma once

#include "Cursor.h"
#include "Driver.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A SELECT whose ORDER BY (and DISTINCT) the engine can do itself: SQLite
// runs the statement without them, and the rows are sorted in memory.
struct TOwnSort {
    struct TTerm {
        QString Name;    // a result column's name, or its number from 1
        int Column = -1; // the result column, once resolved
        bool Descending = false;
    };
    QString Inner; // the statement without DISTINCT and ORDER BY
    bool Distinct = false;
    QList<TTerm> Terms;
    // How many rows the result is expected to have, as far as known (the
    // rows of the largest table read): room for them is made at once.
    qint64 ExpectedRows = 0;
};

namespace orvoquery {

// Sql split into its parts when it is one SELECT [DISTINCT] ... ORDER BY
// whose terms each name a result column, by its name or number, with ASC
// or DESC; nothing when it is anything else (a compound SELECT, a LIMIT,
// an expression or a collation in the ORDER BY, ...).
std::optional<TOwnSort> PlanOwnSort(const QString& sql);

// Sql with the table of the FROM list named Alias (its alias, or its
// quoted name when it has none) moved to the front and joined to the rest
// with CROSS JOIN, which SQLite reads first; empty when the FROM clause is
// anything but a list of tables.
QString JoinFirst(const QString& sql, const QString& alias);

} // namespace orvoquery

// The rows of a statement, read to their end, sorted and de-duplicated as
// SQLite does for ORDER BY and DISTINCT: NULLs first, then numbers by
// value (integers and reals compared exactly), texts byte by byte, blobs.
// Rows that tie on the ORDER BY and differ otherwise come from SQLite in an
// order that depends on its plan: such a result is not taken (Sort gives
// null) and the statement runs as it stands.
class TSortedCursor : public TCursor {
public:
    // Resolves Sort's terms against Inner's result columns and checks that
    // every column compared does so byte by byte (no collation of its
    // own); false when the engine must sort.
    static bool CanSort(sqlite3* db, sqlite3_stmt* inner, TOwnSort& sort);
    // Reads every row of Inner (finalized here) and sorts them; null when
    // rows tie. Raises the engine's error.
    static std::unique_ptr<TSortedCursor> Sort(sqlite3* db, sqlite3_stmt* inner, const TOwnSort& sort);

    QList<TFieldDef> FieldDefs() const override { return FDefs; }
    bool Next(QVariantList& row) override;
    bool Step() override;
    QVariant Value(int column) override;
    bool HasRawValues() const override { return true; }
    TRawValue RawValue(int column) override;
    QVariant ValueOf(const TRawValue& raw, int column) const override;

    qint64 RowCount() const { return qint64(FOrder.size()); }

private:
    // One value as SQLite stored it. Texts and blobs (and the text a
    // decimal column gives for a number) lie in FBytes.
    struct TCell {
        union {
            qint64 Integer;
            double Real;
        };
        quint32 Offset;        // of the bytes in FBytes
        quint32 LengthAndKind; // the bytes' length above the kind (TRawValue::TKind) in the low 3 bits
    };
    TSortedCursor() = default;
    const TCell& Cell(quint32 row, int column) const { return FCells[size_t(row) * size_t(FColumns) + size_t(column)]; }
    QByteArrayView Bytes(const TCell& cell) const;
    // The rows in the order of packed keys made of the leading ORDER BY
    // terms, each row's key left in Keys; empty when no term can be packed.
    std::vector<quint32> PackedOrder(const TOwnSort& sort, quint32 rows, std::vector<quint64>& keys) const;
    // SQLite's comparison of two values with the BINARY collation.
    int Compare(const TCell& a, const TCell& b) const;
    // Whether the two are the very same value (1 and 1.0 are equal, not the same).
    bool Same(const TCell& a, const TCell& b) const;

    QList<TFieldDef> FDefs;
    int FColumns = 0;
    std::vector<TCell> FCells;
    std::vector<char> FBytes;
    std::vector<quint32> FOrder; // the rows handed out, in order
    qint64 FCurrent = -1;
};
