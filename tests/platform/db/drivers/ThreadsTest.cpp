// Queries run in several threads at once, each thread on its default
// session, give the rows they give in one thread.

#include "QtPrinters.h"

#include "DataSetRows.h"
#include "Driver.h"
#include "Query.h"
#include "Session.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace orvoquery;

namespace {

const char* const kStatements[] = {
    "SELECT C.'CustNo', COUNT(O.'OrderNo') AS Orders FROM ':DBDEMOS:CUSTOMER' C "
    "LEFT OUTER JOIN ':DBDEMOS:ORDERS' O ON (C.'CustNo' = O.'CustNo') GROUP BY C.'CustNo' ORDER BY C.'CustNo'",
    "SELECT I.'PartNo', SUM(I.'Qty') AS Qty FROM ':DBDEMOS:ITEMS' I GROUP BY I.'PartNo' ORDER BY I.'PartNo'",
    "SELECT E.'LastName' FROM ':DBDEMOS:EMPLOYEE' E ORDER BY E.'LastName'",
};

// Each query gets no session set, so it runs on the calling thread's default session; rows of all
// statements are joined in the order of kStatements, which fixes the order the lists are compared
// in.
QStringList RunAll()
{
    QStringList rows;
    for (const char* sql : kStatements) {
        TQuery query;
        query.SQL().SetText(sql);
        query.Open();
        rows += DataSetRows(query);
    }
    return rows;
}

} // namespace

TEST(ThreadsTest, QueriesOfSeveralThreadsAtOnceGiveTheRowsOfOne)
{
    const QStringList expected = RunAll();
    // More than 50 rows keeps an empty or near-empty reference from letting the thread results
    // pass trivially.
    ASSERT_GT(expected.size(), 50);
    constexpr int kThreads = 4;
    constexpr int kRounds = 5;
    // Thread t writes only slots t * kRounds to t * kRounds + 4, e.g. thread 2 round 3 writes slot
    // 13, so no two threads share a slot and no lock is needed.
    std::vector<QStringList> results(kThreads * kRounds);
    std::vector<QString> errors(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &results, &errors] {
            try {
                for (int round = 0; round < kRounds; ++round)
                    results[t * kRounds + round] = RunAll();
                // Each thread has a session of its own.
                EXPECT_NE(&Session(), nullptr);
            } catch (const std::exception& e) {
                // An exception leaving the thread would end the process through std::terminate, so
                // its message is kept and checked after the join.
                errors[t] = QString::fromUtf8(e.what());
            }
        });
    }
    // Drivers may be found (and registered) while the others run.
    for (int i = 0; i < 1000; ++i)
        ASSERT_NE(FindDriver("STANDARD"), nullptr);
    // Results and errors are read only after every thread has been joined.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(errors[t], QString()) << t;
    for (const QStringList& rows : results)
        EXPECT_EQ(rows, expected);
}

TEST(ThreadsTest, EachThreadHasItsOwnDefaultSession)
{
    TSession* mine = &Session();
    TSession* other = nullptr;
    // Joining before the comparison makes sure other is set.
    std::thread([&other] { other = &Session(); }).join();
    EXPECT_NE(mine, other);
    EXPECT_EQ(&Session(), mine);
}
