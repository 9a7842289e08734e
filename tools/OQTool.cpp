// oqtool: the query definition from the command line.
//
//   oqtool sql FILE.oqf [--driver ALIAS=NAME ...]   the SQL text the file makes
//   oqtool dump FILE.oqf                             the definition as text

#include "Exception.h"
#include "OrvoQuery.h"
#include "Session.h"

#include <QCoreApplication>
#include <QMap>
#include <QStringList>
#include <QTextStream>

namespace {

// Answers the drivers named on the command line and STANDARD for every other
// alias, so the SQL of a file can be seen without any engine configuration.
class TCommandLineSession : public TSession {
public:
    QMap<QString, QString> Drivers;

    QString GetAliasDriverName(const QString& alias) const override
    {
        return Drivers.value(alias, QStringLiteral("STANDARD"));
    }
};

const char kUsage[] =
    "usage: oqtool sql FILE.oqf [--driver ALIAS=NAME ...]\n"
    "       oqtool dump FILE.oqf\n";

QString Quote(const QString& text)
{
    return u'"' + text + u'"';
}

QString CodeText(const QStringList& items, int index)
{
    return index >= 0 && index < items.size() ? items.at(index) : QStringLiteral("unknown");
}

void Dump(TOrvoQuery& query, QTextStream& out)
{
    out << "Version " << query.Version() << "\n";
    out << "Duplicate " << (query.Duplicate() ? "true" : "false") << "\n";

    const TOQList& tables = query.OQTables();
    out << "Tables " << tables.Count() << "\n";
    for (int i = 0; i < tables.Count(); ++i) {
        const auto* r = tables.At<TOQTableRec>(i);
        out << "  " << i << ": Database " << Quote(r->Database.Text()) << ", TableName "
            << Quote(r->TableName.Text()) << ", Alias " << Quote(r->Alias.Text()) << "\n";
    }
    const TOQList& links = query.OQTableLinks();
    out << "Links " << links.Count() << "\n";
    for (int i = 0; i < links.Count(); ++i) {
        const auto* r = links.At<TOQLinkRec>(i);
        out << "  " << i << ": " << r->FromAlias.Text() << "." << r->FromField.Text() << " -> "
            << r->ToAlias.Text() << "." << r->ToField.Text() << ", JoinKind " << r->JoinKind
            << " " << CodeText(JoinKindItems(), r->JoinKind) << "\n";
    }
    const TOQList& fields = query.OQFields();
    out << "Fields " << fields.Count() << "\n";
    for (int i = 0; i < fields.Count(); ++i) {
        const auto* r = fields.At<TOQFieldRec>(i);
        out << "  " << i << ": SelectExpr " << Quote(r->SelectExpr.Text()) << ", ColumnName "
            << Quote(r->ColumnName.Text()) << "\n";
    }
    const TOQList& criterias = query.OQCriterias();
    out << "Criterias " << criterias.Count() << "\n";
    for (int i = 0; i < criterias.Count(); ++i) {
        const auto* r = criterias.At<TOQCriteriaRec>(i);
        out << "  " << i << ": " << (r->CriteriaWith ? "OR" : "AND") << " FieldName "
            << Quote(r->FieldName.Text()) << ", Command " << r->Command << " "
            << (r->Command == cmNone ? QStringLiteral("none") : CodeText(CommandItems(), r->Command - 1))
            << ", Value1 " << Quote(r->Value1.Text()) << ", Value2 " << Quote(r->Value2.Text())
            << "\n";
    }
    const TOQList& groups = query.OQGroups();
    out << "Groups " << groups.Count() << "\n";
    for (int i = 0; i < groups.Count(); ++i)
        out << "  " << i << ": " << Quote(groups.At<TOQGroupRec>(i)->ColumnName.Text()) << "\n";
    const TOQList& sorts = query.OQSorts();
    out << "Sorts " << sorts.Count() << "\n";
    for (int i = 0; i < sorts.Count(); ++i) {
        const auto* r = sorts.At<TOQSortRec>(i);
        out << "  " << i << ": " << Quote(r->ColumnName.Text()) << " "
            << (r->Direction == sdAscending ? "ASC" : r->Direction == sdDescending ? "DESC" : "?")
            << "\n";
    }
}

int Run(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() < 2) {
        err << kUsage;
        return 2;
    }
    const QString& command = args.at(0);
    const QString& fileName = args.at(1);
    TCommandLineSession session;
    for (int i = 2; i < args.size(); ++i) {
        const qsizetype equals = i + 1 < args.size() ? args.at(i + 1).indexOf(u'=') : -1;
        if (args.at(i) != QLatin1String("--driver") || equals <= 0 || command != QLatin1String("sql")) {
            err << kUsage;
            return 2;
        }
        const QString& pair = args.at(++i);
        session.Drivers.insert(pair.left(equals), pair.mid(equals + 1));
    }

    if (command != QLatin1String("sql") && command != QLatin1String("dump")) {
        err << kUsage;
        return 2;
    }
    TOrvoQuery query;
    query.SetDBSession(&session);
    query.LoadFromFile(fileName);
    if (command == QLatin1String("sql")) {
        for (const QString& line : query.SQL().Lines())
            out << line << "\n";
    } else {
        Dump(query, out);
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        return Run(app.arguments().mid(1), out, err);
    } catch (const Exception& e) {
        out.flush();
        err << e.Message() << "\n";
        return 1;
    }
}
