#pragma once

#include <QString>

class TOQList;
class TSession;
struct TOQTableChoice;

// A table that cannot be in one query with the tables before it. The
// statement of a definition with a table of an Access alias is written in
// Access's own dialect ([ORDERS], no database named) and runs against that
// one Access database, so such a definition takes every table from that
// alias: a table of any other database (another Access alias, a desktop
// alias, a folder, SQLite, a server) would be read from the Access
// database under its name, or not at all.
struct TOQDatabaseMix {
    // The table at fault, by its place in the list of tables; the list's
    // count for a table about to be added. -1 when no table is.
    int Index = -1;
    // The table's alias in the query.
    QString Alias;
    // The words for the user, naming the table and both databases.
    QString Message;

    bool IsNone() const { return Index < 0; }
};

// The first table of Tables, then Added (when given), that is of another
// database than an Access table before it, or an Access table after a
// table of another database. Session tells which aliases are Access
// databases; an alias it does not know counts as another database.
TOQDatabaseMix FindDatabaseMix(const TSession& session, const TOQList& tables, const TOQTableChoice* added = nullptr);
