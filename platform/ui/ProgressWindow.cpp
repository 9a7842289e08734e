/*
 * A long statement's progress is shown on the window thread. The single observer makes the window
 * on its first Progress report, updates its elapsed time on each report, and pumps events so
 * Cancel can be clicked. Cancel asks TLongWork to stop and leaves the window up until Finished
 * deletes it. The QPointer then becomes null, and the next statement gets a new window.
 */
#include "ProgressWindow.h"

#include "Application.h"
#include "LongWork.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

using namespace orvoquery;

TProgressWindow::TProgressWindow(QWidget* parent)
    : QDialog(parent), LProgress(new QLabel(this)), BBCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(TApplication::Instance() && !TApplication::Instance()->Title().isEmpty()
                       ? TApplication::Instance()->Title()
                       : QStringLiteral("Orvo Query"));
    setWindowModality(Qt::ApplicationModal);
    // Only a close button: Qt routes it, and Escape, through reject, which cancels.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(UIFont());
    LProgress->setObjectName(QStringLiteral("LProgress"));
    LProgress->setMinimumWidth(300);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    connect(BBCancel, &QPushButton::clicked, this, &TProgressWindow::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LProgress);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ShowElapsed(0);
}

void TProgressWindow::ShowElapsed(qint64 ms)
{
    // Once cancelling, the cancelling text stays in place of the time.
    if (!BBCancel->isEnabled())
        return;
    const qint64 seconds = ms / 1000;
    // For example, 75300 ms gives 75 seconds, which shows as "1:15".
    LProgress->setText(QStringLiteral("Running the query: %1:%2")
                           .arg(seconds / 60)
                           .arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

void TProgressWindow::reject()
{
    // The window stays until the work has ended, which is soon: each engine
    // looks at the cancel within some tens of milliseconds.
    TLongWork::Cancel();
    BBCancel->setEnabled(false);
    LProgress->setText(QStringLiteral("Cancelling the query..."));
}

namespace {

class TWindowObserver : public TLongWork::TObserver {
public:
    void Progress(qint64 elapsedMs) override
    {
        // Work of another thread has no window to show.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
            QThread::currentThread() != QCoreApplication::instance()->thread())
            return;
        if (!FWindow) {
            // Parented to the open modal form, if there is one, so the window stays above it.
            QWidget* parent = QApplication::activeModalWidget();
            if (!parent)
                parent = QApplication::activeWindow();
            FWindow = new TProgressWindow(parent);
            FWindow->show();
        }
        FWindow->ShowElapsed(elapsedMs);
        // Paints, the Cancel button, timers; input to other windows waits
        // behind the modal window.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    void Finished() override
    {
        // Deleting a null QPointer does nothing, so a Finished without any Progress is harmless.
        delete FWindow;
    }

private:
    QPointer<TProgressWindow> FWindow;
};

} // namespace

void orvoquery::InstallProgressWindow()
{
    // Static, so it outlives every statement that reports to it.
    static TWindowObserver observer;
    TLongWork::SetObserver(&observer);
}
