#include "Application.h"

#include "BusyCursor.h"
#include "Exception.h"
#include "FileDialogs.h"
#include "LongWork.h"
#include "ProgressWindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

using namespace orvoquery;

namespace {

// The file dialogs of the query component, as Qt dialogs. Filters come in
// the component's "Name (*.x)|*.x|..." form.
bool ExecuteQtFileDialog(TFileDialogRequest& request)
{
    const QStringList parts = request.Filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // In Qt's filters "*.*" wants a dot in the name, so files without
        // an extension would be hidden under "All File": "*" is every file.
        QString filter = parts.at(i);
        filters.append(filter.replace(QLatin1String("(*.*)"), QLatin1String("(*)")));
    }
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    // The default extension completes a name typed for saving. Opening
    // picks an existing file, and Qt would add the extension there too, so
    // a file without one (common here) could not be opened at all.
    if (request.Save)
        dialog.setDefaultSuffix(request.DefaultExt);
    if (!request.Title.isEmpty())
        dialog.setWindowTitle(request.Title);
    // Qt's own dialog: the same on every desktop, and drivable in tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Saving over an existing file replaces it without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QString folderKey = QStringLiteral("FileDialogs/%1").arg(request.Purpose);
    if (!request.Purpose.isEmpty() && !request.FileName.contains(u'/')) {
        const QString folder = ProgramSettings()->value(folderKey).toString();
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            dialog.setDirectory(folder);
    }
    if (!request.FileName.isEmpty())
        dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    request.FileName = dialog.selectedFiles().constFirst();
    if (!request.Purpose.isEmpty())
        ProgramSettings()->setValue(folderKey, QFileInfo(request.FileName).absolutePath());
    return true;
}

} // namespace

std::unique_ptr<QSettings> orvoquery::ProgramSettings()
{
    return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("orvoquery"),
                                       QCoreApplication::applicationName());
}

namespace {

// The default error box: modal over the active window.
void ShowErrorBox(const QString& message)
{
    // Logged too, so that an error is never lost, whatever the window
    // system does with the box.
    qWarning("%s", qUtf8Printable(message));
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QMessageBox box(QMessageBox::Critical, TApplication::Instance() ? TApplication::Instance()->Title() : QString(),
                    message, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace

void orvoquery::InstallWindowHooks()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    TBusyCursor::SetHandler([](bool busy) {
        // The cursor belongs to the window thread; work of another thread
        // shows none.
        const QCoreApplication* application = QCoreApplication::instance();
        if (!qobject_cast<const QGuiApplication*>(application) || QThread::currentThread() != application->thread())
            return;
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    SetFileDialogHandler(ExecuteQtFileDialog);
    InstallProgressWindow();
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    OnException = ShowErrorBox;
    InstallWindowHooks();
}

TApplication::~TApplication() = default;

TApplication* TApplication::Instance()
{
    return dynamic_cast<TApplication*>(QCoreApplication::instance());
}

void TApplication::SetTitle(const QString& title)
{
    // Not the application's display name: Qt would append it to every
    // window's caption, and captions are exactly the windows' own texts.
    FTitle = title;
}

void TApplication::ShowException(const QString& message)
{
    if (OnException)
        OnException(message);
}

void TApplication::HandleException()
{
    QString message;
    try {
        throw;
    } catch (const EWorkStopped& e) {
        // The user's own Cancel needs no message; a time limit does.
        if (!e.TimedOut())
            return;
        message = e.Message();
    } catch (const Exception& e) {
        message = e.Message();
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    }
    if (TApplication* application = Instance())
        application->ShowException(message);
    else
        ShowErrorBox(message); // a host's own QApplication
}

// The last line of defence, for handlers not wrapped in EventHandler: an
// event handler's error is shown and the program goes on.
bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
    }
    return true;
}

QFont orvoquery::UIFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return font;
}

void orvoquery::Beep()
{
    QApplication::beep();
}

void orvoquery::MessageWarning(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, TApplication::Instance() ? TApplication::Instance()->Title() : QString(),
                    text, QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageWarning"));
    box.exec();
}

bool orvoquery::MessageConfirm(const QString& text, const QString& action)
{
    QMessageBox box(QMessageBox::Question, TApplication::Instance() ? TApplication::Instance()->Title() : QString(),
                    text, QMessageBox::NoButton, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageConfirm"));
    QPushButton* yes = box.addButton(action, QMessageBox::AcceptRole);
    yes->setObjectName(QStringLiteral("BBConfirm"));
    QPushButton* no = box.addButton(QMessageBox::Cancel);
    no->setObjectName(QStringLiteral("BBCancel"));
    // Cancel is what Enter gives: nothing is lost by a key pressed too soon.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}
