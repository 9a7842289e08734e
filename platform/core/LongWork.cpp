#include "LongWork.h"

#include <atomic>
#include <chrono>

namespace {

// Between two calls of the observer: often enough for a window to repaint
// and answer its Cancel button at once, rarely enough to cost nothing.
constexpr qint64 kTickNs = 40'000'000;

std::atomic<bool> GStopAll{false};
std::atomic<int> GRunning{0}; // threads with work under way
std::atomic<TLongWork::TObserver*> GObserver{nullptr};

enum class TStop { None, Cancelled, TimedOut };

// Plain data, so that a thread's state needs no guard on each access: a
// data set starts work for every row it reads.
struct TWorkState {
    int Depth = 0;
    qint64 StartNs = 0;    // when first asked: reading the clock costs
    qint64 DeadlineNs = 0; // 0: none
    qint64 LastTickNs = 0;
    bool Yielding = false;
    bool ProgressShown = false;
    TStop Stop = TStop::None;
};

constinit thread_local TWorkState GState;

TWorkState& State()
{
    return GState;
}

// The error of the deadline, kept apart from the plain state.
QString& LimitMessage()
{
    thread_local QString message;
    return message;
}

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TLongWork::TLongWork()
{
    TWorkState& state = State();
    // While the observer lets a window paint, that window must not start
    // work of its own on the connection that is busy.
    if (state.Yielding)
        throw EDatabaseError(QStringLiteral("The database is busy with another statement; wait for it to end "
                                           "or cancel it"));
    if (state.Depth++ == 0)
        GRunning.fetch_add(1, std::memory_order_relaxed);
}

TLongWork::~TLongWork()
{
    TWorkState& state = State();
    if (--state.Depth > 0)
        return;
    GRunning.fetch_sub(1, std::memory_order_relaxed);
    // Most work is done before it ever looked at the clock.
    if (state.StartNs == 0 && state.Stop == TStop::None && !state.ProgressShown)
        return;
    const bool shown = state.ProgressShown;
    state = TWorkState();
    if (TObserver* observer = GObserver.load(); shown && observer)
        observer->Finished();
}

bool TLongWork::AnyRunning()
{
    return GRunning.load(std::memory_order_relaxed) > 0;
}

bool TLongWork::Check()
{
    TWorkState& state = State();
    if (state.Stop != TStop::None)
        return true;
    if (GStopAll.load(std::memory_order_relaxed)) {
        state.Stop = TStop::Cancelled;
        return true;
    }
    TObserver* observer = GObserver.load(std::memory_order_relaxed);
    if (state.Depth == 0 || (!observer && state.DeadlineNs == 0))
        return false;
    const qint64 now = NowNs();
    if (state.StartNs == 0)
        state.StartNs = now;
    if (state.DeadlineNs != 0 && now >= state.DeadlineNs) {
        state.Stop = TStop::TimedOut;
        return true;
    }
    if (observer && !state.Yielding && now - state.StartNs >= DelayMs * 1'000'000 &&
        now - state.LastTickNs >= kTickNs) {
        state.Yielding = true;
        state.ProgressShown = true;
        try {
            observer->Progress((now - state.StartNs) / 1'000'000);
        } catch (...) {
            // A window that fails to paint must not take the work down.
        }
        state.Yielding = false;
        state.LastTickNs = NowNs();
    }
    return state.Stop != TStop::None;
}

void TLongWork::Poll()
{
    if (Check())
        RaiseIfStopped();
}

bool TLongWork::Stopped()
{
    return State().Stop != TStop::None;
}

void TLongWork::RaiseIfStopped()
{
    const TWorkState& state = State();
    switch (state.Stop) {
    case TStop::None: return;
    case TStop::Cancelled: throw EWorkStopped(QStringLiteral("The statement was cancelled"), false);
    case TStop::TimedOut: throw EWorkStopped(LimitMessage(), true);
    }
}

void TLongWork::Cancel()
{
    TWorkState& state = State();
    if (state.Depth > 0 && state.Stop == TStop::None)
        state.Stop = TStop::Cancelled;
}

void TLongWork::CancelAll()
{
    GStopAll.store(true);
}

void TLongWork::Limit(qint64 ms, const QString& message)
{
    TWorkState& state = State();
    if (ms <= 0 || state.Depth == 0)
        return;
    if (state.StartNs == 0)
        state.StartNs = NowNs();
    const qint64 deadline = state.StartNs + ms * 1'000'000;
    if (state.DeadlineNs == 0 || deadline < state.DeadlineNs) {
        state.DeadlineNs = deadline;
        LimitMessage() = message;
    }
}

bool TLongWork::Busy()
{
    return State().Depth > 0;
}

void TLongWork::SetObserver(TObserver* observer)
{
    GObserver.store(observer);
}
