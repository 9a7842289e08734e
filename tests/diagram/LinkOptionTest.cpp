/*
 * Checks the link-option dialog TFormOQLinkOption and its static LinkText: the text each join kind
 * gives a row, the form's layout, and how choosing rows and join kinds reads and writes the
 * TOQLinkLine objects of a list it shares with the test. The fixture fills that list with three
 * lines, one of kind 9, which has no join item, and gives the dialog a pointer to it. LinkIndex,
 * when set before showing, picks the row shown first.
 */
#include "DiagramTestSupport.h"

#include "OQLinkOp.h"
#include "OQRecords.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace DiagramTest;

namespace {

// Builds a line of the given join kind between two alias.field ends; the returned pointer owns it
// until it is moved into a TOQLinkList.
std::unique_ptr<TOQLinkLine> Line(uint8_t kind, const QString& fromAlias, const QString& fromField,
                                  const QString& toAlias, const QString& toField)
{
    auto line = std::make_unique<TOQLinkLine>();
    line->JoinKind = kind;
    line->FromAlias = fromAlias;
    line->FromField = fromField;
    line->ToAlias = toAlias;
    line->ToField = toField;
    return line;
}

} // namespace

TEST(LinkOptionText, RowTextsPerJoinKind)
{
    // Kinds 0 to 5 give "from op to", 6 and 7 an outer-join text with a leading space, and any
    // other kind, such as 8 or 255, only the to-end.
    const struct {
        uint8_t kind;
        const char* text;
    } cases[] = {
        {0, "CUSTOMER.CustNo = ORDERS.CustNo"},
        {1, "CUSTOMER.CustNo > ORDERS.CustNo"},
        {2, "CUSTOMER.CustNo < ORDERS.CustNo"},
        {3, "CUSTOMER.CustNo >= ORDERS.CustNo"},
        {4, "CUSTOMER.CustNo <= ORDERS.CustNo"},
        {5, "CUSTOMER.CustNo <> ORDERS.CustNo"},
        {6, " LEFT OUTER JOIN ON CUSTOMER.CustNo = ORDERS.CustNo"},
        {7, " RIGHT OUTER JOIN ON CUSTOMER.CustNo = ORDERS.CustNo"},
        {8, "ORDERS.CustNo"},
        {255, "ORDERS.CustNo"},
    };
    for (const auto& c : cases) {
        const auto line = Line(c.kind, "CUSTOMER", "CustNo", "ORDERS", "CustNo");
        // The kind is streamed as an int, because a uint8_t would print as a character in a
        // failure message.
        EXPECT_EQ(TFormOQLinkOption::LinkText(*line), c.text) << int(c.kind);
    }
}

class LinkOptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        links.push_back(Line(0, "CUSTOMER", "CustNo", "ORDERS", "CustNo"));
        links.push_back(Line(3, "ORDERS", "EmpNo", "EMPLOYEE", "EmpNo"));
        // Kind 9 has no item in the join list, so showing this line must leave CBType at -1.
        links.push_back(Line(9, "A", "x", "B", "y"));
        // Beeps are counted rather than sounded, so F1 can be checked.
        dialog.OnBeep = [this] { ++beeps; };
        dialog.Links = &links;
    }

    void TearDown() override
    {
        // A dialog that a failed check left open is closed here, so it does not outlive its test.
        if (dialog.isVisible())
            dialog.done(QDialog::Accepted);
    }

    TOQLinkList links;
    TFormOQLinkOption dialog;
    int beeps = 0;
};

TEST_F(LinkOptionTest, LaysOutTheFormAsDrawn)
{
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Link Option");
    EXPECT_EQ(dialog.size(), QSize(519, 349));
    EXPECT_EQ(dialog.GroupBox1->title(), "Links");
    const struct {
        QWidget* control;
        QRect bounds;
    } controls[] = {
        {dialog.GroupBox1, {8, 12, 497, 285}}, {dialog.LForm, {68, 24, 221, 14}},
        {dialog.LTo, {68, 44, 221, 14}},       {dialog.CBType, {68, 64, 181, 22}},
        {dialog.LBLink, {12, 96, 473, 181}},   {dialog.BBOK, {178, 312, 75, 28}},
        {dialog.BBHelp, {266, 312, 75, 28}},
    };
    for (const auto& c : controls)
        EXPECT_EQ(c.control->geometry(), c.bounds) << c.control->metaObject()->className();
    EXPECT_EQ(dialog.Label1->text(), "From :");
    EXPECT_EQ(dialog.Label2->text(), "To :");
    EXPECT_EQ(dialog.Label3->text(), "With &Join");
    EXPECT_EQ(dialog.Label3->buddy(), dialog.CBType);
    EXPECT_EQ(dialog.BBOK->text(), "&Done");
    EXPECT_EQ(dialog.BBHelp->text(), "&Help");
    EXPECT_FALSE(dialog.BBHelp->isEnabled());
    QStringList items;
    for (int i = 0; i < dialog.CBType->count(); ++i)
        items << dialog.CBType->itemText(i);
    // The join items must be those listed by JoinKindItems, in that order; an item's index is the
    // join kind it sets, as kind 3 shows at index 3 and index 6 writes kind 6.
    EXPECT_EQ(items, JoinKindItems());
}

