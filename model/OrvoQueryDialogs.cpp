// The file operations that ask the user for a file name.

#include "OrvoQuery.h"

#include "FileDialogs.h"

namespace {

TFileDialogRequest QueryFileRequest(bool save)
{
    TFileDialogRequest request;
    request.Save = save;
    request.DefaultExt = QStringLiteral("oqf");
    request.Filter = QStringLiteral("Orvo Query (*.oqf)|*.oqf|All File (*.*)|*.*");
    return request;
}

} // namespace

bool TOrvoQuery::OpenFromDialog()
{
    TFileDialogRequest request = QueryFileRequest(false);
    if (!ExecuteFileDialog(request))
        return false;
    return LoadFromFile(request.FileName);
}

bool TOrvoQuery::SaveToDialog()
{
    TFileDialogRequest request = QueryFileRequest(true);
    if (!ExecuteFileDialog(request))
        return false;
    return SaveToFile(request.FileName);
}
