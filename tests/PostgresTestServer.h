#pragma once

// The PostgreSQL server of the tests and benchmarks comes from the
// environment (.ci/run starts one): OQ_TEST_PG_HOST, OQ_TEST_PG_PORT,
// OQ_TEST_PG_DATABASE and OQ_TEST_PG_USER; the password from libpq's own
// sources (PGPASSFILE in CI), never from here.

#include <QByteArray>
#include <QMap>
#include <QString>

// The alias parameters of the server; empty when no server is configured.
inline QMap<QString, QString> ServerParams()
{
    QMap<QString, QString> params;
    for (const char* key : {"host", "port", "database", "user"}) {
        const QByteArray value = qgetenv(QByteArray("OQ_TEST_PG_") + QByteArray(key).toUpper());
        if (value.isEmpty())
            return {};
        params.insert(key, QString::fromUtf8(value));
    }
    return params;
}

// The same as a libpq connection string, for setting up data directly.
inline QByteArray ConnectionInfo()
{
    const QMap<QString, QString> p = ServerParams();
    return QStringLiteral("host='%1' port='%2' dbname='%3' user='%4'")
        .arg(p["host"], p["port"], p["database"], p["user"])
        .toUtf8();
}
