#include "Driver.h"

#include "AliasInfo.h"
#include "Exception.h"

#include <QHash>

namespace {

QHash<QString, TDriver*>& Registry()
{
    static QHash<QString, TDriver*> drivers;
    return drivers;
}

} // namespace

std::unique_ptr<TCursor> TDriver::ExecuteOnServer(const TAliasInfo& database, const QString&)
{
    throw EDatabaseError(QStringLiteral("Database %1 runs no statements itself").arg(database.Name));
}

void TDriver::CheckOnServer(const TAliasInfo& database, const QString& sql)
{
    ExecuteOnServer(database, sql);
}

bool TDriver::IsTableFileName(const QString&) const
{
    return false;
}

void RegisterDriver(const QString& name, TDriver* driver)
{
    Registry().insert(name, driver);
}

TDriver* FindDriver(const QString& name)
{
    return Registry().value(name);
}
