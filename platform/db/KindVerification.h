#pragma once

#include "Cursor.h"

#include <atomic>
#include <future>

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

    bool Finished() const;
    // Waits for the check (the caller's long work may stop the wait);
    // whether the kinds hold for every row. Raises what the check raised
    // (a file damaged further on).
    bool Holds();

private:
    std::atomic<bool> FStop = false;
    std::shared_future<bool> FResult;
};
