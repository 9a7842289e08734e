#pragma once

#include <QString>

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
// as alias, cut as a table record cuts it. A file that holds several tables
// (an Access or a SQLite database) raises an Exception that says so and
// names the way to reach its tables: an alias with its driver.
TOQTableChoice TableOfDatabaseFile(const QString& path);

// The alias the add-table dialog proposes for a table name: the name
// before its extension for ".db" and ".dbf" files, otherwise the name with
// every blank and full stop removed ("Order Details" gives OrderDetails,
// "a.b.db" gives abdb).
QString ProposeTableAlias(const QString& tableName);

// How SQL names a table picked as a file of a directory: its path as an SQL
// text literal, an apostrophe in it written twice so it cannot end the
// literal early. Generation and the value picker share it, so both read
// the very same file.
QString TableFileLiteral(const QString& directory, const QString& tableName);

// Text as a record field of Capacity bytes holds it, so that what a list
// shows and what the record stores are the same text.
QString CutToRecord(const QString& text, int capacity);
