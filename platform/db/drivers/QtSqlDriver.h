#pragma once

#include "Driver.h"

#include <QSqlDatabase>

// Databases reached through Qt SQL's drivers, which run the statements
// themselves:
//   MARIADB (also MYSQL): a MariaDB or MySQL server named by the alias's
//     host, port (or socket), database and user. The password comes from
//     the host program's provider, else from the option file the alias's
//     optionfile= names (~/.my.cnf unless given; its [client] group), else
//     from MYSQL_PWD; never from the alias.
//   ODBC: a data source of unixODBC, by the alias's dsn= (the DSN's own
//     file holds its password) or connection= (a whole connection string).
//   QTSQL: a connection the host program opened itself and gave the
//     session (TSession::AddConnection); the alias's connection= names it.
// Every statement runs on a connection of the engine's own, opened for it
// and read-only: the server refuses any write.
class TQtSqlDriver : public TDriver {
public:
    enum class TKind { MariaDB, Odbc, Host };
    explicit TQtSqlDriver(TKind kind) : FKind(kind) {}

    QStringList TableNames(const TAliasInfo& database, bool extensions, bool systemTables) override;
    QList<TTableEntry> TableEntries(const TAliasInfo& database, bool extensions, bool systemTables) override;
    QList<TFieldDef> TableFieldDefs(const TAliasInfo& database, const QString& tableName) override;
    // The primary key from the driver; foreign and unique keys from the
    // catalog of a server that speaks MySQL.
    TTableKeys TableKeys(const TAliasInfo& database, const QString& tableName) override;
    std::unique_ptr<TCursor> OpenTable(const TAliasInfo& database, const QString& tableName) override;
    // Raises: the server's tables are read on the server, never loaded.
    QString PrepareForSQL(TLocalSQL& engine, const TAliasInfo& database, const QString& tableName) override;

    bool RunsSQL() const override { return true; }
    std::unique_ptr<TCursor> ExecuteOnServer(const TAliasInfo& database, const QString& sql) override;
    void CheckOnServer(const TAliasInfo& database, const QString& sql) override;
    QString StatementOnServer(const TAliasInfo& database, const QString& sql) override;

    // The password of a MariaDB alias's option file: the last password= of
    // its [client] group, unquoted; empty when there is none.
    static QByteArray OptionFilePassword(const QString& path);

private:
    TKind FKind;
};

class TSession;

namespace orvoquery {

// Gives Session the program's own open connection under the alias Alias
// (driver QTSQL), so that a program that holds its connection needs no
// alias file. Queries run on a copy of it opened again, read-only; the
// program's connection, its transactions and settings stay as they are.
// Connection must stay known to Qt SQL (not removed) while the alias is
// used.
void AddConnection(TSession& session, const QString& alias, const QSqlDatabase& connection);

} // namespace orvoquery
