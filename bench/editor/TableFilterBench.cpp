// The add-table dialog's filter over a database of 5,000 tables: the time
// from a key typed into the filter box to the list shown narrowed (the
// filter applied and the dialog painted). The aim: under 30 ms a keystroke.
//
// The keys type "ord" then "er_4", then take them back one by one, so each
// keystroke narrows or widens the list. The SQLite file of 5,000 empty
// tables is made once and kept in the build folder for later runs.

#include "BuiltInDrivers.h"
#include "OQAddTable.h"
#include "Session.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace orvoquery;

namespace {

constexpr int kTables = 5000;

QString DataFile()
{
    const QString file = QDir(QStringLiteral(OQ_BENCH_DATA_DIR)).filePath(QStringLiteral("tables-%1.sqlite").arg(kTables));
    if (QFile::exists(file))
        return file;
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    sqlite3* db = nullptr;
    if (sqlite3_open(partial.toUtf8().constData(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(partial));
        std::exit(1);
    }
    // Names as a large schema has them: a few dozen subjects, each in many
    // tables.
    const char* const subjects[] = {"order", "customer", "invoice", "stock", "price", "audit", "ledger", "shipment"};
    QByteArray sql = "BEGIN;";
    for (int i = 0; i < kTables; ++i)
        sql += QStringLiteral("CREATE TABLE %1_%2 (Id INTEGER PRIMARY KEY, Name TEXT);")
                   .arg(QLatin1String(subjects[i % 8]))
                   .arg(i, 4, 10, QLatin1Char('0'))
                   .toUtf8();
    sql += "COMMIT;";
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot fill %s: %s\n", qPrintable(partial), sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_close(db);
    QFile::rename(partial, file);
    return file;
}

void BM_FilterKeystroke(benchmark::State& state)
{
    TSession session;
    session.AddAlias(QStringLiteral("BIG"), QStringLiteral("SQLITE"), {{QStringLiteral("path"), DataFile()}});
    TFormOQAddTable dialog(nullptr, &session);
    dialog.show();
    dialog.CBDatabase->setCurrentIndex(dialog.CBDatabase->findText(QStringLiteral("BIG "), Qt::MatchStartsWith));
    dialog.CBDatabaseChange();
    if (dialog.LBTable->count() < kTables) {
        state.SkipWithError("the dialog does not list the tables");
        return;
    }
    QApplication::processEvents();
    QImage image(dialog.size(), QImage::Format_ARGB32_Premultiplied);
    // Each key of "order_4", then as many backspaces.
    const QByteArray typed = "order_4";
    const QByteArray keys = typed + QByteArray(typed.size(), '\b');
    std::vector<double> strokes;
    qsizetype next = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const char key = keys.at(next++ % keys.size());
        if (key == '\b')
            QTest::keyClick(dialog.ETableFilter, Qt::Key_Backspace);
        else
            QTest::keyClick(dialog.ETableFilter, key);
        dialog.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        strokes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(strokes.begin(), strokes.end());
    state.counters["median_ms"] = strokes[strokes.size() / 2];
    state.counters["p90_ms"] = strokes[strokes.size() * 9 / 10];
    state.counters["max_ms"] = strokes.back();
}

} // namespace

BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    RegisterBuiltInDrivers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
