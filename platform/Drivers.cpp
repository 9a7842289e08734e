#include "Driver.h"

#include "AccessDriver.h"
#include "SQLiteDriver.h"
#include "StandardDriver.h"

TDriver* FindDriver(const QString& name)
{
    static TStandardDriver standard;
    static TSQLiteDriver sqlite;
    static TAccessDriver access;
    if (name == QLatin1String("STANDARD"))
        return &standard;
    if (name == QLatin1String("SQLITE"))
        return &sqlite;
    if (name == QLatin1String("MSACCESS"))
        return &access;
    return nullptr;
}
