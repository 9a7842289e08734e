/*
 * Registers every driver the engine carries under the name an alias gives it, each one a
 * function-local static object, so the pointers handed to RegisterDriver stay valid for the
 * program's life and a later call reuses the same objects.
 */
#include "BuiltInDrivers.h"

#include "AccessDriver.h"
#include "PostgresDriver.h"
#include "QtSqlDriver.h"
#include "SQLiteDriver.h"
#include "StandardDriver.h"

using namespace orvoquery;

void orvoquery::RegisterBuiltInDrivers()
{
    static TStandardDriver standard;
    static TSQLiteDriver sqlite;
    static TAccessDriver access;
    static TPostgresDriver postgres;
    RegisterDriver(QStringLiteral("STANDARD"), &standard);
    RegisterDriver(QStringLiteral("SQLITE"), &sqlite);
    RegisterDriver(QStringLiteral("MSACCESS"), &access);
    RegisterDriver(QStringLiteral("POSTGRESQL"), &postgres);
    // Qt SQL's drivers, loaded when a connection first needs them.
    static TQtSqlDriver mariadb(TQtSqlDriver::TKind::MariaDB);
    static TQtSqlDriver odbc(TQtSqlDriver::TKind::Odbc);
    static TQtSqlDriver host(TQtSqlDriver::TKind::Host);
    RegisterDriver(QStringLiteral("MARIADB"), &mariadb);
    // MYSQL is a second name for the same MariaDB driver object.
    RegisterDriver(QStringLiteral("MYSQL"), &mariadb);
    RegisterDriver(QStringLiteral("ODBC"), &odbc);
    RegisterDriver(QStringLiteral("QTSQL"), &host);
}
