#include "Form.h"

#include "Application.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

using namespace orvoquery;

TForm::TForm(QWidget* parent) : QDialog(parent)
{
    setFont(UIFont());
    // The forms run queries (a long one shows its progress and Cancel) and
    // show file dialogs, also under a host's own QApplication.
    InstallWindowHooks();
}

TForm::~TForm()
{
    if (FKeyPreview)
        qApp->removeEventFilter(this);
}

void TForm::SetKeyPreview(bool preview)
{
    if (preview == FKeyPreview)
        return;
    FKeyPreview = preview;
    // Key events go to the focused control first; only a filter on the
    // application sees them before any control of this form does.
    if (preview)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

TModalResult TForm::ShowModal()
{
    return exec() == QDialog::Accepted ? mrOk : mrCancel;
}

void TForm::SetClientSizeCentred(int width, int height)
{
    resize(width, height);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(0, 0), QSize(width, height));
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TForm::FormKeyDown(QKeyEvent*) {}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == this || isAncestorOf(widget))) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The form's handler takes a key by accepting it; one it leaves
            // goes on as it came. Left ignored, a key the control uses
            // without accepting it (Tab, which moves the focus) would go on
            // to the control's parents, and Tab would move it twice.
            const bool accepted = key->isAccepted();
            key->ignore();
            FormKeyDown(key);
            if (key->isAccepted())
                return true;
            key->setAccepted(accepted);
        }
    }
    return QDialog::eventFilter(watched, event);
}
