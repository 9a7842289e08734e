#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A session of the database engine: the aliases it knows, each with the name
// of its driver.
class TSession {
public:
    TSession() = default;
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;
    virtual ~TSession() = default;

    // Adds an alias, or gives a known one another driver.
    void AddAlias(const QString& name, const QString& driver);
    QStringList GetAliasNames() const;

    // The driver of Alias, for example STANDARD or MSACCESS. A name that is
    // no alias (a directory path included) raises EDatabaseError
    // "Invalid alias name %s".
    virtual QString GetAliasDriverName(const QString& alias) const;

private:
    QList<QPair<QString, QString>> FAliases; // name, driver; in the order added
};

// The default session of the program.
TSession& Session();
