#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The small window shown while the engine works on something the user
// waits for (opening a query, reading rows, listing values) for longer than
// half a second: how long it has run, and Cancel. It is modal, so the
// program's other windows wait, but they keep painting. Cancel, Escape and
// the close box stop the work; it then ends with "The statement was
// cancelled".
class TProgressWindow : public QDialog {
public:
    explicit TProgressWindow(QWidget* parent);

    void ShowElapsed(qint64 ms);

    QLabel* LProgress;
    QPushButton* BBCancel;

protected:
    void reject() override;
};

namespace orvoquery {

// Has the engine's long work show a TProgressWindow in this program (part
// of InstallWindowHooks); calling it again does nothing.
void InstallProgressWindow();

} // namespace orvoquery
