// Runs of one query over large desktop table files, each measured in a
// process of its own so that nothing else has raised its high-water mark:
//   bench_file_query_runs write xbase|paradox|csv FOLDER ORDERS
//   bench_file_query_runs measure FOLDER scan|grid|demonstration [RUNS]
// "measure" opens a session over FOLDER, notes the resident size, and runs
// the query RUNS times (default 1) in that session, each reading every
// field of every row. It prints, per run, the time to the first row and to
// the last, and for the first run the growth of the peak resident size
// against the size of the folder's files. Between runs it waits for the
// copies the engine makes in the background, as a user's pause between
// two queries would let them finish (the wait is printed, not counted):
// the later runs show what a repeated query costs over loaded tables.
// "scan" and "grid" read every order, "grid" as a grid reads them: kept,
// and taken before the kinds of a CSV file are known from all its cells.

#include "BuiltInDrivers.h"
#include "DemonstrationQuery.h"
#include "Field.h"
#include "LocalSQL.h"
#include "Query.h"
#include "SampleData.h"
#include "Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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

int Measure(const QString& folder, const QString& which, int runs)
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
    for (int run = 1; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        TQuery query;
        query.SetDBSession(&session);
        const bool grid = which == QLatin1String("grid");
        query.UniDirectional = !grid;
        query.FirstRowsAtOnce = grid;
        if (which == QLatin1String("demonstration"))
            query.SQL().Assign(DemonstrationSQL(":FILES:"));
        else
            query.SQL().Assign({"SELECT * FROM ':FILES:ORDERS'"});
        try {
            query.Open();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        const double firstRow = double(timer.nsecsElapsed()) / 1e6;
        qint64 rows = 0;
        for (; !query.Eof(); query.Next(), ++rows) {
            for (int i = 0; i < query.FieldCount(); ++i)
                (void)query.Fields(i)->Value();
        }
        const double allRows = double(timer.nsecsElapsed()) / 1e6;
        std::printf("%s run %d: %lld rows, first row %.0f ms, all rows %.0f ms\n", qPrintable(which), run, rows,
                    firstRow, allRows);
        if (run == 1) {
            const qint64 growth = PeakResidentBytes() - baseline;
            std::printf("%s run 1: files %.1f MB, peak growth %.1f MB, %.2f x the files\n", qPrintable(which),
                        double(files) / 1e6, double(growth) / 1e6, double(growth) / double(files));
        }
        QElapsedTimer settling;
        settling.start();
        session.LocalSQL().WaitForCopies();
        std::printf("%s run %d: copies finished %.0f ms later\n", qPrintable(which), run,
                    double(settling.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    RegisterBuiltInDrivers();
    const QStringList args = application.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("write")) {
        const TSampleFormat format = args[2] == QLatin1String("paradox") ? TSampleFormat::Paradox
                                     : args[2] == QLatin1String("csv")   ? TSampleFormat::Csv
                                                                         : TSampleFormat::XBase;
        WriteOrdersData(args[3], 10000, args[4].toInt(), format);
        return 0;
    }
    if ((args.size() == 4 || args.size() == 5) && args[1] == QLatin1String("measure"))
        return Measure(args[2], args[3], args.size() == 5 ? qMax(1, args[4].toInt()) : 1);
    std::fprintf(stderr,
                 "usage: %s write xbase|paradox|csv FOLDER ORDERS | measure FOLDER scan|grid|demonstration [RUNS]\n",
                 argv[0]);
    return 2;
}
