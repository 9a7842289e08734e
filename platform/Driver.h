#pragma once

#include "Cursor.h"

#include <QString>
#include <QStringList>

#include <memory>

struct TAliasInfo;
class TLocalSQL;

// What the engine needs of each kind of database: its table names, a table
// opened for reading, and a table made available to the local SQL engine.
class TDriver {
public:
    virtual ~TDriver() = default;

    // The tables of Database, in the driver's order.
    virtual QStringList TableNames(const TAliasInfo& database, bool extensions,
                                   bool systemTables) = 0;
    // Raises EDatabaseError naming the table when there is none.
    virtual std::unique_ptr<TCursor> OpenTable(const TAliasInfo& database,
                                               const QString& tableName) = 0;
    // Makes the table readable by Engine's connection and returns the SQL
    // that names it there ("main"."file:/data/customer.db", "db1"."ORDERS").
    virtual QString PrepareForSQL(TLocalSQL& engine, const TAliasInfo& database,
                                  const QString& tableName) = 0;
};

// The driver of that name (STANDARD, SQLITE, ...); null when there is none.
TDriver* FindDriver(const QString& name);