TEST_F(LinkOptionTest, OpenedWithoutALineListsAllAndShowsNone)
{
    dialog.show();
    ASSERT_EQ(dialog.LBLink->count(), 3);
    EXPECT_EQ(dialog.LBLink->item(1)->text(), "ORDERS.EmpNo >= EMPLOYEE.EmpNo");
    EXPECT_EQ(dialog.LBLink->item(2)->text(), "B.y");
    EXPECT_TRUE(dialog.LBLink->selectedItems().isEmpty());
    // With no line to show, the end labels keep the texts they were laid out with and the join
    // list shows no item.
    EXPECT_EQ(dialog.LForm->text(), "LForm");
    EXPECT_EQ(dialog.LTo->text(), "LTo");
    EXPECT_EQ(dialog.CBType->currentIndex(), -1);

    // Picking a join kind with no row selected changes nothing.
    dialog.CBType->setCurrentIndex(6);
    EXPECT_EQ(links[0]->JoinKind, 0);
    EXPECT_EQ(links[1]->JoinKind, 3);
}

TEST_F(LinkOptionTest, OpenedOnALineShowsItWithoutRewritingIt)
{
    // Set before showing, so the first showing selects row 1 and loads its ends and kind 3 into
    // the controls.
    dialog.LinkIndex = 1;
    dialog.show();
    EXPECT_EQ(dialog.LBLink->currentRow(), 1);
    EXPECT_TRUE(dialog.LBLink->item(1)->isSelected());
    EXPECT_EQ(dialog.LForm->text(), "ORDERS.EmpNo");
    EXPECT_EQ(dialog.LTo->text(), "EMPLOYEE.EmpNo");
    EXPECT_EQ(dialog.CBType->currentIndex(), 3);
    EXPECT_EQ(links[1]->JoinKind, 3);
}

TEST_F(LinkOptionTest, ClickingRowsShowsTheirEndsAndKinds)
{
    dialog.show();
    // The list must be on screen before its rows have visual rects that a click can hit.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = dialog.LBLink;
    const struct {
        int row;
        const char* from;
        int kind;
    } cases[] = {{0, "CUSTOMER.CustNo", 0}, {2, "A.x", -1}, {1, "ORDERS.EmpNo", 3}};
    for (const auto& c : cases) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(c.row)).center());
        EXPECT_EQ(dialog.LForm->text(), c.from) << c.row;
        // Row 2 holds kind 9, for which the join list has no item, so the list shows none (-1).
        EXPECT_EQ(dialog.CBType->currentIndex(), c.kind) << c.row << ": no item above code 7";
    }
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(dialog.LForm->text(), "CUSTOMER.CustNo") << "arrow keys choose rows too";
    EXPECT_EQ(links[2]->JoinKind, 9) << "showing a line does not rewrite it";
}

TEST_F(LinkOptionTest, PickingAJoinKindWritesTheLineAtOnce)
{
    dialog.LinkIndex = 0;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // With the focus in the join list, each Down key moves to the next item and sets the line's
    // kind at once, with no Done needed.
    dialog.CBType->setFocus();
    // "Left Outer Join (*=)" is six items down from "Equal (=)".
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(dialog.CBType, Qt::Key_Down);
    EXPECT_EQ(dialog.CBType->currentText(), "Left Outer Join (*=)");
    EXPECT_EQ(links[0]->JoinKind, 6);
    EXPECT_EQ(dialog.LBLink->item(0)->text(), " LEFT OUTER JOIN ON CUSTOMER.CustNo = ORDERS.CustNo");
    EXPECT_TRUE(dialog.LBLink->item(0)->isSelected());
    EXPECT_EQ(links[1]->JoinKind, 3);
}

TEST_F(LinkOptionTest, EnterClosesFromEveryControlAndF1Beeps)
{
    const struct {
        const char* name;
        QWidget* control;
    } cases[] = {
        {"list", dialog.LBLink},
        {"join kinds", dialog.CBType},
        {"done button", dialog.BBOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.LinkIndex = 0;
        bool stillOpenAfterF1 = false;
        // exec blocks in its own event loop, so the keys are sent from a zero-delay timer that
        // runs inside that loop.
        QTimer::singleShot(0, [&] {
            QWidget* control = c.control;
            control->setFocus();
            QTest::keyClick(control, Qt::Key_F1);
            // F1 beeps but leaves the dialog open; Return then closes it as accepted from
            // whichever of the three controls holds the focus.
            stillOpenAfterF1 = dialog.isVisible();
            QTest::keyClick(control, Qt::Key_Return);
        });
        beeps = 0;
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_TRUE(stillOpenAfterF1);
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(links[0]->JoinKind, 0);
    }
}
