/*
 * Holds the process-wide driver registry, the per-alias statement time limit and the defaults of
 * TDriver's optional methods. The registry is a name-to-driver hash behind a read-write lock, both
 * function-local statics, so drivers may be registered and found from any thread. The defaults
 * build on a driver's required methods. TableEntries lists TableNames as readable tables, and
 * TableFieldDefs opens the table for its field definitions. CheckOnServer runs the statement,
 * which by default raises because a plain driver runs no SQL.
 */
#include "Driver.h"

#include "AliasInfo.h"
#include "Exception.h"
#include "LongWork.h"

#include <QHash>
#include <QReadWriteLock>

#include <algorithm>

using namespace orvoquery;

namespace {

// Drivers are found from every thread that runs queries.
QReadWriteLock& RegistryLock()
{
    static QReadWriteLock lock;
    return lock;
}

QHash<QString, TDriver*>& Registry()
{
    static QHash<QString, TDriver*> drivers;
    return drivers;
}

} // namespace

void TStatementLimit::Apply() const
{
    // An Ms of zero means no limit, so nothing is applied.
    if (Ms > 0)
        TLongWork::Limit(Ms, Message);
}

TStatementLimit TStatementLimit::Of(const QList<TAliasInfo>& databases)
{
    TStatementLimit limit;
    for (const TAliasInfo& database : databases) {
        bool given = false;
        // A missing or non-numeric timeout leaves given false; zero and negative values are
        // skipped as well.
        const double seconds = database.Params.value(QStringLiteral("timeout")).toDouble(&given);
        if (!given || seconds <= 0)
            continue;
        // The value is converted to milliseconds with a minimum of 1, so a tiny timeout still
        // limits. For example, 0.0001 gives 0.1, truncates to 0 and is raised to 1.
        const qint64 ms = qMax<qint64>(1, qint64(seconds * 1000));
        // The smallest limit wins, with its own alias in the message: aliases allowing 30 and 5
        // seconds give 5000 ms.
        if (limit.Ms == 0 || ms < limit.Ms)
            limit = {ms, QStringLiteral("The statement ran longer than the %1 seconds that alias %2 allows "
                                        "(timeout=%1 in the alias file) and was stopped")
                             .arg(database.Params.value(QStringLiteral("timeout")), database.Name)};
    }
    return limit;
}

std::unique_ptr<TCursor> TDriver::ExecuteOnServer(const TAliasInfo& database, const QString&)
{
    throw EDatabaseError(QStringLiteral("Database %1 runs no statements itself").arg(database.Name));
}

void TDriver::CheckOnServer(const TAliasInfo& database, const QString& sql)
{
    // The returned cursor is discarded at once, which closes the statement.
    ExecuteOnServer(database, sql);
}

QList<TTableEntry> TDriver::TableEntries(const TAliasInfo& database, bool extensions, bool systemTables)
{
    QList<TTableEntry> entries;
    for (const QString& name : TableNames(database, extensions, systemTables))
        entries.append({name, QString(), false, true});
    return entries;
}

QList<TFieldDef> TDriver::TableFieldDefs(const TAliasInfo& database, const QString& tableName)
{
    return OpenTable(database, tableName)->FieldDefs();
}

bool TTableKeys::IsUnique(const QStringList& fields) const
{
    const auto covers = [&](const QStringList& key) {
        // An empty key covers nothing, so a table without a primary key is never unique by it.
        return !key.isEmpty() && std::all_of(key.cbegin(), key.cend(), [&](const QString& field) {
            return fields.contains(field, Qt::CaseInsensitive);
        });
    };
    return covers(PrimaryKey) || std::any_of(UniqueKeys.cbegin(), UniqueKeys.cend(), covers);
}

TTableKeys TDriver::TableKeys(const TAliasInfo&, const QString&)
{
    return {};
}

QString TDriver::StatementOnServer(const TAliasInfo&, const QString& sql)
{
    return sql;
}

bool TDriver::IsTableFileName(const QString&) const
{
    return false;
}

void orvoquery::RegisterDriver(const QString& name, TDriver* driver)
{
    const QWriteLocker locked(&RegistryLock());
    // insert replaces an earlier driver of the same name; the registry keeps the pointer without
    // owning it.
    Registry().insert(name, driver);
}

TDriver* orvoquery::FindDriver(const QString& name)
{
    const QReadLocker locked(&RegistryLock());
    // value returns nullptr for an unknown name.
    return Registry().value(name);
}
