#include "BusyCursor.h"

namespace {

TBusyCursor::THandler& Handler()
{
    static TBusyCursor::THandler handler;
    return handler;
}

} // namespace

TBusyCursor::TBusyCursor()
{
    if (Handler())
        Handler()(true);
}

TBusyCursor::~TBusyCursor()
{
    if (Handler())
        Handler()(false);
}

void TBusyCursor::SetHandler(THandler handler)
{
    Handler() = std::move(handler);
}
