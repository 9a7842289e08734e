#include "FileDialogs.h"

namespace {

TFileDialogHandler& Handler()
{
    static TFileDialogHandler handler;
    return handler;
}

} // namespace

void SetFileDialogHandler(TFileDialogHandler handler)
{
    Handler() = std::move(handler);
}

bool ExecuteFileDialog(TFileDialogRequest& request)
{
    return Handler() ? Handler()(request) : false;
}
