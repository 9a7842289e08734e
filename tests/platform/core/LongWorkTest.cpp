#include "LongWork.h"

#include "QtPrinters.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Counts what the engine's work tells a window program, and may act in
// its place (press Cancel, start other work).
class TRecordingObserver : public TLongWork::TObserver {
public:
    TRecordingObserver() { TLongWork::SetObserver(this); }
    ~TRecordingObserver() override { TLongWork::SetObserver(nullptr); }

    void Progress(qint64 elapsedMs) override
    {
        ++ProgressCalls;
        LastElapsed = elapsedMs;
        if (OnProgress)
            OnProgress();
    }
    void Finished() override { ++FinishedCalls; }

    int ProgressCalls = 0;
    int FinishedCalls = 0;
    qint64 LastElapsed = 0;
    std::function<void()> OnProgress;
};

// Polls until the work stops, for at most Ms; the error it stopped with.
QString PollUntilStopped(qint64 ms)
{
    QElapsedTimer timer;
    timer.start();
    try {
        while (timer.elapsed() < ms)
            TLongWork::Poll();
    } catch (const EWorkStopped& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(LongWorkTest, InnerWorkJoinsTheOutermostWhichCarriesTheStop)
{
    {
        const TLongWork outer;
        {
            const TLongWork inner;
            TLongWork::Cancel();
            EXPECT_THROW(TLongWork::Poll(), EWorkStopped);
        }
        // Ending the inner work does not forget the cancel of the outer.
        EXPECT_TRUE(TLongWork::Stopped());
        EXPECT_THROW(TLongWork::Poll(), EWorkStopped);
    }
    // The next work starts afresh, and outside work nothing stops.
    EXPECT_FALSE(TLongWork::Stopped());
    TLongWork::Cancel();
    EXPECT_NO_THROW(TLongWork::Poll());
    const TLongWork next;
    EXPECT_NO_THROW(TLongWork::Poll());
}

TEST(LongWorkTest, TheEarliestLimitEndsTheWorkWithItsOwnMessage)
{
    const TLongWork work;
    TLongWork::Limit(60000, "a minute");
    TLongWork::Limit(50, "fifty milliseconds");
    TLongWork::Limit(0, "no limit");
    TLongWork::Limit(30000, "half a minute");
    EXPECT_EQ(PollUntilStopped(5000), "fifty milliseconds");
    try {
        TLongWork::RaiseIfStopped();
        FAIL() << "no error";
    } catch (const EWorkStopped& e) {
        EXPECT_TRUE(e.TimedOut());
    }
}

TEST(LongWorkTest, ProgressIsShownOnlyForWorkThatLasts)
{
    TRecordingObserver observer;
    {
        const TLongWork quick;
        TLongWork::Poll();
    }
    EXPECT_EQ(observer.ProgressCalls, 0);
    EXPECT_EQ(observer.FinishedCalls, 0);

    // A cancel pressed in the window stops the work at its next look.
    observer.OnProgress = [] { TLongWork::Cancel(); };
    {
        const TLongWork slow;
        EXPECT_EQ(PollUntilStopped(5000), "The statement was cancelled");
        EXPECT_EQ(observer.ProgressCalls, 1);
        EXPECT_GE(observer.LastElapsed, TLongWork::DelayMs);
    }
    EXPECT_EQ(observer.FinishedCalls, 1);
}

TEST(LongWorkTest, NoNewWorkStartsWhileAWindowIsServedFromInsideWork)
{
    // A paint or a timer run while the progress window is shown must not
    // use the busy connection.
    TRecordingObserver observer;
    QString refused;
    observer.OnProgress = [&refused] {
        try {
            const TLongWork other;
        } catch (const EDatabaseError& e) {
            refused = e.Message();
        }
        TLongWork::Cancel();
    };
    const TLongWork work;
    PollUntilStopped(5000);
    EXPECT_TRUE(refused.contains("busy")) << refused.toStdString();
    EXPECT_TRUE(TLongWork::Busy());
}
