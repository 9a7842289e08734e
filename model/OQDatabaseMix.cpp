#include "OQDatabaseMix.h"

#include "Exception.h"
#include "OQList.h"
#include "OQRecords.h"
#include "OQTableChoice.h"
#include "Session.h"

#include <QHash>
#include <QList>

using namespace orvoquery;

namespace {

struct TMixTable {
    QString Database;
    QString TableName;
    QString Alias;
    bool Folder = false;
    bool Access = false;
};

bool IsAccessAlias(const TSession& session, const QString& alias)
{
    try {
        return session.GetAliasDriverName(alias) == QLatin1String("MSACCESS");
    } catch (const Exception&) {
        return false; // an alias that is gone is reported where its table is read
    }
}

// A database as the message names it.
QString DatabaseWords(const TMixTable& table)
{
    if (table.Folder)
        return QStringLiteral("the folder %1").arg(table.Database);
    if (table.Access)
        return QStringLiteral("the Access database %1").arg(table.Database);
    return table.Database;
}

QString MixMessage(const TMixTable& table, const TMixTable& other)
{
    return QStringLiteral("The table %1 of %2 cannot be joined with tables of %3 in one query: a query on an "
                          "Access database reads that database alone.")
        .arg(table.TableName, DatabaseWords(table), DatabaseWords(other));
}

} // namespace

TOQDatabaseMix FindDatabaseMix(const TSession& session, const TOQList& tables, const TOQTableChoice* added)
{
    QList<TMixTable> all;
    all.reserve(tables.Count() + 1);
    const auto take = [&all](const TOQTableRec& table) {
        all.append({table.Database.Text(), table.TableName.Text(), table.Alias.Text(), table.IsDirectory()});
    };
    for (int i = 0; i < tables.Count(); ++i)
        take(tables.Read<TOQTableRec>(i));
    if (added)
        take(MakeTableRec(added->Database, added->TableName, added->Alias));

    // Each alias's driver is asked once: a definition of many tables of a
    // server alias asks no more than one of few.
    QHash<QString, bool> access;
    int firstAccess = -1;
    int firstTable = -1;
    for (int i = 0; i < all.size(); ++i) {
        TMixTable& table = all[i];
        // A table without a database names none in the statement and
        // reads nothing.
        if (table.Database.isEmpty())
            continue;
        if (!table.Folder) {
            if (!access.contains(table.Database))
                access.insert(table.Database, IsAccessAlias(session, table.Database));
            table.Access = access.value(table.Database);
        }
        // Before the first Access table every table is of another kind of
        // database, so an Access table after one of them mixes too.
        int other = -1;
        if (firstAccess >= 0 && all.at(firstAccess).Database != table.Database)
            other = firstAccess;
        else if (firstAccess < 0 && table.Access && firstTable >= 0)
            other = firstTable;
        if (other >= 0)
            return {i, table.Alias, MixMessage(table, all.at(other))};
        if (firstTable < 0)
            firstTable = i;
        if (table.Access && firstAccess < 0)
            firstAccess = i;
    }
    return {};
}
