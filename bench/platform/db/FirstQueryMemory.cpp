// Peak memory of a first query over large desktop table files, measured in
// a process of its own so that nothing else has raised its high-water mark:
//   bench_first_query_memory write xbase|paradox FOLDER ORDERS
//   bench_first_query_memory measure FOLDER scan|demonstration
// "measure" opens a session over FOLDER, notes the resident size, runs the
// query reading every row, and prints the growth of the peak resident size
// against the size of the folder's files.

#include "BuiltInDrivers.h"
#include "DemonstrationQuery.h"
#include "Query.h"
#include "SampleData.h"
#include "Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

using namespace orvoquery;

namespace {

qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

qint64 PeakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

int Measure(const QString& folder, const QString& which)
{
    qint64 files = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        files += file.size();
    TSession session;
    session.AddAlias("FILES", "STANDARD", {{"path", QDir(folder).absolutePath() + u'/'}});
    {
        // The engine started, with nothing of the files read.
        TQuery warm;
        warm.SetDBSession(&session);
        warm.SQL().Assign({"SELECT 1"});
        warm.Open();
    }
    const qint64 baseline = ResidentBytes();
    TQuery query;
    query.SetDBSession(&session);
    query.UniDirectional = true;
    if (which == QLatin1String("demonstration"))
        query.SQL().Assign(DemonstrationSQL(":FILES:"));
    else
        query.SQL().Assign({"SELECT * FROM ':FILES:ORDERS'"});
    query.Open();
    qint64 rows = 0;
    for (; !query.Eof(); query.Next())
        ++rows;
    const qint64 growth = PeakResidentBytes() - baseline;
    std::printf("%s: %lld rows, files %.1f MB, peak growth %.1f MB, %.2f x the files\n", qPrintable(which), rows,
                double(files) / 1e6, double(growth) / 1e6, double(growth) / double(files));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    RegisterBuiltInDrivers();
    const QStringList args = application.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("write")) {
        WriteOrdersData(args[3], 10000, args[4].toInt(),
                        args[2] == QLatin1String("paradox") ? TSampleFormat::Paradox : TSampleFormat::XBase);
        return 0;
    }
    if (args.size() == 4 && args[1] == QLatin1String("measure"))
        return Measure(args[2], args[3]);
    std::fprintf(stderr, "usage: %s write xbase|paradox FOLDER ORDERS | measure FOLDER scan|demonstration\n", argv[0]);
    return 2;
}
