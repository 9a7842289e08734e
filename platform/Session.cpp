#include "Session.h"

#include "Exception.h"

void TSession::AddAlias(const QString& name, const QString& driver)
{
    for (auto& alias : FAliases) {
        if (alias.first == name) {
            alias.second = driver;
            return;
        }
    }
    FAliases.append({name, driver});
}

QStringList TSession::GetAliasNames() const
{
    QStringList names;
    for (const auto& alias : FAliases)
        names.append(alias.first);
    return names;
}

QString TSession::GetAliasDriverName(const QString& alias) const
{
    for (const auto& known : FAliases) {
        if (known.first == alias)
            return known.second;
    }
    throw EDatabaseError(FormatMessage("Invalid alias name %s", {alias}));
}

TSession& Session()
{
    static TSession session;
    return session;
}
