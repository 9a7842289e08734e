// oqtool: the query definition from the command line.
//
//   oqtool sql FILE.oqf [--driver ALIAS=NAME ...]   the SQL text the file makes
//   oqtool dump FILE.oqf                             the definition as text

#include "Exception.h"
#include "OQDescription.h"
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
        out << DescribeDefinition(query);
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
