#include "BuiltInDrivers.h"

#include "AccessDriver.h"
#include "PostgresDriver.h"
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
}
