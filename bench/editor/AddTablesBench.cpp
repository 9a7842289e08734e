// Sixty tables added to the query editor, with links proposed from keys:
// the time from the first table added to the last one shown, in one visit
// of the add-table dialog (one undo step for all) and one after the other
// (a step each), and then View SQL's check and statement. The aim: the
// last table added no slower than the first by anything a user feels
// (under 50 ms each), and View SQL under half a second.
//
// The database is a schema as large applications grow them: every table
// keyed by a field named id, with 200 fields, a few of them referring
// to an earlier table by a declared foreign key and a few by a field named
// like another table's key. The SQLite file is made once and kept in the
// build folder for later runs.

#include "Application.h"
#include "BuiltInDrivers.h"
#include "EditorUndo.h"
#include "OQFault.h"
#include "OQLinkCtrl.h"
#include "OQRecords.h"
#include "OrvoQuery.h"
#include "QueryEditor.h"
#include "Session.h"
#include "StringList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace orvoquery;

namespace {

constexpr int kTables = 60;
constexpr int kFields = 200;

QString TableName(int i)
{
    return QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'));
}

QString DataFile()
{
    const QString file = QDir(QStringLiteral(OQ_BENCH_DATA_DIR)).filePath(QStringLiteral("keyed-%1x%2.sqlite").arg(kTables).arg(kFields));
    if (QFile::exists(file))
        return file;
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    sqlite3* db = nullptr;
    if (sqlite3_open(partial.toUtf8().constData(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(partial));
        std::exit(1);
    }
    QString sql = QStringLiteral("BEGIN;");
    for (int i = 0; i < kTables; ++i) {
        QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY")};
        // Every fifth table refers to the one before it by a declared key,
        // every seventh names the first table's code.
        if (i % 5 == 4)
            columns.append(QStringLiteral("parent INTEGER REFERENCES %1(id)").arg(TableName(i - 1)));
        if (i % 7 == 6)
            columns.append(QStringLiteral("Code INTEGER"));
        for (int c = columns.size(); c < kFields; ++c)
            columns.append(QStringLiteral("f%1 TEXT").arg(c));
        sql += QStringLiteral("CREATE TABLE %1 (%2);").arg(TableName(i), columns.join(QStringLiteral(", ")));
    }
    sql += QStringLiteral("CREATE TABLE Codes (Code INTEGER PRIMARY KEY, Text TEXT); COMMIT;");
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot fill %s: %s\n", qPrintable(partial), sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_close(db);
    QFile::rename(partial, file);
    return file;
}

struct TRun {
    double FirstMs = 0;
    double LastMs = 0;
    double TotalMs = 0;
    double ViewSqlMs = 0;
    int Links = 0;
};

// Adds the tables to an editor shown on its Table Links page; with
// OneVisit false, undo takes a step after each table, as it does when
// each comes from a visit of its own.
TRun AddTables(TSession& session, bool oneVisit)
{
    TRun run;
    TFormQuery editor;
    editor.WorkQuery().SetDBSession(&session);
    editor.show();
    editor.SetPageIndex(TFormQuery::pgTableLinks);
    QApplication::processEvents();
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i <= kTables; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const QString table = i < kTables ? TableName(i) : QStringLiteral("Codes");
        editor.AddQueryTable(QStringLiteral("KEYED"), table, table);
        if (!oneVisit)
            editor.Undo->Checkpoint();
        QApplication::processEvents();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (i == 0)
            run.FirstMs = ms;
        run.LastMs = ms;
    }
    editor.Undo->Checkpoint();
    run.TotalMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    run.Links = editor.LinkCtrl->LinkLineCount();

    // View SQL: the check by the engine and the statement shown.
    const auto field = MakeFieldRec(QStringLiteral("T00.'id'"), QStringLiteral("id"));
    editor.WorkQuery().OQFields().Add(&field);
    const auto start = std::chrono::steady_clock::now();
    // What ValidateAndStore does, without the warning a fault would show.
    editor.StoreLinks();
    const TOQFault fault = CheckDefinition(editor.WorkQuery());
    if (!fault.IsNone())
        std::fprintf(stderr, "View SQL fails: %s\n", qPrintable(fault.Text()));
    TStringList lines;
    editor.WorkQuery().WriteSQL(lines);
    run.ViewSqlMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    editor.hide();
    return run;
}

void BM_AddSixtyTables(benchmark::State& state)
{
    TSession session;
    session.AddAlias(QStringLiteral("KEYED"), QStringLiteral("SQLITE"), {{QStringLiteral("path"), DataFile()}});
    ProgramSettings()->remove(QStringLiteral("QueryEditor"));
    TRun run;
    for (auto _ : state)
        run = AddTables(session, state.range(0) != 0);
    state.counters["first_ms"] = run.FirstMs;
    state.counters["last_ms"] = run.LastMs;
    state.counters["total_ms"] = run.TotalMs;
    state.counters["view_sql_ms"] = run.ViewSqlMs;
    state.counters["links"] = run.Links;
}

} // namespace

// Argument 1: one visit of the add-table dialog; 0: one visit a table.
BENCHMARK(BM_AddSixtyTables)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    RegisterBuiltInDrivers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
