#include "KindVerification.h"

#include "LongWork.h"

#include <chrono>

TKindVerification::TKindVerification(TCursor::TKindsCheck check)
{
    FResult = std::async(std::launch::async, [this, check = std::move(check)] { return check(FStop); }).share();
}

TKindVerification::~TKindVerification()
{
    FStop = true;
    FResult.wait();
}

bool TKindVerification::Finished() const
{
    return FResult.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool TKindVerification::Holds()
{
    // A cancel of the statement ends the wait; the check reads on, and its
    // finding serves the next statement.
    while (FResult.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        TLongWork::Poll();
    return FResult.get();
}
