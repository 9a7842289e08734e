#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>

// One alias of the engine: a name for a database, its driver and the
// driver's parameters (path for file-based drivers; host, port, database
// and user for a server). Never a password: a server's comes from its own
// sources (libpq's password file) or, asked for at connect, from the host
// program's Password provider, and is never kept.
struct TAliasInfo {
    QString Name;
    QString Driver;
    QMap<QString, QString> Params;
    std::function<QByteArray(const QString& alias)> Password = nullptr;

    QString Path() const { return Params.value(QStringLiteral("path")); }
};

// What the local SQL engine asks of its session: the database that an
// alias or a directory path stands for. The session owns the engine, so the
// engine sees the session only through this.
class TDatabaseResolver {
public:
    // Raises EDatabaseError "Invalid alias name %s" for a name that is no
    // alias.
    virtual TAliasInfo GetAliasInfo(const QString& alias) const = 0;
    // An alias, or a directory path (ending in "/" or "\"), which is read
    // by the STANDARD driver.
    virtual TAliasInfo ResolveDatabase(const QString& database) const = 0;

protected:
    ~TDatabaseResolver() = default;
};
