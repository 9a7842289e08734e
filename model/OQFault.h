#pragma once

#include <QString>

class TOrvoQuery;

// The part of a query definition that keeps its statement from running.
enum class TOQFaultPart { None, Table, Link, Field, Criteria, Group, Sort, Statement };

// Why a definition's statement cannot run, in the words of the definition:
// which table, link, output field, criterion, group or sort is at fault,
// as its list shows it, and the engine's own message.
struct TOQFault {
    TOQFaultPart Part = TOQFaultPart::None;
    // The record at fault in its list; -1 when the part as a whole is (two
    // criteria that only fail together, output fields that need groups).
    int Index = -1;
    // The record as its list shows it (an alias, a column name, a
    // criterion's line, "CUSTOMER.CustNo = ORDERS.CustNo" for a link).
    QString Line;
    // The engine's message, on one line and cut when it runs long (SQLite
    // quotes the whole rest of a statement after an unclosed literal).
    QString EngineMessage;

    bool IsNone() const { return Part == TOQFaultPart::None; }
    // The words for the user: what is at fault and on which page, then the
    // engine's message.
    QString Text() const;
};

// Asks the engine of Query's tables whether the statement of its
// definition can run (prepared or described, no row read). When it
// cannot, the definition is checked again in parts, tables first, then
// links, output fields and groups, criteria and sorts, each part added to
// those that passed and each of its records tried alone, to name the
// first record at fault. Query itself is not changed.
TOQFault CheckDefinition(TOrvoQuery& query);
