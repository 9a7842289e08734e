// oqtool: query definitions and the database engine from the command line.

#include "AliasFile.h"
#include "BuiltInDrivers.h"
#include "CsvWriter.h"
#include "Exception.h"
#include "Field.h"
#include "LongWork.h"
#include "OQDescription.h"
#include "OQSQLImport.h"
#include "OrvoQuery.h"
#include "Session.h"
#include "Stream.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTextStream>

#include <atomic>
#include <csignal>
#include <optional>

using namespace orvoquery;

namespace {

const char kUsage[] =
    "usage: oqtool COMMAND ... [--aliases FILE]\n"
    "  sql FILE.oqf [--driver ALIAS=NAME ...]  the SQL text the file makes\n"
    "  sql FILE.oqf --as-sent                  the statement as the database receives it\n"
    "  dump FILE.oqf                           the definition as text\n"
    "  run FILE.oqf                            the query's result as CSV\n"
    "  import FILE.sql                         the definition of a SELECT statement, as a\n"
    "                                          query file on standard output (FILE - reads\n"
    "                                          standard input)\n"
    "  aliases                                 the aliases with their drivers (and paths)\n"
    "  tables ALIAS                            the tables of an alias or folder\n"
    "  alias add NAME --driver D [--path P] [--host H] [--port N] [--database DB] [--user U]\n"
    "            [--socket S] [--optionfile F] [--dsn NAME] [--connection TEXT]\n"
    "                                          adds an alias to the alias file\n"
    "  alias remove NAME                       takes an alias out of the alias file\n"
    "The aliases come from FILE (given before or after the command), or else\n"
    "from the user's alias file.\n";

// The configured session, with drivers named on the command line taking
// precedence (to see a file's SQL as another engine would get it).
class TToolSession : public TSession {
public:
    QMap<QString, QString> Drivers;

    QString GetAliasDriverName(const QString& alias) const override
    {
        if (Drivers.contains(alias))
            return Drivers.value(alias);
        return TSession::GetAliasDriverName(alias);
    }
};

struct TUsageError {};

// Takes "--aliases FILE" (or "--aliases=FILE") out of Args wherever it
// stands, before or after the command, as command-line tools allow; none
// when it is not given. Given twice or without a file, it is a usage error.
std::optional<QString> TakeAliasFile(QStringList& args)
{
    const QString option = QStringLiteral("--aliases");
    std::optional<QString> file;
    for (qsizetype i = 0; i < args.size();) {
        QString value;
        if (args.at(i) == option) {
            if (i + 1 >= args.size())
                throw TUsageError();
            value = args.at(i + 1);
            args.remove(i, 2);
        } else if (args.at(i).startsWith(option + u'=')) {
            value = args.at(i).mid(option.size() + 1);
            args.remove(i);
        } else {
            ++i;
            continue;
        }
        if (file || value.isEmpty())
            throw TUsageError();
        file = value;
    }
    return file;
}

// "alias add ..." and "alias remove NAME" on the alias file; the file is
// made when it is not there yet.
int RunAliasCommand(const QStringList& args, const QString& aliasFile)
{
    if (args.value(0) == QLatin1String("remove") && args.size() == 2) {
        TAliasFile::Remove(aliasFile, args.at(1));
        return 0;
    }
    if (args.value(0) != QLatin1String("add") || args.size() < 2 || args.at(1).startsWith(QLatin1String("--")))
        throw TUsageError();
    const QStringList options{QStringLiteral("driver"),   QStringLiteral("path"),       QStringLiteral("host"),
                              QStringLiteral("port"),     QStringLiteral("database"),   QStringLiteral("user"),
                              QStringLiteral("socket"),   QStringLiteral("optionfile"), QStringLiteral("dsn"),
                              QStringLiteral("connection")};
    QMap<QString, QString> params;
    for (qsizetype i = 2; i < args.size(); i += 2) {
        const QString option = args.at(i).startsWith(QLatin1String("--")) ? args.at(i).mid(2) : QString();
        if (!options.contains(option) || params.contains(option) || i + 1 >= args.size())
            throw TUsageError();
        params.insert(option, args.at(i + 1));
    }
    const QString driver = params.take(QStringLiteral("driver")).toUpper();
    if (driver.isEmpty())
        throw TUsageError();
    if (TAliasFile::NeedsPath(driver) && !params.contains(QStringLiteral("path")))
        throw EDatabaseError(QStringLiteral("The driver %1 needs --path").arg(driver));
    if (params.contains(QStringLiteral("path")))
        params.insert(QStringLiteral("path"), TAliasFile::PathParam(driver, params.value(QStringLiteral("path"))));
    TAliasFile::Add(aliasFile, args.at(1), driver, params);
    return 0;
}

// "import FILE.sql": the statement's definition, written as a query file
// to standard output. A table in several aliases cannot be asked about
// here: the message names them.
int RunImport(const QString& fileName, TSession& session, QTextStream& out)
{
    QFile file;
    const bool opened = fileName == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                       : (file.setFileName(fileName), file.open(QIODevice::ReadOnly));
    if (!opened)
        throw Exception::CreateFmt("Can't open file %s.", {fileName});
    const QString sql = QString::fromUtf8(file.readAll());
    TOrvoQuery query;
    query.SetDBSession(&session);
    try {
        ImportSQL(sql, query, SessionTableResolver(session));
    } catch (const ESQLImportError& e) {
        throw Exception(fileName + QStringLiteral(": ") + e.Message());
    }
    out.flush();
    QFile output;
    if (!output.open(stdout, QIODevice::WriteOnly))
        throw EWriteError();
    TStream stream(output);
    query.SaveToStream(stream);
    if (!output.flush())
        throw EWriteError();
    return 0;
}

int Run(QStringList args, QTextStream& out)
{
    TToolSession session;
    // A file named on the command line must be there; the user's own may
    // not exist yet.
    const std::optional<QString> aliasFile = TakeAliasFile(args);
    if (args.value(0) == QLatin1String("alias"))
        return RunAliasCommand(args.mid(1), aliasFile.value_or(TSession::DefaultAliasFile()));
    session.LoadAliasFile(aliasFile.value_or(TSession::DefaultAliasFile()), aliasFile.has_value());
    const QString command = args.value(0);

    if (command == QLatin1String("aliases") && args.size() == 1) {
        // A file alias also says where it reads, so that a user sees which
        // copy of the data a query will meet.
        for (const QString& alias : session.GetAliasNames()) {
            out << alias << "\t" << session.GetAliasDriverName(alias);
            const QString path = session.GetAliasInfo(alias).Path();
            if (!path.isEmpty())
                out << "\t" << path;
            out << "\n";
        }
        return 0;
    }
    if (command == QLatin1String("tables") && args.size() == 2) {
        for (const QString& table : session.GetTableNames(args.at(1)))
            out << table << "\n";
        return 0;
    }
    if (command == QLatin1String("import") && args.size() == 2)
        return RunImport(args.at(1), session, out);
    if (command != QLatin1String("sql") && command != QLatin1String("dump") &&
        command != QLatin1String("run"))
        throw TUsageError();
    if (args.size() < 2)
        throw TUsageError();
    bool asSent = false;
    for (int i = 2; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--as-sent") && command == QLatin1String("sql") && !asSent) {
            asSent = true;
            continue;
        }
        const qsizetype equals = i + 1 < args.size() ? args.at(i + 1).indexOf(u'=') : -1;
        if (args.at(i) != QLatin1String("--driver") || equals <= 0 || command != QLatin1String("sql"))
            throw TUsageError();
        const QString& pair = args.at(++i);
        session.Drivers.insert(pair.left(equals), pair.mid(equals + 1));
    }

