#pragma once

// The MariaDB server of the tests and benchmarks comes from the environment
// (.ci/run starts one through scripts/mariadb-server): OQ_TEST_MARIADB_HOST,
// _PORT, _DATABASE and _USER, and OQ_TEST_MARIADB_OPTIONS, the option file
// that holds the password (read by the server's own client and by the
// MARIADB driver, never put in an alias). OQ_TEST_ODBC_DSN names the same
// database as a data source of unixODBC (its file, ODBCINI, holds the
// password).

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

// The alias parameters of the server; empty when no server is configured.
inline QMap<QString, QString> MariaDBParams()
{
    QMap<QString, QString> params;
    for (const char* key : {"host", "port", "database", "user"}) {
        const QByteArray value = qgetenv(QByteArray("OQ_TEST_MARIADB_") + QByteArray(key).toUpper());
        if (value.isEmpty())
            return {};
        params.insert(key, QString::fromUtf8(value));
    }
    params.insert("optionfile", QString::fromUtf8(qgetenv("OQ_TEST_MARIADB_OPTIONS")));
    return params;
}

inline QMap<QString, QString> OdbcParams()
{
    if (MariaDBParams().isEmpty() || qgetenv("OQ_TEST_ODBC_DSN").isEmpty())
        return {};
    return {{"dsn", QString::fromUtf8(qgetenv("OQ_TEST_ODBC_DSN"))}};
}

// Runs Sql through the server's own client (mariadb, batch mode, no column
// names): Rows receives the rows it prints, each with its values joined by
// "|" (NULL as "NULL"); false, with the client's message in Error, when it
// fails.
inline bool RunMariaDBClient(const QString& sql, QStringList& rows, QString& error)
{
    const QMap<QString, QString> params = MariaDBParams();
    QProcess client;
    client.start("mariadb", {"--defaults-file=" + params.value("optionfile"), "--batch", "--skip-column-names",
                             "--raw", "--database=" + params.value("database")});
    client.write(sql.toUtf8());
    client.closeWriteChannel();
    client.waitForFinished(600000);
    rows.clear();
    for (const QByteArray& line : client.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            rows.append(QString::fromUtf8(line).replace(u'\t', u'|'));
    }
    error = QString::fromUtf8(client.readAllStandardError());
    return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}
