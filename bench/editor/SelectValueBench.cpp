// The value picker over a large table: the picker's LoadValues of a column
// with millions of distinct values, which lists the first 300, against the
// whole SELECT DISTINCT of that column read to its end through TQuery. The
// picker should cost a small fraction of the whole (the aim: at most 2%),
// whatever the size of the table; the ratio is printed after the figures.
//
// The table has --rows=N rows (10,000,000 unless told; several counts
// separated by commas), its column abs(random()) % 5,000,000. The SQLite
// file is made once per row count and kept in the build folder for later
// runs.

#include "BuiltInDrivers.h"
#include "OQSelectV.h"
#include "Query.h"
#include "Session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace orvoquery;

namespace {

const QString kDataDir = QStringLiteral(OQ_BENCH_DATA_DIR);
constexpr int kDistinct = 5000000;

// The SQLite file of Rows rows, made when missing. It is written under a
// temporary name and renamed when complete, so a run stopped halfway never
// leaves a short table behind that a later run would trust.
QString DataFile(qint64 rows)
{
    const QString file = QDir(kDataDir).filePath(QStringLiteral("picker-%1.sqlite").arg(rows));
    if (QFile::exists(file))
        return file;
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    sqlite3* db = nullptr;
    if (sqlite3_open(partial.toUtf8().constData(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(partial));
        std::exit(1);
    }
    // One statement in one transaction: the rows come from a recursive
    // counter inside SQLite, with no round trip per row.
    const QByteArray sql = QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
                                          "CREATE TABLE BIG (Code INTEGER);"
                                          "BEGIN;"
                                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                          " INSERT INTO BIG SELECT abs(random()) % %2 FROM n;"
                                          "COMMIT;")
                               .arg(rows)
                               .arg(kDistinct)
                               .toUtf8();
    char* error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "cannot fill %s: %s\n", qPrintable(partial), error ? error : "");
        std::exit(1);
    }
    sqlite3_close(db);
    if (!QFile::rename(partial, file)) {
        std::fprintf(stderr, "cannot rename %s\n", qPrintable(partial));
        std::exit(1);
    }
    return file;
}

// One session per row count, kept for the whole run as a program keeps its
// session: the database is attached once, not per measured call.
TSession& SessionFor(qint64 rows)
{
    static std::map<qint64, std::unique_ptr<TSession>> sessions;
    std::unique_ptr<TSession>& session = sessions[rows];
    if (!session) {
        session = std::make_unique<TSession>();
        session->AddAlias("BIG", "SQLITE", {{"path", DataFile(rows)}});
    }
    return *session;
}

void BM_PickerLoadValues(benchmark::State& state)
{
    TSession& session = SessionFor(state.range(0));
    int lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto picker = std::make_unique<TFormOQSelectValue>();
        state.ResumeTiming();
        picker->LoadValues("BIG", "BIG", "B", "Code", &session);
        state.PauseTiming();
        lines = picker->LBValue->count();
        picker.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
}

void BM_FullDistinct(benchmark::State& state)
{
    TSession& session = SessionFor(state.range(0));
    qint64 values = 0;
    for (auto _ : state) {
        TQuery query;
        query.SetDBSession(&session);
        // Read once, front to back, as a report would: no rows are kept
        // behind the current one.
        query.UniDirectional = true;
        query.SQL().Assign({"SELECT DISTINCT", "\tCode", "FROM ':BIG:BIG' B"});
        query.Open();
        values = 0;
        for (; !query.Eof(); query.Next())
            ++values;
        benchmark::DoNotOptimize(values);
    }
    state.counters["values"] = double(values);
}

// The console output, and afterwards the picker's time as a share of the
// full read for each row count.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    // In colour only on a terminal: the figures are often kept in a file.
    TRatioReporter()
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            // "BM_FullDistinct/10000000/iterations:3": the family, then
            // the row count.
            const std::string name = run.benchmark_name();
            const size_t slash = name.find('/');
            const std::string family = name.substr(0, slash);
            const std::string rows = name.substr(slash + 1, name.find('/', slash + 1) - slash - 1);
            Seconds[rows][family] = run.real_accumulated_time / double(run.iterations);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [rows, times] : Seconds) {
            const auto picker = times.find("BM_PickerLoadValues");
            const auto full = times.find("BM_FullDistinct");
            if (picker == times.end() || full == times.end())
                continue;
            std::printf("rows %s: picker %.3f ms, full DISTINCT %.1f ms, ratio %.4f%%\n", rows.c_str(),
                        picker->second * 1e3, full->second * 1e3, 100.0 * picker->second / full->second);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> Seconds;
};

// Takes --rows=N[,N...] out of the arguments; 10,000,000 when absent.
std::vector<qint64> RowCounts(int& argc, char** argv)
{
    std::vector<qint64> counts;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--rows="))) {
            for (const QString& count : arg.mid(7).split(u',', Qt::SkipEmptyParts))
                counts.push_back(count.toLongLong());
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    if (counts.empty())
        counts.push_back(10000000);
    return counts;
}

} // namespace

int main(int argc, char** argv)
{
    // The picker is a window, but nothing is shown: no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::vector<qint64> counts = RowCounts(argc, argv);
    QApplication application(argc, argv);
    RegisterBuiltInDrivers();
    for (const qint64 rows : counts) {
        benchmark::RegisterBenchmark("BM_PickerLoadValues", BM_PickerLoadValues)
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond);
        benchmark::internal::Benchmark* full =
            benchmark::RegisterBenchmark("BM_FullDistinct", BM_FullDistinct)->Arg(rows)->Unit(benchmark::kMillisecond);
        // Seconds per read from a million rows on: a few reads are enough.
        if (rows >= 1000000)
            full->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
