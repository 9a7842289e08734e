#include "QtPrinters.h"

#include "Application.h"
#include "LongWork.h"
#include "ProgressWindow.h"
#include "Query.h"
#include "Session.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace orvoquery;

namespace {

// The progress window of the work running now, if it is shown.
TProgressWindow* ShownProgressWindow()
{
    return dynamic_cast<TProgressWindow*>(QApplication::activeModalWidget());
}

} // namespace

// A statement that runs long shows how long it has run and can be stopped
// from its window in every way a window is left; the window then goes, and
// the query is closed with the reason.
TEST(ProgressWindowTest, ALongStatementCanBeStoppedFromItsWindow)
{
    const struct {
        const char* Name;
        std::function<void(TProgressWindow*)> Stop;
    } cases[] = {
        {"Cancel", [](TProgressWindow* window) { QTest::mouseClick(window->BBCancel, Qt::LeftButton); }},
        {"Escape", [](TProgressWindow* window) { QTest::keyClick(window, Qt::Key_Escape); }},
        {"CloseBox", [](TProgressWindow* window) { window->close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSession session;
        TQuery query;
        query.SetDBSession(&session);
        query.SetDatabaseName("DBDEMOS");
        query.SQL().SetText("SELECT COUNT(*) FROM ':DBDEMOS:ITEMS' a, ':DBDEMOS:ORDERS' b, ':DBDEMOS:CUSTOMER' c");
        QString shownText;
        QString afterStop;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            TProgressWindow* window = ShownProgressWindow();
            if (!window || !shownText.isEmpty())
                return;
            shownText = window->LProgress->text();
            c.Stop(window);
            afterStop = window->LProgress->text();
        });
        watch.start();
        QString error;
        try {
            query.Open();
        } catch (const EWorkStopped& e) {
            error = e.Message();
        }
        watch.stop();
        EXPECT_TRUE(shownText.startsWith("Running the query: 0:0")) << shownText.toStdString();
        EXPECT_EQ(afterStop, "Cancelling the query...");
        EXPECT_EQ(error, "The statement was cancelled");
        EXPECT_FALSE(query.Active());
        QCoreApplication::processEvents();
        EXPECT_EQ(ShownProgressWindow(), nullptr);
        // The next statement runs as usual.
        query.SQL().SetText("SELECT COUNT(*) AS n FROM ':DBDEMOS:CUSTOMER'");
        EXPECT_NO_THROW(query.Open());
    }
}
