// Reading SELECT statements into definitions (ImportSQL), over any text:
// users paste statements from other tools into it. Every table name is
// found in one alias, or in two so that the choice is made too. A refusal
// names a place inside the text; an accepted statement gives a definition
// whose SQL can be written.

#include "OQSQLImport.h"
#include "OrvoQuery.h"
#include "StringList.h"

#include "FuzzSupport.h"

using namespace orvoquery;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TOQTableResolver resolver;
    resolver.Find = [](const QString& name) {
        QList<TOQTableMatch> matches{{QStringLiteral("DBDEMOS"), name}};
        if (name.size() % 2)
            matches.append({QStringLiteral("OTHER"), name.toUpper()});
        return matches;
    };
    resolver.Choose = [](const QString&, const QStringList& databases) { return databases.back(); };
    // Fields known for some tables and not for others, so that names are
    // resolved every way: as a field, as an output column, or refused.
    resolver.Fields = [](const TOQTableMatch& table) -> std::optional<QStringList> {
        if (table.TableName.size() % 3 == 0)
            return std::nullopt;
        return QStringList{QStringLiteral("A"), QStringLiteral("B"), table.TableName};
    };
    resolver.Driver = [](const QString& database) {
        return database == QLatin1String("OTHER") ? QStringLiteral("MSACCESS") : QStringLiteral("STANDARD");
    };
    TFuzzSession session;
    TOrvoQuery query;
    query.SetDBSession(&session);
    try {
        ImportSQL(sql, query, resolver);
    } catch (const ESQLImportError& e) {
        if (e.Position < 0 || e.Position > sql.size() || e.Line < 1 || e.Column < 1)
            __builtin_trap();
        return 0;
    }
    TStringList lines;
    try {
        query.WriteSQL(lines);
    } catch (const Exception&) {
        // An alias the session does not know, as a definition may name.
    }
    return 0;
}
