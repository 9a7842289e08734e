// The database engine against the libraries it stands on: the demonstration
// query (join, DISTINCT, ORDER BY) over 1,000,000 orders of 10,000
// customers through TQuery, and the same work done with sqlite3 or
// shapelib directly; and the grid's first screen of results of growing size.

#include "DataSetModel.h"
#include "DemonstrationQuery.h"
#include "LocalSQL.h"
#include "LibraryRead.h"
#include "Query.h"
#include "Session.h"
#include "TableFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <shapefil.h>
#include <sqlite3.h>

using namespace orvoquery;

namespace {

const int kCustomers = 10000;
const int kOrders = 1000000;

// Deterministic rows: order i belongs to customer (i * 7919) mod kCustomers.
int CustomerOf(int order) { return 1001 + int((qint64(order) * 7919) % kCustomers); }
double ItemsTotal(int order) { return double((qint64(order) * 104729) % 1000000) / 100.0; }
QByteArray Company(int customer) { return "Company " + QByteArray::number(customer); }

const char kNativeSQL[] =
    "SELECT DISTINCT CUSTOMER.CustNo AS CustNo, ORDERS.OrderNo AS OrderNo, "
    "CUSTOMER.Company AS Company, ORDERS.ItemsTotal AS ItemsTotal "
    "FROM CUSTOMER CUSTOMER, ORDERS ORDERS WHERE (CUSTOMER.CustNo = ORDERS.CustNo) "
    "ORDER BY CustNo ASC, OrderNo ASC";

// The generated data, made once per run in a temporary folder.
struct TData {
    QTemporaryDir Dir;
    QString SQLiteFile;
    QString XBaseFolder;

    TData()
    {
        SQLiteFile = Dir.filePath("sales.sqlite");
        XBaseFolder = Dir.filePath("xbase") + "/";
        QDir().mkpath(XBaseFolder);
        WriteSQLite();
        WriteXBase();
    }

