#include "Driver.h"

#include "SQLiteDriver.h"
#include "StandardDriver.h"

TDriver* FindDriver(const QString& name)
{
    static TStandardDriver standard;
    static TSQLiteDriver sqlite;
    if (name == QLatin1String("STANDARD"))
        return &standard;
    if (name == QLatin1String("SQLITE"))
        return &sqlite;
    return nullptr;
}
