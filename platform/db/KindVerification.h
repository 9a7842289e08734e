#pragma once

#include "Cursor.h"

#include <QList>

#include <atomic>
#include <future>
#include <memory>

// The check of a table's field kinds that its reader took from its first
// rows (TCursor::KindsCheck), run on a thread of its own from the moment
// the table is opened, so that it reads the rest of the file while the
// statement is prepared and its rows are read.
class TKindVerification {
public:
    explicit TKindVerification(TCursor::TKindsCheck check);
    // Stops the check and waits for its thread.
    ~TKindVerification();
    TKindVerification(const TKindVerification&) = delete;
    TKindVerification& operator=(const TKindVerification&) = delete;

    // Ends the check early and waits for its thread: its finding is then
    // Wrong.
    void Stop();
    bool Finished() const;
    // Waits for the check (the caller's long work may stop the wait);
    // whether the kinds hold for every row. Raises what the check raised
    // (a file damaged further on).
    bool Holds();
    // Without waiting: Known once the check found the kinds hold, Wrong
    // once it found they do not (or could not read the file to its end).
    TKindsState State() const;

private:
    std::atomic<bool> FStop = false;
    std::shared_future<bool> FResult;
};

namespace orvoquery {

// Inner, whose rows come before the Checks of the kinds of the tables it
// reads are finished: its KindsState tells how they end.
std::unique_ptr<TCursor> CursorBeforeKindChecks(std::unique_ptr<TCursor> inner,
                                                QList<std::shared_ptr<TKindVerification>> checks);

} // namespace orvoquery
