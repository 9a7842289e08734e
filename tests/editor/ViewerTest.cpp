/*
 * Tests the read-only data and text viewers against a two-row query on a plain TSession. Each
 * interactive test queues its actions with WhenShown before ShowModal, so they run inside the
 * modal loop. If Escape did not close the dialog, the test rejects it itself, so it cannot hang.
 * The data viewer must restore the dataset's row and hidden fields. The text viewer may switch
 * between the written SQL and text fetched from a callback that can throw.
 */
#include "QtPrinters.h"

#include "Application.h"
#include "DBGrid.h"
#include "DataSetModel.h"
#include "Exception.h"
#include "Memo.h"
#include "OQViewData.h"
#include "OQViewText.h"
#include "Query.h"
#include "Session.h"

#include <QApplication>
#include <QCheckBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvoquery;

namespace {

// Presses keys in the modal window that is showing, then records whether
// it closed by itself.
void WhenShown(const std::function<void(QWidget*)>& act)
{
    // Fires once ShowModal's loop is running; an ASSERT inside leaves only the lambda, not the
    // test.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

class ViewerTest : public testing::Test {
protected:
    void SetUp() override
    {
        Query.SetDBSession(&Session);
        // Needs no alias: a SELECT without FROM gives the rows (1, 'one') and (2, 'two').
        Query.SQL().Assign({"SELECT 1 AS A, 'one' AS B UNION ALL SELECT 2, 'two'"});
        Query.Open();
    }

    TSession Session;
    TQuery Query;
};

} // namespace

TEST_F(ViewerTest, DataViewerClosesOnEscapeFromTheGridAndChangesNothing)
{
    TFormOQViewData viewer;
    // Restored from maximized, it is a 435 x 300 window in the middle of
    // the screen.
    const QRect restored = viewer.normalGeometry();
    EXPECT_EQ(restored.size(), QSize(435, 300));
    EXPECT_LE((restored.center() - viewer.screen()->availableGeometry().center()).manhattanLength(), 2);
    viewer.DataSource().SetDataSet(&Query);
    // Moves off the first row and hides field A, so the test can see showing move back to row 0
    // and closing make the field visible again.
    Query.Next();
    Query.Fields(0)->Visible = false;
    bool closed = false;
    WhenShown([&](QWidget* modal) {
        EXPECT_EQ(modal, &viewer);
        EXPECT_TRUE(viewer.windowState() & Qt::WindowMaximized);
        EXPECT_TRUE(viewer.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(viewer.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_EQ(Query.RecNo(), 0) << "showing moves to the first row";
        viewer.DBGrid->setFocus();
        viewer.DBGrid->setCurrentIndex(viewer.DBGrid->model()->index(0, 0));
        // Typing, F2 and Escape would start or undo an edit in an editable grid; the checks after
        // ShowModal show the cell still reads "1" and that Escape closed the viewer.
        QTest::keyClicks(viewer.DBGrid, "9x");
        QTest::keyClick(viewer.DBGrid, Qt::Key_F2);
        QTest::keyClick(viewer.DBGrid, Qt::Key_Escape);
        closed = !viewer.isVisible();
        if (!closed)
            viewer.reject();
    });
    viewer.ShowModal();
    EXPECT_TRUE(closed);
    EXPECT_EQ(viewer.DataSource().data(viewer.DataSource().index(0, 0)), QVariant("1"));
    EXPECT_TRUE(Query.Fields(0)->Visible) << "closing shows every field again";
}

TEST_F(ViewerTest, EmptyResultShowsItsColumnTitles)
{
    Query.Close();
    // WHERE 0 returns no rows but still gives the columns A and B.
    Query.SQL().Assign({"SELECT 1 AS A, 2 AS B WHERE 0"});
    Query.Open();
    TFormOQViewData viewer;
    viewer.DataSource().SetDataSet(&Query);
    EXPECT_EQ(viewer.DataSource().rowCount(), 0);
    EXPECT_EQ(viewer.DataSource().headerData(1, Qt::Horizontal), QVariant("B"));
}

TEST_F(ViewerTest, TextViewerClosesOnEscapeFromTheMemoAndIsReadOnly)
{
    TFormOQViewText viewer;
    viewer.Memo->Lines().Assign({"SELECT", "\tA"});
    bool closed = false;
    WhenShown([&](QWidget*) {
        EXPECT_EQ(viewer.size(), QSize(564, 424));
        viewer.Memo->setFocus();
        // Typing and Delete in a read-only memo; the text must come back as it was assigned, lines
        // joined with a newline.
        QTest::keyClicks(viewer.Memo, "DROP");
        QTest::keyClick(viewer.Memo, Qt::Key_Delete);
        QTest::keyClick(viewer.Memo, Qt::Key_Escape);
        closed = !viewer.isVisible();
        if (!closed)
            viewer.reject();
    });
    viewer.ShowModal();
    EXPECT_TRUE(closed);
    EXPECT_EQ(viewer.Memo->toPlainText(), "SELECT\n\tA");
}

// View SQL can show the statement as the database receives it; asking
// for it may fail (a server out of reach), which leaves the written text.
TEST_F(ViewerTest, TextViewerSwitchesToTheStatementAsSent)
{
    TFormOQViewText viewer;
    viewer.Memo->Lines().Assign({"SELECT", "\tA"});
    EXPECT_TRUE(viewer.CBAsSent->isHidden());
    int asked = 0;
    bool fail = true;
    // The callback counts its calls and throws while fail is true, the way an unreachable server
    // would.
    viewer.OfferAsSent([&]() -> QString {
        ++asked;
        if (fail)
            throw EDatabaseError("Cannot connect to database PG");
        return "SELECT\n\t\"A\"";
    });
    QStringList errors;
    const auto previous = TApplication::Instance()->OnException;
    // Collects the message the failed fetch reports; the earlier handler is put back after the
    // dialog closes.
    TApplication::Instance()->OnException = [&errors](const QString& message) { errors.append(message); };
    WhenShown([&](QWidget*) {
        EXPECT_TRUE(viewer.CBAsSent->isVisible());
        EXPECT_EQ(viewer.size(), QSize(564, 424));
        // The first tick fails: the box stays unchecked, the text is unchanged, and one error is
        // reported.
        QTest::mouseClick(viewer.CBAsSent, Qt::LeftButton);
        EXPECT_FALSE(viewer.CBAsSent->isChecked());
        EXPECT_EQ(viewer.Memo->toPlainText(), "SELECT\n\tA");
        fail = false;
        QTest::mouseClick(viewer.CBAsSent, Qt::LeftButton);
        EXPECT_EQ(viewer.Memo->toPlainText(), "SELECT\n\t\"A\"");
        // Unchecking goes back to the written text, and checking again reuses the fetched text
        // without a new call, so asked ends at 2.
        QTest::mouseClick(viewer.CBAsSent, Qt::LeftButton);
        EXPECT_EQ(viewer.Memo->toPlainText(), "SELECT\n\tA");
        QTest::mouseClick(viewer.CBAsSent, Qt::LeftButton);
        EXPECT_EQ(viewer.Memo->toPlainText(), "SELECT\n\t\"A\"");
        // From the keyboard: Tab from the text reaches the box, Space
        // switches it.
        viewer.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
        viewer.Memo->setFocus();
        QTest::keyClick(viewer.Memo, Qt::Key_Tab);
        EXPECT_TRUE(viewer.CBAsSent->hasFocus());
        // Space unchecks the box, so the written text returns.
        QTest::keyClick(viewer.CBAsSent, Qt::Key_Space);
        EXPECT_EQ(viewer.Memo->toPlainText(), "SELECT\n\tA");
        viewer.reject();
    });
    viewer.ShowModal();
    EXPECT_EQ(asked, 2) << "asked again only after a failure";
    EXPECT_EQ(errors, QStringList({"Cannot connect to database PG"}));
    TApplication::Instance()->OnException = previous;
}
