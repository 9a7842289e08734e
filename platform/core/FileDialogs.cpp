#include "FileDialogs.h"

using namespace orvoquery;

namespace {

TFileDialogHandler& Handler()
{
    static TFileDialogHandler handler;
    return handler;
}

} // namespace

void orvoquery::SetFileDialogHandler(TFileDialogHandler handler)
{
    Handler() = std::move(handler);
}

bool orvoquery::ExecuteFileDialog(TFileDialogRequest& request)
{
    if (Handler())
        return Handler()(request);
    // Not silently: a program without windows, or a host that has not
    // given the library its dialogs yet, learns why nothing was shown.
    qWarning("No file dialog can be shown for \"%s\": the program has not installed the window hooks "
             "(InstallWindowHooks)",
             qUtf8Printable(request.Title));
    return false;
}
