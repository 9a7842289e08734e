#pragma once

#include "Exception.h"

#include <QString>

// Raised where work was stopped before its end: cancelled by the user (or
// by a signal to the program), or run out of the time its database allows.
class EWorkStopped : public EDatabaseError {
public:
    EWorkStopped(const QString& message, bool timedOut) : EDatabaseError(message), FTimedOut(timedOut) {}
    bool TimedOut() const { return FTimedOut; }

private:
    bool FTimedOut;
};

// Work of the engine that a user may be waiting for: opening a query,
// reading its rows, checking a statement. Each entry point of the engine
// holds one for as long as it works; one started inside another joins it,
// so the outermost is the unit that is timed, limited and cancelled.
//
// Long work calls Poll (or Check, where it cannot raise) often. There the
// work learns that it is to stop, and a window program gets its chance to
// show progress and keep its windows painted: the engine itself never
// touches a window, the application installs an observer for that.
//
// The state is the calling thread's own; only CancelAll reaches every
// thread.
class TLongWork {
public:
    TLongWork();
    ~TLongWork();
    TLongWork(const TLongWork&) = delete;
    TLongWork& operator=(const TLongWork&) = delete;

    // Raises EWorkStopped once the work is to stop.
    static void Poll();
    // Whether the work is to stop, for code that cannot raise (a callback of
    // a C library): it returns, and its caller raises with RaiseIfStopped.
    static bool Check();
    // Raises EWorkStopped when the work was stopped; does nothing otherwise.
    static void RaiseIfStopped();
    static bool Stopped();

    // Stops the calling thread's work at its next Poll.
    static void Cancel();
    // Stops all work of the program from now on, for good: meant for a
    // signal handler of a program that is about to end (only an atomic
    // store, safe there).
    static void CancelAll();

    // Limits the work to Ms milliseconds from its start (the earliest limit
    // given wins); Message is the error when it runs out. Ms <= 0: no limit.
    static void Limit(qint64 ms, const QString& message);

    // Whether work runs on the calling thread: a window asked to fetch
    // rows while it does (a paint, a timer of the progress window) waits.
    static bool Busy();
    // Whether work runs on any thread: what is done in the background waits
    // while it does, so that no user waits for it.
    static bool AnyRunning();

    // What a window program does while work runs: Progress is called on
    // the thread's Poll every few tens of milliseconds once the work has run
    // for DelayMs, Finished once work that had progress shown ends.
    class TObserver {
    public:
        virtual ~TObserver() = default;
        virtual void Progress(qint64 elapsedMs) = 0;
        virtual void Finished() = 0;
    };
    // The observer is not owned; null removes it.
    static void SetObserver(TObserver* observer);
    static constexpr qint64 DelayMs = 500;
};
