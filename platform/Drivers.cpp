#include "Driver.h"

#include "AccessDriver.h"
#include "Exception.h"
#include "PostgresDriver.h"
#include "SQLiteDriver.h"
#include "Session.h"
#include "StandardDriver.h"

std::unique_ptr<TCursor> TDriver::ExecuteOnServer(const TAliasInfo& database, const QString&)
{
    throw EDatabaseError(QStringLiteral("Database %1 runs no statements itself").arg(database.Name));
}

TDriver* FindDriver(const QString& name)
{
    static TStandardDriver standard;
    static TSQLiteDriver sqlite;
    static TAccessDriver access;
    static TPostgresDriver postgres;
    if (name == QLatin1String("STANDARD"))
        return &standard;
    if (name == QLatin1String("SQLITE"))
        return &sqlite;
    if (name == QLatin1String("MSACCESS"))
        return &access;
    if (name == QLatin1String("POSTGRESQL"))
        return &postgres;
    return nullptr;
}
