#pragma once

#include <functional>
#include <memory>

class QWidget;
class TOrvoQuery;

// The query editor as the component sees it. The component links no
// widgets: the editor library installs a factory for its window
// (InstallQueryEditor), as the window layer installs the file dialogs, and
// TOrvoQuery::EditQuery runs whatever window it makes.
class TQueryEditorWindow {
public:
    virtual ~TQueryEditorWindow() = default;

    // The page to open on, 0 being the Tables page.
    virtual void SetPageIndex(int pageIndex) = 0;
    // The working copy that the window edits.
    virtual TOrvoQuery& WorkQuery() = 0;
    // Shows the window modally; true when it was left with OK.
    virtual bool Execute() = 0;
    // Shows it over Parent, modal to that window only (rather than to the
    // whole program) when there is one.
    virtual void SetParentWindow(QWidget* parent) = 0;
};

using TQueryEditorFactory = std::function<std::unique_ptr<TQueryEditorWindow>()>;

void SetQueryEditorFactory(TQueryEditorFactory factory);
// A new editor window; null when no editor is installed.
std::unique_ptr<TQueryEditorWindow> CreateQueryEditor();
