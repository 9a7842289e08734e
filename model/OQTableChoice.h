#pragma once

#include "FileDialogs.h"

#include <QString>

class TSession;

// A table as the user picks it for a query: the database (an alias, or a
// directory ending in "/"), the table's name there and its alias inside the
// query. Shared by the editor's Tables page and the add-table dialog.
struct TOQTableChoice {
    QString Database;
    QString TableName;
    QString Alias;
};

// The table that a database file chosen in a file dialog stands for: its
// folder with the final "/" as database, its file name with the extension
// as table name, the file name without the extension (from its last ".")
// made an alias by MakeAliasName. A file that holds several tables
// (an Access or a SQLite database) raises an Exception that says so and
// names the way to reach its tables: an alias with its driver.
TOQTableChoice TableOfDatabaseFile(const QString& path);

// The driver that reads a database file of several tables, told by its
// content, whatever its extension: "SQLITE" ("SQLite format 3" at its
// start) or "MSACCESS" ("Standard Jet DB" or "Standard ACE DB" at byte 4);
// empty for a file of one table (or none that can be read).
QString DatabaseFileDriver(const QString& path);

// The alias of Session whose database is the file at Path (the same file,
// however named); empty when none is.
QString AliasOfDatabaseFile(const TSession& session, const QString& path);

// The alias name proposed for a database file: its base name made an alias
// (MakeAliasName), with a number after it when Session has that name
// already ("nwind", "nwind2", ...).
QString ProposeDatabaseAlias(const TSession& session, const QString& path);

// The file dialog that picks such a file ("Database File..." of the
// add-table dialog, "With Database File" of the Tables page): every kind of
// table file at once first, then each kind.
TFileDialogRequest DatabaseFileRequest();

// The alias the add-table dialog proposes for a table name: the name
// before its extension for ".db" and ".dbf" files, otherwise the whole
// name, made an alias by MakeAliasName ("Order Details" gives
// OrderDetails, "a.b.db" gives abdb, "my orders.db" myorders).
QString ProposeTableAlias(const QString& tableName);

// Name as a name that SQL takes bare on every engine (an alias, a column's
// label): its letters, digits and underscores only, an underscore in front
// of a leading digit, an underscore after a word of SQL (order gives
// order_), cut to the 50 characters a record keeps of such a name; IfEmpty
// as it is when nothing is left.
QString MakeSQLName(const QString& name, const QString& ifEmpty);

// Name as an alias: MakeSQLName, "Tbl" when nothing is left.
QString MakeAliasName(const QString& name);

// Why Alias cannot name a table in a query (empty, more than a record
// holds, a character other than a letter, digit or underscore, a leading
// digit, a word of SQL), as a sentence for the user; empty when it can.
QString AliasProblem(const QString& alias);

// Why a table cannot be added with these names: its alias (AliasProblem),
// a table name or a database (folder) longer than its record field holds,
// which would otherwise be stored cut and name another table. Empty when
// it can.
QString TableProblem(const QString& database, const QString& tableName, const QString& alias);

// Whether Text is stored whole in a record field of Capacity bytes.
bool FitsRecord(const QString& text, int capacity);

// How SQL names a table picked as a file of a directory: its path as an SQL
// text literal, an apostrophe in it written twice so it cannot end the
// literal early. Generation and the value picker share it, so both read
// the very same file.
QString TableFileLiteral(const QString& directory, const QString& tableName);

// Text as a record field of Capacity bytes holds it, so that what a list
// shows and what the record stores are the same text.
QString CutToRecord(const QString& text, int capacity);
