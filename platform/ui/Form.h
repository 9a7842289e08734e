#pragma once

#include "Application.h"

#include <QDialog>

class QKeyEvent;

// A window of the program: shown modally with a modal result, or as a main
// window. With KeyPreview the form sees every key pressed in any of its
// controls before the control does (FormKeyDown), so Escape can close it
// from wherever the focus is.
class TForm : public QDialog {
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool preview);

    // Runs the form modally; mrOk when accepted, mrCancel otherwise.
    TModalResult ShowModal();

    // Sets the size of the area inside the frame and centres the form on
    // its screen.
    void SetClientSizeCentred(int width, int height);

protected:
    // Called for a key pressed anywhere in the form while KeyPreview is on;
    // setting the event accepted keeps it from the control.
    virtual void FormKeyDown(QKeyEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FKeyPreview = false;
};
