#pragma once

#include "Exception.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TOrvoQuery;
class TSession;

// Why a statement cannot become a definition, and where: Position is the
// offset of the character at fault in the statement, Line and Column
// count from 1.
class ESQLImportError : public orvoquery::Exception {
public:
    ESQLImportError(const QString& sql, qsizetype position, const QString& reason);

    qsizetype Position;
    int Line;
    int Column;
    QString Reason;
};

// A table a name was found as: its database (alias) and its name there.
struct TOQTableMatch {
    QString Database;
    QString TableName;
};

// How the import finds the database of a table that the statement names
// without one ([ORDERS], "Orders", orders).
struct TOQTableResolver {
    // The databases (aliases) that hold a table of that name, letter case
    // ignored, each with the table's name as it has it.
    std::function<QList<TOQTableMatch>(const QString& tableName)> Find;
    // Picks one of several databases; an empty answer gives up the import.
    // Unset, several databases are refused with their names.
    std::function<QString(const QString& tableName, const QStringList& databases)> Choose;
    // The names of the fields of a table, asked when a name of the
    // statement could be a field or an output column; no answer when they
    // cannot be read. Unset, no table's fields are known.
    std::function<std::optional<QStringList>(const TOQTableMatch& table)> Fields;
    // The driver of a database (MSACCESS, SQLITE, ...); unset or empty when
    // not known.
    std::function<QString(const QString& database)> Driver;
};

// The aliases of Session, asked for their tables once per import (an
// alias that cannot be read is passed over), and the engine asked for a
// table's fields.
TOQTableResolver SessionTableResolver(TSession& session);

// Turns a SELECT statement into the definition of Target: its tables with
// their aliases, links (conditions between fields of two tables in WHERE,
// INNER, LEFT and RIGHT JOIN ... ON), output fields and their column
// names, criteria joined by AND and OR (WHERE, then HAVING), groups,
// sorts and DISTINCT. Both of the definition's own dialects are read, and
// the plain forms of other tools: "quoted" and [bracketed] names, JOIN,
// table.column without quotes, and Access's joins in parentheses,
// parentheses around conditions and #m/d/yyyy# dates. Names resolve as SQL
// resolves them (a name alone in WHERE and GROUP BY is the field of the one
// table that has it, asked of the resolver; in ORDER BY and HAVING the
// output column first). What a definition cannot hold (UNION, WITH, a
// subquery in FROM, window functions, LIMIT, a join condition that no link
// holds, conditions grouped otherwise than AND before OR, parentheses
// nested over 1000 deep) raises ESQLImportError and leaves Target as it
// was: a statement is imported whole or not at all.
void ImportSQL(const QString& sql, TOrvoQuery& target, const TOQTableResolver& resolver);
