// The library inside a host program's own QApplication: errors are shown
// and logged, file dialogs appear, and work of another thread leaves the
// window thread's cursor alone.

#include "QtPrinters.h"

#include "Application.h"
#include "BusyCursor.h"
#include "Exception.h"
#include "FileDialogs.h"
#include "Form.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace orvoquery;

namespace {

// Every message text the test's Qt message handler receives, in order; it is cleared before the
// handler is installed, so only that test's messages are read.
QStringList GLogged;

void RecordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    GLogged.append(message);
}

// Runs Act when the next modal window shows, with that window.
void WhenModal(const std::function<void(QWidget*)>& act)
{
    // A zero-delay single-shot timer fires on the next pass of an event loop, which the modal
    // window's own loop runs, so by then activeModalWidget returns that window.
    QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

} // namespace

TEST(HostApplicationTest, AnErrorOfAHandlerIsShownAndLoggedAndTheProgramGoesOn)
{
    ASSERT_EQ(TApplication::Instance(), nullptr);
    GLogged.clear();
    // The old handler is kept so that it can be put back once the handler call returns, and later
    // output goes where it went before.
    const QtMessageHandler previous = qInstallMessageHandler(RecordMessage);
    QString shown;
    WhenModal([&shown](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        // Accepting the box ends its modal loop; without this, handler() would never return. An
        // ASSERT failing inside the lambda only leaves the lambda.
        box->accept();
    });
    const auto handler = EventHandler([] { throw EDatabaseError("Table ORDERS does not exist"); });
    // The throw is expected to be caught inside handler(), shown in a message box and logged, so
    // the test goes on to its checks.
    handler();
    qInstallMessageHandler(previous);
    EXPECT_EQ(shown, "Table ORDERS does not exist");
    EXPECT_TRUE(GLogged.contains("Table ORDERS does not exist")) << GLogged.join('\n').toStdString();
}

TEST(HostApplicationTest, OneCallGivesTheFileDialogsAndTheBusyCursorOfTheWindowThreadOnly)
{
    InstallWindowHooks();
    bool dialogShown = false;
    WhenModal([&dialogShown](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialogShown = dialog->windowTitle() == "Open a query";
        // Rejecting the dialog is what makes ExecuteFileDialog return false below.
        dialog->reject();
    });
    TFileDialogRequest request;
    request.Title = "Open a query";
    request.Filter = "Query files (*.oqf)|*.oqf";
    EXPECT_FALSE(ExecuteFileDialog(request));
    EXPECT_TRUE(dialogShown);

    {
        const TBusyCursor busy;
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A TBusyCursor made and destroyed on another thread must leave the window thread's override
    // cursor unset.
    std::thread worker([] { const TBusyCursor busy; });
    worker.join();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
