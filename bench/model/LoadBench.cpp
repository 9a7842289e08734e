// Reading query files of many criteria: the time, and the memory the loaded
// definition holds against the size of its file (heap_per_file_byte).

#include "OrvoQuery.h"
#include "Stream.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

QByteArray Text(const QByteArray& text)
{
    char length[2];
    qToLittleEndian(quint16(text.size()), length);
    return QByteArray(length, 2) + text;
}

QByteArray Count(qint32 n)
{
    char le[4];
    qToLittleEndian(n, le);
    return QByteArray(le, 4);
}

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A file of Count copies of one criterion; Empty: no field, operator or value.
void BM_LoadCriteria(benchmark::State& state, bool empty)
{
    const int count = int(state.range(0));
    const QByteArray criterion = empty ? Text("") + char(0) + Text("") + Text("") + char(0)
                                       : Text("Country") + char(cmEqual) + Text("'US'") + Text("") + char(cwAnd);
    const QByteArray bytes = QByteArray("01.0\x01", 5) + Count(0).repeated(3) + Count(count) +
                             criterion.repeated(count) + Count(0).repeated(2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.oqf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        state.SkipWithError("cannot write the query file");
        return;
    }
    file.close();

    size_t held = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        TOrvoQuery query;
        query.LoadFromFile(path);
        held = HeapInUse() - before;
        benchmark::DoNotOptimize(query.OQCriterias().Count());
    }
    state.counters["heap_per_file_byte"] = double(held) / double(bytes.size());
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK_CAPTURE(BM_LoadCriteria, empty, true)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadCriteria, on_a_label, false)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
