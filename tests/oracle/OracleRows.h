#pragma once

// The rows of one statement on one engine, as text, and how two such row
// sets are compared.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TOrvoQuery;

struct TOracleRows {
    std::vector<QStringList> Rows; // cells normalised (OracleCell)
    QString Error;                 // the engine's or client's message; Rows empty then
    bool Failed() const { return !Error.isEmpty(); }
};

// The text a NULL cell is compared as: no value of the data looks so.
inline const QString& OracleNull()
{
    static const QString null = QStringLiteral("<NULL>");
    return null;
}

// A cell as it is compared. Engines legitimately write one number in
// several forms: SQLite's CLI writes a whole REAL as 5.0, AsString as 5,
// PostgreSQL writes AVG as 2.5000000000000000 and MariaDB as 2.5000, and a
// SUM of fractions ends in different last bits where engines add in
// another order. A cell that reads whole as a number is therefore
// compared as that number to 12 significant digits (-0 as 0). A boolean
// is written True by AsString, t by psql and 1 by sqlite3 and MariaDB
// (whose BOOLEAN is a TINYINT): all are compared as 1, false as 0. Nothing
// else is changed: texts, letter case and dates compare as written.
QString OracleCell(const QString& text);

// Rows with every number cell rounded to Decimals places. MariaDB writes
// the AVG of whole numbers as a decimal of four places
// (div_precision_increment), where the other engines give a double: it is
// compared with them so.
TOracleRows RoundedRows(const TOracleRows& rows, int decimals);

// Rows with every letter beyond ASCII in lower case. SQLite's UPPER and
// LOWER change only A to Z (so do PostgreSQL's under the C collation),
// MariaDB's every letter: MariaDB and SQLite are compared so, A to Z still
// with their case.
TOracleRows FoldedBeyondAscii(const TOracleRows& rows);

// The rows TOrvoQuery reads for its definition: every field's AsString.
TOracleRows BuilderRows(TOrvoQuery& query);

// The rows the engine's own client prints for Sql: sqlite3 on File,
// psql on the PostgreSQL test server, mariadb on the MariaDB one.
TOracleRows SQLiteClientRows(const QString& sql, const QString& file);
TOracleRows PsqlRows(const QString& sql);
TOracleRows MariaDBClientRows(const QString& sql);

// Empty when Left and Right hold the same rows: in order when Ordered,
// as multisets otherwise; else the first differences, for a failure to
// print.
QString CompareRows(const TOracleRows& left, const TOracleRows& right, bool ordered, const QString& leftName,
                    const QString& rightName);
