#pragma once

#include <QString>

#include <functional>

// A file dialog as the engine-side code asks for one: open or save, a
// default extension, a filter in "Name (*.x)|*.x|..." form and a file name,
// which the dialog replaces by the chosen one. The window layer installs the
// handler that shows it; without one no file can be chosen.
struct TFileDialogRequest {
    bool Save = false;
    QString Title; // the dialog's caption; the platform's own when empty
    QString DefaultExt;
    QString Filter;
    QString FileName;
    // What the file is for ("queries", "tables"): a dialog for a purpose
    // starts in the folder last used for it, unless FileName names one.
    QString Purpose;
};

using TFileDialogHandler = std::function<bool(TFileDialogRequest& request)>;

namespace orvoquery {

void SetFileDialogHandler(TFileDialogHandler handler);
// True when the user chose a file (Request.FileName then names it).
bool ExecuteFileDialog(TFileDialogRequest& request);

} // namespace orvoquery
