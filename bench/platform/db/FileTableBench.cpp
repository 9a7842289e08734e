// The first query over desktop table files of 1,000,000 orders (and
// 10,000 customers) in each format, against reading the same files with
// the format's own library, or for CSV a plain line reader: what the grid
// waits for before its first row and what reading every row costs.

#include "DemonstrationQuery.h"
#include "Field.h"
#include "LibraryRead.h"
#include "LocalSQL.h"
#include "Query.h"
#include "SampleData.h"
#include "Session.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
extern "C" {
#include <paradox.h>
}

#include <map>

using namespace orvoquery;

namespace {

const int kCustomers = 10000;

enum TFormat { fmXBase, fmParadox, fmCsv };

// The generated tables of Orders rows in one format, made once per run.
struct TFiles {
    QTemporaryDir Dir;
    QString Folder;
    qint64 Bytes = 0;

    TFiles(TFormat format, int orders)
    {
        Folder = Dir.path() + u'/';
        const TSampleFormat formats[] = {TSampleFormat::XBase, TSampleFormat::Paradox, TSampleFormat::Csv};
        WriteOrdersData(Folder, kCustomers, orders, formats[format]);
        for (const QFileInfo& file : QDir(Folder).entryInfoList(QDir::Files))
            Bytes += file.size();
    }

    QStringList Files() const
    {
        QStringList files;
        for (const QFileInfo& file : QDir(Folder).entryInfoList(QDir::Files))
            files.append(file.absoluteFilePath());
        return files;
    }
};

TFiles& Files(TFormat format, int orders = 1000000)
{
    static std::map<std::pair<int, int>, std::unique_ptr<TFiles>> files;
    auto& made = files[{format, orders}];
    if (!made)
        made = std::make_unique<TFiles>(format, orders);
    return *made;
}

// Reads every field of every record with the format's own library.
qint64 ReadWithLibrary(TFormat format, const QString& path)
{
    qint64 sum = 0;
    const QByteArray name = QFile::encodeName(path);
    if (format == fmXBase) {
        sum = ReadXBaseWithShapelib(name);
    } else if (format == fmParadox) {
        pxdoc_t* doc = PX_new();
        PX_open_file(doc, name.constData());
        const int records = PX_get_num_records(doc);
        const int fields = PX_get_num_fields(doc);
        for (int r = 0; r < records; ++r) {
            pxval_t** values = PX_retrieve_record(doc, r);
            if (!values)
                continue;
            for (int f = 0; f < fields; ++f) {
                sum += values[f]->isnull;
                if (values[f]->type == pxfAlpha && values[f]->value.str.val)
                    doc->free(doc, values[f]->value.str.val);
                doc->free(doc, values[f]);
            }
            doc->free(doc, values);
        }
        PX_close(doc);
        PX_delete(doc);
    } else {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            sum += line.split(',').size();
        }
    }
    return sum;
}

void BM_FirstQuery_Library(benchmark::State& state)
{
    const auto format = TFormat(state.range(0));
    TFiles& files = Files(format);
    for (auto _ : state) {
        qint64 sum = 0;
        for (const QString& path : files.Files())
            sum += ReadWithLibrary(format, path);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["MB"] = double(files.Bytes) / 1e6;
}

// A first query in a new session: the plain read of ORDERS (time to its
// first row with reading 0, one field of every row with 1, every field of
// every row with 2), or the demonstration query's first row (reading 3).
void RunFirstQuery(benchmark::State& state, bool copyAtOnce)
{
    const auto format = TFormat(state.range(0));
    const int reading = int(state.range(1));
    TFiles& files = Files(format);
    for (auto _ : state) {
        TSession session;
        session.AddAlias("FILES", "STANDARD", {{"path", files.Folder}});
        if (copyAtOnce)
            session.LocalSQL().DirectReadRows = std::numeric_limits<qint64>::max();
        if (reading == 3) {
            RunDemonstrationQuery(session, ":FILES:", TReading::FirstRow, state);
            continue;
        }
        TQuery query;
        query.SetDBSession(&session);
        query.UniDirectional = true;
        query.SQL().Assign({"SELECT * FROM ':FILES:ORDERS'"});
        query.Open();
        qint64 rows = 0;
        if (reading == 1) {
            for (; !query.Eof(); query.Next(), ++rows)
                benchmark::DoNotOptimize(query.Fields(0)->Value());
        } else if (reading == 2) {
            for (; !query.Eof(); query.Next(), ++rows) {
                for (int i = 0; i < query.FieldCount(); ++i)
                    benchmark::DoNotOptimize(query.Fields(i)->Value());
            }
        }
        benchmark::DoNotOptimize(rows);
    }
}
void BM_FirstQuery_Engine(benchmark::State& state)
{
    RunFirstQuery(state, false);
}

// The same with every table copied into the engine before the query runs,
// as the engine did for all tables before it could read them where they lie.
void BM_FirstQuery_CopyAtOnce(benchmark::State& state)
{
    RunFirstQuery(state, true);
}

BENCHMARK(BM_FirstQuery_Library)->ArgName("format")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstQuery_Engine)
    ->ArgNames({"format", "reading"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_FirstQuery_CopyAtOnce)
    ->ArgNames({"format", "reading"})
    ->ArgsProduct({{0, 1, 2}, {0, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The plain query's first row over xBase files of growing size: a query
// with no sort and no DISTINCT starts at once, however large the file.
void BM_FirstRow_BySize(benchmark::State& state)
{
    TFiles& files = Files(fmXBase, int(state.range(0)));
    for (auto _ : state) {
        TSession session;
        session.AddAlias("FILES", "STANDARD", {{"path", files.Folder}});
        TQuery query;
        query.SetDBSession(&session);
        query.SQL().Assign({"SELECT OrderNo, CustNo, ItemsTotal FROM ':FILES:ORDERS' WHERE ItemsTotal >= 5000"});
        query.Open();
        benchmark::DoNotOptimize(query.Fields(0)->Value());
    }
}
BENCHMARK(BM_FirstRow_BySize)->ArgName("rows")->Arg(100000)->Arg(1000000)->Arg(3000000)->Unit(benchmark::kMillisecond);

} // namespace