    TOrvoQuery query;
    query.SetDBSession(&session);
    if (command == QLatin1String("dump")) {
        // The definition as stored: no aliases or engine needed to see it.
        QFile file(args.at(1));
        if (!file.open(QIODevice::ReadOnly))
            throw Exception::CreateFmt("Can't open file %s.", {args.at(1)});
        TStream stream(file);
        query.LoadFromStream(stream);
        DescribeDefinition(query, out);
        return 0;
    }
    query.LoadFromFile(args.at(1));
    if (command == QLatin1String("sql") && asSent) {
        out << query.SQLAsSent() << "\n";
    } else if (command == QLatin1String("sql")) {
        for (const QString& line : query.SQL().Lines())
            out << line << "\n";
    } else {
        // Read once, front to back: no rows are kept behind the current one.
        // One stretch of work from the first row to the last, so that an
        // alias's timeout= limits the whole run.
        const TLongWork work;
        query.UniDirectional = true;
        query.Open();
        out.flush();
        QFile output;
        if (!output.open(stdout, QIODevice::WriteOnly))
            throw EWriteError();
        TCsvWriter(output).WriteRows(query, [] { TLongWork::Poll(); });
        if (!output.flush())
            throw EWriteError();
    }
    return 0;
}

// The signal that asked the program to stop, 0 before one came.
std::atomic<int> GStopSignal{0};

// Interrupted (Ctrl+C) or told to end, the program stops its statement
// where it runs, the server included, and ends: the work raises at its next
// look, and the server's statement is cancelled on the way out. A second
// signal ends the program at once.
void OnStopSignal(int signal)
{
    if (GStopSignal.exchange(signal) != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    TLongWork::CancelAll();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    RegisterBuiltInDrivers();
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        return Run(app.arguments().mid(1), out);
    } catch (const TUsageError&) {
        err << kUsage;
        return 2;
    } catch (const Exception& e) {
        out.flush();
        if (const int signal = GStopSignal.load(); signal != 0) {
            err << "oqtool: stopped by signal " << signal << "\n";
            return 128 + signal;
        }
        err << e.Message() << "\n";
        return 1;
    }
}
