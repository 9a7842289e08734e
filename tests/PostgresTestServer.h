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

// The shards of the server (.ci/run starts two, through
// scripts/pg-clusters): OQ_TEST_PG_SHARDS lists them as
// "server=port,server=port", each the foreign server (postgres_fdw) through
// which the test database reaches the shard, and the port of the shard
// itself, which has the server's host, database and user. Empty when no
// shards are configured.
inline QMap<QString, QString> ShardPorts()
{
    QMap<QString, QString> ports;
    if (ServerParams().isEmpty())
        return {};
    for (const QByteArray& shard : qgetenv("OQ_TEST_PG_SHARDS").split(',')) {
        const qsizetype equals = shard.indexOf('=');
        if (equals > 0)
            ports.insert(QString::fromUtf8(shard.left(equals)), QString::fromUtf8(shard.mid(equals + 1)));
    }
    return ports;
}

// A libpq connection string for the shard listening on Port, for setting
// up its data directly.
inline QByteArray ShardConnectionInfo(const QString& port)
{
    const QMap<QString, QString> p = ServerParams();
    return QStringLiteral("host='%1' port='%2' dbname='%3' user='%4'")
        .arg(p["host"], port, p["database"], p["user"])
        .toUtf8();
}
