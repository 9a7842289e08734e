// The operations that involve the user: the query editor and the file
// operations that ask for a file name.

#include "OrvoQuery.h"

#include "Exception.h"
#include "FileDialogs.h"
#include "OQEditorHook.h"

using namespace orvoquery;

namespace {

TQueryEditorFactory& EditorFactory()
{
    static TQueryEditorFactory factory;
    return factory;
}

TFileDialogRequest QueryFileRequest(bool save)
{
    TFileDialogRequest request;
    request.Save = save;
    request.DefaultExt = QStringLiteral("oqf");
    request.Filter = QStringLiteral("Orvo Query (*.oqf)|*.oqf|All File (*.*)|*.*");
    request.Purpose = QStringLiteral("queries");
    return request;
}

} // namespace

void SetQueryEditorFactory(TQueryEditorFactory factory)
{
    EditorFactory() = std::move(factory);
}

std::unique_ptr<TQueryEditorWindow> CreateQueryEditor()
{
    return EditorFactory() ? EditorFactory()() : nullptr;
}

bool TOrvoQuery::EditQuery(int pageIndex, QWidget* parent)
{
    // The editor is destroyed when this ends, also when taking the
    // definition back fails: the error reaches the caller after it.
    const std::unique_ptr<TQueryEditorWindow> editor = CreateQueryEditor();
    if (!editor)
        throw Exception(QStringLiteral("No query editor is installed in this program"));
    editor->SetPageIndex(pageIndex);
    if (parent)
        editor->SetParentWindow(parent);
    TOrvoQuery& work = editor->WorkQuery();
    // The working copy asks the same engine for tables and drivers.
    work.SetDBSession(DBSession());
    work.Assign(this);
    if (!editor->Execute())
        return false;
    Assign(&work);
    if (Active())
        Close();
    UpdateSQL();
    return true;
}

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
