#pragma once

#include <functional>

// Shows the busy cursor for the lifetime of the object, also when the work
// fails. The engine stays free of window code: the application installs the
// handler that really changes the cursor; without one nothing is shown.
class TBusyCursor {
public:
    using THandler = std::function<void(bool busy)>;

    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

    static void SetHandler(THandler handler);
};