    void WriteSQLite()
    {
        sqlite3* db = nullptr;
        sqlite3_open(SQLiteFile.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE CUSTOMER (CustNo INTEGER PRIMARY KEY, Company VARCHAR(30));"
                     "CREATE TABLE ORDERS (OrderNo INTEGER PRIMARY KEY, CustNo INTEGER, ItemsTotal CURRENCY);"
                     "BEGIN",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO CUSTOMER VALUES (?, ?)", -1, &insert, nullptr);
        for (int c = 1001; c < 1001 + kCustomers; ++c) {
            sqlite3_bind_int(insert, 1, c);
            const QByteArray company = Company(c);
            sqlite3_bind_text(insert, 2, company.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_prepare_v2(db, "INSERT INTO ORDERS VALUES (?, ?, ?)", -1, &insert, nullptr);
        for (int o = 1; o <= kOrders; ++o) {
            sqlite3_bind_int(insert, 1, o);
            sqlite3_bind_int(insert, 2, CustomerOf(o));
            sqlite3_bind_double(insert, 3, ItemsTotal(o));
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT; CREATE INDEX ORDERS_CustNo ON ORDERS (CustNo);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    void WriteXBase()
    {
        DBFHandle customer = DBFCreate((XBaseFolder + "CUSTOMER.dbf").toUtf8().constData());
        DBFAddField(customer, "CustNo", FTInteger, 9, 0);
        DBFAddField(customer, "Company", FTString, 30, 0);
        for (int i = 0; i < kCustomers; ++i) {
            DBFWriteIntegerAttribute(customer, i, 0, 1001 + i);
            DBFWriteStringAttribute(customer, i, 1, Company(1001 + i).constData());
        }
        DBFClose(customer);
        DBFHandle orders = DBFCreate((XBaseFolder + "ORDERS.dbf").toUtf8().constData());
        DBFAddField(orders, "OrderNo", FTInteger, 9, 0);
        DBFAddField(orders, "CustNo", FTInteger, 9, 0);
        DBFAddField(orders, "ItemsTotal", FTDouble, 12, 2);
        for (int o = 1; o <= kOrders; ++o) {
            DBFWriteIntegerAttribute(orders, o - 1, 0, o);
            DBFWriteIntegerAttribute(orders, o - 1, 1, CustomerOf(o));
            DBFWriteDoubleAttribute(orders, o - 1, 2, ItemsTotal(o));
        }
        DBFClose(orders);
    }
};

TData& Data()
{
    static TData data;
    return data;
}

void UseAliases(TSession& session)
{
    session.AddAlias("SALES", "SQLITE", {{"path", Data().SQLiteFile}});
    session.AddAlias("FILES", "STANDARD", {{"path", Data().XBaseFolder}});
}

// The argument is a TReading: 0 the first row, 1 one field of every row,
// 2 every field of every row.
void BM_SQLite_TQuery(benchmark::State& state)
{
    TSession session;
    UseAliases(session);
    for (auto _ : state)
        RunDemonstrationQuery(session, ":SALES:", TReading(state.range(0)), state);
}
BENCHMARK(BM_SQLite_TQuery)->ArgName("reading")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The same reading with the sqlite3 C API; every field means every column
// read and each text made a QString, as a program would need it.
void RunDirect(benchmark::State& state, bool engineCache)
{
    const auto reading = TReading(state.range(0));
    sqlite3* db = nullptr;
    sqlite3_open_v2(Data().SQLiteFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The page cache the engine gives every database, so that the two
    // differ only in what lies between the rows and the program.
    if (engineCache)
        sqlite3_exec(db, "PRAGMA cache_size = -262144", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, kNativeSQL, -1, &statement, nullptr);
        qint64 sum = 0;
        int rc = sqlite3_step(statement);
        while (rc == SQLITE_ROW) {
            if (reading == TReading::FirstRow)
                break;
            sum += sqlite3_column_int64(statement, 1);
            if (reading == TReading::AllFields) {
                benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
                benchmark::DoNotOptimize(QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)),
                    sqlite3_column_bytes(statement, 2)));
                benchmark::DoNotOptimize(sqlite3_column_double(statement, 3));
            }
            rc = sqlite3_step(statement);
        }
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
}

void BM_SQLite_Direct(benchmark::State& state)
{
    RunDirect(state, true);
}
BENCHMARK(BM_SQLite_Direct)->ArgName("reading")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// With SQLite's default page cache, as a program that sets none has it.
void BM_SQLite_DirectDefaultCache(benchmark::State& state)
{
    RunDirect(state, false);
}
BENCHMARK(BM_SQLite_DirectDefaultCache)->ArgName("reading")->Arg(1)->Unit(benchmark::kMillisecond);

// The first query over desktop files loads them: a new session each time.
void BM_XBase_FirstQuery(benchmark::State& state)
{
    Data();
    for (auto _ : state) {
        TSession session;
        UseAliases(session);
        RunDemonstrationQuery(session, ":FILES:", TReading::FirstRow, state);
    }
}
BENCHMARK(BM_XBase_FirstQuery)->Unit(benchmark::kMillisecond)->Iterations(3);

// What reading the two files costs with shapelib alone.
void BM_XBase_ShapelibRead(benchmark::State& state)
{
    Data();
    for (auto _ : state) {
        qint64 sum = 0;
        for (const char* name : {"CUSTOMER.dbf", "ORDERS.dbf"})
            sum += ReadXBaseWithShapelib(QFile::encodeName(Data().XBaseFolder + name));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_XBase_ShapelibRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// The engine's own reading of the same files, without loading them: the
// part of the first query that the table file reader costs.
void BM_XBase_ReaderOnly(benchmark::State& state)
{
    Data();
    for (auto _ : state) {
        qint64 rows = 0;
        for (const char* name : {"CUSTOMER.dbf", "ORDERS.dbf"}) {
            std::unique_ptr<TCursor> cursor = OpenTableFile(Data().XBaseFolder + name);
            QVariantList row;
            while (cursor->Next(row))
                ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_XBase_ReaderOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first query reads the large file where it lies, the second has it
// copied into the engine in the background; once the copy is there (a
// user's pause between queries), a query costs what it costs on a
// database.
void BM_XBase_RepeatedQuery(benchmark::State& state)
{
    TSession session;
    UseAliases(session);
    RunDemonstrationQuery(session, ":FILES:", TReading::FirstRow, state);
    RunDemonstrationQuery(session, ":FILES:", TReading::FirstRow, state);
    session.LocalSQL().WaitForCopies();
    for (auto _ : state)
        RunDemonstrationQuery(session, ":FILES:", TReading(state.range(0)), state);
}
BENCHMARK(BM_XBase_RepeatedQuery)->ArgName("reading")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The grid's first 100 rows of results of 100,000 to 10,000,000 rows.
void BM_Grid_First100Rows(benchmark::State& state)
{
    TSession session;
    const QString rows = QString::number(state.range(0));
    for (auto _ : state) {
        TQuery query;
        query.SetDBSession(&session);
        query.SQL().Assign({"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " + rows + ")",
                            "SELECT I, 'row ' || I AS Name FROM N"});
        TDataSetModel model;
        model.BatchSize = 100;
        model.SetDataSet(&query);
        query.Open();
        model.fetchMore({});
        benchmark::DoNotOptimize(model.data(model.index(99, 1)));
    }
}
BENCHMARK(BM_Grid_First100Rows)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMicrosecond);

} // namespace
