/*
 * Runs a check of a table's field kinds on a thread of its own, and lets callers wait for it, stop
 * it early or read its outcome without waiting. The thread reads FStop, which Stop sets before it
 * waits on the shared future. A wrapper cursor passes every read on to an inner cursor and
 * combines the states of all its checks into its own KindsState.
 */
#include "KindVerification.h"

#include "LongWork.h"

#include <chrono>

TKindVerification::TKindVerification(TCursor::TKindsCheck check)
{
    // The thread holds this, so the destructor must stop it and wait before the members go; a
    // shared future lets State and Holds each call get again.
    FResult = std::async(std::launch::async, [this, check = std::move(check)] { return check(FStop); }).share();
}

TKindVerification::~TKindVerification()
{
    Stop();
}

void TKindVerification::Stop()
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

TKindsState TKindVerification::State() const
{
    if (!Finished())
        return TKindsState::Checking;
    try {
        // get raises again whatever the check raised, and that counts as Wrong here.
        return FResult.get() ? TKindsState::Known : TKindsState::Wrong;
    } catch (...) {
        return TKindsState::Wrong;
    }
}

namespace {

class TCursorBeforeKindChecks : public TCursor {
public:
    TCursorBeforeKindChecks(std::unique_ptr<TCursor> inner, QList<std::shared_ptr<TKindVerification>> checks)
        : FInner(std::move(inner)), FChecks(std::move(checks))
    {
    }

    QList<TFieldDef> FieldDefs() const override { return FInner->FieldDefs(); }
    bool Next(QVariantList& row) override { return FInner->Next(row); }
    bool Step() override { return FInner->Step(); }
    QVariant Value(int column) override { return FInner->Value(column); }
    bool HasRawValues() const override { return FInner->HasRawValues(); }
    TRawValue RawValue(int column) override { return FInner->RawValue(column); }
    QVariant ValueOf(const TRawValue& raw, int column) const override { return FInner->ValueOf(raw, column); }

    TKindsState KindsState() const override
    {
        // Asked before every row a data set reads: once known, known.
        if (FKnown)
            return TKindsState::Known;
        TKindsState state = TKindsState::Known;
        // One Wrong decides at once, and one Checking makes the whole Checking: checks that are
        // Known, Checking and Known give Checking, and nothing is cached.
        for (const auto& check : FChecks) {
            const TKindsState one = check->State();
            if (one == TKindsState::Wrong)
                return one;
            if (one == TKindsState::Checking)
                state = one;
        }
        // Only Known is cached; a Checking result is asked again before the next row.
        FKnown = state == TKindsState::Known;
        return state;
    }

private:
    std::unique_ptr<TCursor> FInner;
    QList<std::shared_ptr<TKindVerification>> FChecks;
    mutable bool FKnown = false;
};

} // namespace

std::unique_ptr<TCursor> orvoquery::CursorBeforeKindChecks(std::unique_ptr<TCursor> inner,
                                                           QList<std::shared_ptr<TKindVerification>> checks)
{
    return std::make_unique<TCursorBeforeKindChecks>(std::move(inner), std::move(checks));
}
