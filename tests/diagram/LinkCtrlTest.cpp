/*
 * Drives the link diagram control through real mouse events, grabbed pixels and its public calls,
 * checking window placement, links made by dragging a field, the routed path of each line, its
 * drawing, selection and its reports, the option dialog, deletion, table removal, key-based repeat
 * warnings, window widths and Arrange. The fixture builds a shown 800 x 500 diagram with CUSTOMER
 * in its first slot and ORDERS moved to (300, 60), so most expected coordinates follow from those
 * two rectangles. Lines added with AddLinkLine get windows, paths and row marks only after
 * RefreshLinks. TEventLog records the diagram's two reports in order, so each step can be compared
 * with an exact list.
 */
#include "DiagramTestSupport.h"

#include "OQLinkOp.h"
#include "OQRecords.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

using namespace DiagramTest;

namespace {

// JoinKind defaults to 0, the kind the drag test shows a dropped field gets; windows and path are
// left for RefreshLinks to fill.
TOQLinkLine Link(const QString& fromAlias, const QString& fromField, const QString& toAlias,
                 const QString& toField, uint8_t joinKind = 0)
{
    TOQLinkLine line;
    line.JoinKind = joinKind;
    line.FromAlias = fromAlias;
    line.FromField = fromField;
    line.ToAlias = toAlias;
    line.ToField = toField;
    return line;
}

// Every report the diagram makes, in order: "new" for OnNewLink, "select"
// or "deselect" for OnSelectLinkEvent.
struct TEventLog {
    // Reports in arrival order; tests clear it before each step they check.
    QStringList events;

    void Attach(TOQLinkCtrl& diagram)
    {
        // Each handler also checks that the diagram passes itself as the sender.
        diagram.OnNewLink = [this, &diagram](QObject* sender) {
            EXPECT_EQ(sender, &diagram);
            events << "new";
        };
        diagram.OnSelectLinkEvent = [this, &diagram](QObject* sender, bool select) {
            EXPECT_EQ(sender, &diagram);
            events << (select ? "select" : "deselect");
        };
    }
};

} // namespace

// CUSTOMER at (20, 10) and ORDERS at (300, 60), 120 x 129, with the link
// CUSTOMER.CustNo -> ORDERS.CustNo:
// path (145, 44) (220, 44) (220, 110) (295, 110).
class LinkCtrlTest : public ::testing::Test {
protected:
    // CUSTOMER keeps the first slot at (20, 10). ORDERS is moved off its slot to (300, 60), so a
    // row of ORDERS sits 50 pixels lower than the same row of CUSTOMER.
    void SetUp() override
    {
        diagram = MakeDiagram();
        customer = AddTable(*diagram, "CUSTOMER", CustomerFields());
        orders = AddTable(*diagram, "ORDERS", OrdersFields());
        ASSERT_TRUE(customer && orders);
        orders->move(300, 60);
    }

    // Every test must end with no override cursor set, so nothing a test does may leave one
    // behind.
    void TearDown() override { ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr); }

    void LinkCustomerToOrders()
    {
        // The fixture path follows from the geometry. It leaves 5 pixels right of CUSTOMER's edge,
        // at 140 + 5 = 145, level with the CustNo row centre 10 + 26 + 8 = 44. It ends 5 pixels
        // before ORDERS, at 295, level with row 1's centre 60 + 26 + 16 + 8 = 110. It turns at x =
        // (145 + 295) / 2 = 220.
        diagram->AddLinkLine(Link("CUSTOMER", "CustNo", "ORDERS", "CustNo"));
        diagram->RefreshLinks();
    }

    // Where a diagram point is shown in the control.
    QPoint Shown(QPoint diagramPoint) const { return diagram->Canvas()->mapTo(diagram.get(), diagramPoint); }

    // A full left click at a canvas point. Canvas points are diagram coordinates, so pixels in a
    // grab of the whole control are read through Shown.
    void Press(QPoint diagramPoint)
    {
        QTest::mousePress(diagram->Canvas(), Qt::LeftButton, Qt::NoModifier, diagramPoint);
        QTest::mouseRelease(diagram->Canvas(), Qt::LeftButton, Qt::NoModifier, diagramPoint);
    }

    std::unique_ptr<TOQLinkCtrl> diagram;
    TQueryField* customer = nullptr;
    TQueryField* orders = nullptr;
};

// Slots are 140 apart, a 120-wide window plus a 20 gap, starting at (20, 10). EMPLOYEE gets 160,
// the slot ORDERS took before it was moved.
TEST_F(LinkCtrlTest, NewWindowsTakeSlotsInARowFromTheTopLeft)
{
    EXPECT_EQ(customer->pos(), QPoint(20, 10));
    EXPECT_TRUE(customer->isVisible());
    EXPECT_TRUE(customer->StartMove());
    EXPECT_EQ(customer->size(), QSize(120, 129));
    EXPECT_EQ(customer->Caption(), "CUSTOMER");
    TQueryField* employee = AddTable(*diagram, "EMPLOYEE", EmployeeFields());
    EXPECT_EQ(employee->pos(), QPoint(160, 10)) << "the slot ORDERS left";
    EXPECT_EQ(diagram->TableWindows(), (QList<TQueryField*>{customer, orders, employee}));
    // The ranges are ORDERS' bottom and right edges: 60 + 129 = 189 and 300 + 120 = 420.
    EXPECT_EQ(diagram->VertRange(), 189);
    EXPECT_EQ(diagram->HorzRange(), 420);
}

TEST_F(LinkCtrlTest, ScrolledDiagramReceivesNewWindowsInView)
{
    // ORDERS at y 900 stretches the vertical range to 900 + 129 = 1029, which leaves room to
    // scroll to 400.
    orders->move(20, 900);
    ASSERT_EQ(diagram->VertRange(), 1029);
    diagram->SetScrollPosition(0, 400);
    ASSERT_EQ(diagram->VertPosition(), 400);
    TQueryField* items = AddTable(*diagram, "ITEMS", ItemsFields());
    // The new window takes the top-left slot of the visible area, 400 + 10, and so shows 10 pixels
    // below the frame.
    EXPECT_EQ(items->pos(), QPoint(20, 410));
    EXPECT_EQ(items->mapTo(diagram.get(), QPoint(0, 0)), Shown(QPoint(20, 410)));
    EXPECT_EQ(Shown(QPoint(20, 410)).y(), 10 + diagram->frameWidth());
}

TEST_F(LinkCtrlTest, DraggingCustNoOntoOrdersMakesAnEqualLink)
{
    int newLinkReports = 0;
    diagram->OnNewLink = [&](QObject*) { ++newLinkReports; };

    // The press, the moves and the release all go to CUSTOMER's list viewport, as with a real
    // mouse, yet the drop lands on ORDERS' row.
    DragField(customer, "CustNo", orders, "CustNo");

    ASSERT_EQ(diagram->LinkLineCount(), 1);
    const TOQLinkLine& line = *diagram->Links()[0];
    EXPECT_EQ(line.JoinKind, 0);
    EXPECT_EQ(line.FromAlias, "CUSTOMER");
    EXPECT_EQ(line.FromField, "CustNo");
    EXPECT_EQ(line.ToAlias, "ORDERS");
    EXPECT_EQ(line.ToField, "CustNo");
    EXPECT_EQ(line.FromWindow, customer);
    EXPECT_EQ(line.ToWindow, orders);
    EXPECT_FALSE(line.Selected);
    EXPECT_EQ(line.Path, (QList<QPoint>{{145, 44}, {220, 44}, {220, 110}, {295, 110}}));
    // Both ends' rows are marked once the link exists.
    EXPECT_TRUE(customer->FieldList()->RowMark(Row(customer, "CustNo")));
    EXPECT_TRUE(orders->FieldList()->RowMark(Row(orders, "CustNo")));
    EXPECT_EQ(newLinkReports, 0) << "making a link is not a press on a line";

    // The same drop again makes a second, identical line.
    DragField(customer, "CustNo", orders, "CustNo");
    ASSERT_EQ(diagram->LinkLineCount(), 2);
    EXPECT_EQ(diagram->Links()[1]->Path, line.Path);
}

TEST_F(LinkCtrlTest, PathsFollowWindowsToTheRightAndToTheLeft)
{
    LinkCustomerToOrders();
    const TOQLinkLine& line = *diagram->Links()[0];
    EXPECT_EQ(line.Path, (QList<QPoint>{{145, 44}, {220, 44}, {220, 110}, {295, 110}}));

    // ORDERS dragged by its caption to the left of CUSTOMER: the line still
    // leaves CUSTOMER's right side and enters ORDERS' left side.
    QTest::mousePress(orders, Qt::LeftButton, Qt::NoModifier, QPoint(60, 12));
    // Dragging by (-280, 200) from the caption moves ORDERS from (300, 60) to (20, 260).
    const QPoint target = orders->mapToGlobal(QPoint(60, 12)) + QPoint(-280, 200);
    QTest::mouseMove(orders, orders->mapFromGlobal(target));
    QTest::mouseRelease(orders, Qt::LeftButton, Qt::NoModifier, orders->mapFromGlobal(target));
    ASSERT_EQ(orders->pos(), QPoint(20, 260));
    // The line still ends 5 pixels before ORDERS, at 20 - 5 = 15, level with row y 260 + 50 = 310,
    // and turns at (145 + 15) / 2 = 80, left of where it starts.
    EXPECT_EQ(line.Path, (QList<QPoint>{{145, 44}, {80, 44}, {80, 310}, {15, 310}}));
    // 260 + 129 = 389, ORDERS' new bottom.
    EXPECT_EQ(diagram->VertRange(), 389);
}

TEST_F(LinkCtrlTest, RowsScrolledOutAnchorAtCaptionOrAboveTheBottom)
{
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("F%1").arg(i);
    // Forty rows cannot fit in a 129-pixel window, so the field list scrolls.
    TQueryField* wide = AddTable(*diagram, "WIDE", many);
    wide->move(500, 100);
    diagram->AddLinkLine(Link("CUSTOMER", "CustNo", "WIDE", "F0"));
    diagram->AddLinkLine(Link("CUSTOMER", "Company", "WIDE", "F39"));
    diagram->RefreshLinks();
    const TOQLinkLine& toFirst = *diagram->Links()[0];
    const TOQLinkLine& toLast = *diagram->Links()[1];
    // F0's centre is the 26-pixel caption band plus half a 16-pixel row below the window top. F39
    // lies out of view below, so its line ends 2 pixels above the window's bottom.
    EXPECT_EQ(toFirst.Path.last(), QPoint(495, 100 + 26 + 8));
    EXPECT_EQ(toLast.Path.last(), QPoint(495, 100 + 129 - 2)) << "below the window";

    // Scrolling the list moves the line at once.
    wide->FieldList()->verticalScrollBar()->setValue(5);
    // Scrolled five rows down, F0 is out of view above, and its end moves to the caption band, 12
    // pixels below the top.
    EXPECT_EQ(toFirst.Path.last(), QPoint(495, 100 + 12)) << "scrolled out above";
    EXPECT_EQ(toLast.Path.last(), QPoint(495, 100 + 129 - 2));
}

TEST_F(LinkCtrlTest, LinesAreDrawnWithStubArrowheadAndSelectedColour)
{
    LinkCustomerToOrders();
    diagram->setFocus();
    // The start stub is a block 3 columns by 5 rows, ending one column before the segment starts
    // at 145. The middle segment is one pixel wide at x 220. The arrowhead narrows from rows
    // 107..113 at column 296 to its tip at 299.
    struct {
        QPoint at;
        bool line; // the line's colour, else the silver background
    } const pixels[] = {
        // start stub: columns xs-4..xs-2, rows y1-2..y1+2
        {{141, 42}, true}, {{143, 46}, true}, {{140, 44}, false}, {{141, 41}, false},
        {{141, 47}, false},
        // first segment from xs, middle segment down at xm
        {{144, 44}, false}, {{145, 44}, true}, {{219, 44}, true}, {{220, 60}, true},
        {{221, 60}, false},
        // arrowhead: a triangle whose tip touches ORDERS' left edge
        {{296, 107}, true}, {{296, 113}, true}, {{296, 106}, false}, {{297, 108}, true},
        {{297, 107}, false}, {{298, 109}, true}, {{298, 108}, false}, {{299, 110}, true},
        {{299, 109}, false}, {{294, 110}, true}, {{295, 109}, false},
    };
    const QColor silver(192, 192, 192);
    // The same pixels are checked twice: in black with nothing selected, then in white after a
    // press on the first segment selects the line. Everything off the line stays silver.
    for (bool selected : {false, true}) {
        if (selected)
            Press(QPoint(180, 44));
        ASSERT_EQ(diagram->SelectedLink(), selected ? 0 : -1);
        const QImage image = diagram->grab().toImage();
        const QColor colour = selected ? QColor(Qt::white) : QColor(Qt::black);
        for (const auto& p : pixels) {
            EXPECT_EQ(Pixel(image, Shown(p.at)), p.line ? colour : silver)
                << (selected ? "selected " : "") << "at " << p.at.x() << ", " << p.at.y();
        }
        EXPECT_EQ(Pixel(image, Shown(QPoint(300, 110))), QColor(192, 192, 192))
            << "ORDERS' silver edge column";
    }
}

// A join on fields that hold none of the to-table's keys can repeat the
// rows of the from-table: such lines end in two prongs and say so in their
// tooltips. A table that declares no keys tells nothing.
TEST_F(LinkCtrlTest, JoinsThatCanRepeatRowsAreMarkedWhenKeysTellIt)
{
    TQueryField* items = AddTable(*diagram, "ITEMS", ItemsFields());
    items->move(560, 60);
    TTableKeys customerKeys;
    customerKeys.PrimaryKey = {"CustNo"};
    customerKeys.UniqueKeys = {{"Company", "City"}};
    TTableKeys ordersKeys;
    ordersKeys.PrimaryKey = {"OrderNo"};
    TTableKeys itemsKeys;
    itemsKeys.PrimaryKey = {"OrderNo", "ItemNo"};
    const struct {
        const char* Name;
        QList<TOQLinkLine> Lines;
        bool ItemsKnown;
        QList<bool> Repeats; // per line
    } cases[] = {
        {"to a primary key", {Link("ORDERS", "CustNo", "CUSTOMER", "custno")}, true, {false}},
        {"from a primary key", {Link("CUSTOMER", "CustNo", "ORDERS", "CustNo")}, true, {true}},
        {"to a two-field key, one field", {Link("ORDERS", "OrderNo", "ITEMS", "OrderNo")}, true, {true}},
        {"to a two-field key, both fields",
         {Link("ORDERS", "OrderNo", "ITEMS", "OrderNo"), Link("ORDERS", "EmpNo", "ITEMS", "ItemNo")},
         true,
         {false, false}},
        // ORDERS is joined on its key OrderNo by the first line too.
        {"both fields, one drawn the other way",
         {Link("ORDERS", "OrderNo", "ITEMS", "OrderNo"), Link("ITEMS", "ItemNo", "ORDERS", "EmpNo")},
         true,
         {false, false}},
        {"an outer join to a primary key", {Link("ORDERS", "CustNo", "CUSTOMER", "CustNo", jkLeftOuter)}, true, {false}},
        {"a comparison pins nothing", {Link("ORDERS", "CustNo", "CUSTOMER", "CustNo", jkGreater)}, true, {true}},
        {"to a unique key", {Link("ORDERS", "ShipVia", "CUSTOMER", "Company"), Link("ORDERS", "EmpNo", "CUSTOMER", "City")},
         true,
         {false, false}},
        {"to a table without keys", {Link("ORDERS", "OrderNo", "ITEMS", "OrderNo")}, false, {false}},
    };
    // Each case starts with no lines and the same keys, so no result carries over between cases.
    // The cases show that a to-table's key counts as pinned when all its fields are met by
    // equality joins between the two tables. Either line direction counts, field names match
    // regardless of case, and an outer join counts as equality while a comparison does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        diagram->ClearLinks();
        customer->SetTableKeys(customerKeys);
        orders->SetTableKeys(ordersKeys);
        items->SetTableKeys(c.ItemsKnown ? itemsKeys : TTableKeys());
        for (const TOQLinkLine& line : c.Lines)
            diagram->AddLinkLine(line);
        diagram->RefreshLinks();
        ASSERT_EQ(diagram->LinkLineCount(), c.Lines.size());
        for (int i = 0; i < diagram->LinkLineCount(); ++i) {
            const TOQLinkLine& line = *diagram->Links().at(i);
            EXPECT_EQ(diagram->MultipliesRows(line), c.Repeats.at(i)) << "line " << i;
            // The description says "is not unique" exactly when MultipliesRows is true.
            EXPECT_EQ(diagram->LinkDescription(line).contains("is not unique"), c.Repeats.at(i)) << "line " << i;
        }
    }
}

TEST_F(LinkCtrlTest, ARepeatingJoinEndsInProngsAndTellsWhyOnHover)
{
    TTableKeys ordersKeys;
    ordersKeys.PrimaryKey = {"OrderNo"};
    // Only ORDERS declares a key, OrderNo, so the join on CustNo into ORDERS may repeat CUSTOMER's
    // rows.
    orders->SetTableKeys(ordersKeys);
    LinkCustomerToOrders();
    const TOQLinkLine& line = *diagram->Links().front();
    ASSERT_EQ(line.Path.last(), QPoint(295, 110));
    const QImage image = diagram->grab().toImage();
    const QColor silver(192, 192, 192);
    // The prongs run from ten pixels before the end to ORDERS' edge, six
    // above and below it, around the arrowhead.
    for (const QPoint at : {QPoint(285, 110), QPoint(292, 107), QPoint(292, 113), QPoint(299, 104), QPoint(299, 116)})
        EXPECT_EQ(Pixel(image, Shown(at)), QColor(Qt::black)) << at.x() << ", " << at.y();
    // One pixel past each prong's reach stays background.
    for (const QPoint at : {QPoint(292, 106), QPoint(292, 114), QPoint(299, 103), QPoint(299, 117)})
        EXPECT_EQ(Pixel(image, Shown(at)), silver) << at.x() << ", " << at.y();

    // LinkAt finds the line on its first segment at y 44, and nothing 14 pixels above it.
    EXPECT_EQ(diagram->LinkAt(QPoint(180, 44)), &line);
    EXPECT_EQ(diagram->LinkAt(QPoint(180, 30)), nullptr);
    EXPECT_EQ(diagram->LinkDescription(line),
              "CUSTOMER.CustNo = ORDERS.CustNo\nCustNo is not unique in ORDERS: a row of CUSTOMER may meet\n"
              "several rows of ORDERS, and the result then repeats it.");
    // A tooltip event at a point on the line shows that line's description.
    QHelpEvent hover(QEvent::ToolTip, QPoint(180, 44), diagram->Canvas()->mapToGlobal(QPoint(180, 44)));
    QApplication::sendEvent(diagram->Canvas(), &hover);
    EXPECT_EQ(QToolTip::text(), diagram->LinkDescription(line));
}

TEST_F(LinkCtrlTest, PressesSelectAndReportAsTheRulesSay)
{
    LinkCustomerToOrders();
    diagram->AddLinkLine(Link("CUSTOMER", "City", "ORDERS", "EmpNo"));
    diagram->RefreshLinks();
    // The second line: (145, 92) (220, 92) (220, 142) (295, 142).
    ASSERT_EQ(diagram->Links()[1]->Path.first(), QPoint(145, 92));
    TEventLog log;
    log.Attach(*diagram);
    struct {
        const char* name;
        QPoint press;
        int selected;
        QStringList events;
    } const steps[] = {
        {"press on the first line selects it", {180, 45}, 0, {"new", "select"}},
        {"press on the other line moves the selection", {250, 141}, 1, {"new", "select"}},
        {"press on the selected line deselects it", {260, 142}, -1, {"new", "select"}},
        {"press on the first line again", {220, 70}, 0, {"new", "select"}},
        {"press on nothing deselects", {400, 300}, -1, {"deselect"}},
        {"press on nothing with nothing selected", {400, 300}, -1, {"deselect"}},
        // The first and middle segments' rectangles overlap at the corner;
        // the line is hit once and flips once.
        {"press on a corner", {219, 45}, 0, {"new", "select"}},
        {"press on the same corner", {218, 46}, -1, {"new", "select"}},
    };
    // A press on any line reports new then select, whether it selects or deselects. A press on no
    // line reports only deselect, even when nothing was selected. A press a pixel off the line,
    // such as y 45 or 141, still hits it. After each step at most one line is selected.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        log.events.clear();
        Press(step.press);
        EXPECT_EQ(diagram->SelectedLink(), step.selected);
        EXPECT_EQ(log.events, step.events);
        const int selectedLines = int(std::count_if(diagram->Links().begin(), diagram->Links().end(),
                                                    [](const auto& line) { return line->Selected; }));
        EXPECT_LE(selectedLines, 1);
    }
}

TEST_F(LinkCtrlTest, AnyButtonSelectsButPressesOnWindowsNeverReachTheLines)
{
    LinkCustomerToOrders();
    TQueryField* employee = AddTable(*diagram, "EMPLOYEE", EmployeeFields());
    employee->move(160, 20); // over the line's first segment at (180, 44)
    TEventLog log;
    log.Attach(*diagram);
    // A click on the window body at a point above the line goes only to the window: there are no
    // reports, and with no move between press and release the window stays put.
    QTest::mousePress(employee, Qt::LeftButton, Qt::NoModifier, QPoint(20, 24));
    QTest::mouseRelease(employee, Qt::LeftButton, Qt::NoModifier, QPoint(20, 24));
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(employee->pos(), QPoint(160, 20));

    // A right press at 290, on the last segment short of its end at 295, selects the line just as
    // a left press does.
    QTest::mousePress(diagram->Canvas(), Qt::RightButton, Qt::NoModifier, QPoint(290, 110));
    QTest::mouseRelease(diagram->Canvas(), Qt::RightButton, Qt::NoModifier, QPoint(290, 110));
    EXPECT_EQ(diagram->SelectedLink(), 0);
    EXPECT_EQ(log.events, (QStringList{"new", "select"}));
}

TEST_F(LinkCtrlTest, DoubleClickOnALineOpensItsOptions)
{
    LinkCustomerToOrders();
    // The second line, kind 6, is the one the dialog is opened on below.
    diagram->AddLinkLine(Link("CUSTOMER", "City", "ORDERS", "EmpNo", 6));
    diagram->RefreshLinks();
    TEventLog log;
    log.Attach(*diagram);
    QString shownRow, shownFrom;
    int shownKind = -2;
    // The double-click opens the dialog modally, so its contents are read from a zero-delay timer
    // that fires inside that modal loop; Return then closes the dialog.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TFormOQLinkOption*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownRow = dialog->LBLink->currentItem()->text();
        shownFrom = dialog->LForm->text();
        shownKind = dialog->CBType->currentIndex();
        QTest::keyClick(dialog->LBLink, Qt::Key_Return);
    });
    const QPoint onLine(250, 142);
    QTest::mousePress(diagram->Canvas(), Qt::LeftButton, Qt::NoModifier, onLine);
    QTest::mouseRelease(diagram->Canvas(), Qt::LeftButton, Qt::NoModifier, onLine);
    QTest::mouseDClick(diagram->Canvas(), Qt::LeftButton, Qt::NoModifier, onLine);
    QTest::mouseRelease(diagram->Canvas(), Qt::LeftButton, Qt::NoModifier, onLine);

    EXPECT_EQ(shownRow, " LEFT OUTER JOIN ON CUSTOMER.City = ORDERS.EmpNo");
    EXPECT_EQ(shownFrom, "CUSTOMER.City");
    EXPECT_EQ(shownKind, 6);
    EXPECT_EQ(log.events, (QStringList{"new", "select", "select"}));
    EXPECT_EQ(diagram->SelectedLink(), 1) << "the line stays selected";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(LinkCtrlTest, EditSelectedLinkWithNothingSelectedListsAllLines)
{
    LinkCustomerToOrders();
    int rows = -1, current = -2;
    // The dialog is read and closed with OK from inside its modal loop, as in the double-click
    // test.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TFormOQLinkOption*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        rows = dialog->LBLink->count();
        current = dialog->LBLink->selectedItems().size();
        dialog->BBOK->click();
    });
    // With SelectedLink at -1, the dialog lists the one line and has no row selected.
    diagram->EditSelectedLink();
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(current, 0);
}

TEST_F(LinkCtrlTest, DeleteSelectedLinkUnmarksFieldsNoLongerLinked)
{
    LinkCustomerToOrders();
    diagram->AddLinkLine(Link("CUSTOMER", "CustNo", "ORDERS", "EmpNo"));
    diagram->RefreshLinks();
    TEventLog log;
    log.Attach(*diagram);

    // With nothing selected, deleting changes nothing and reports nothing.
    diagram->DeleteSelectedLink();
    EXPECT_EQ(diagram->LinkLineCount(), 2) << "nothing selected";
    EXPECT_TRUE(log.events.isEmpty());

    Press(QPoint(180, 44)); // both lines start at CustNo; the last one hit wins
    ASSERT_EQ(diagram->SelectedLink(), 1);
    log.events.clear();
    // Deleting reports only a deselect. ORDERS.EmpNo loses its mark because no line uses it any
    // more.
    diagram->DeleteSelectedLink();
    ASSERT_EQ(diagram->LinkLineCount(), 1);
    EXPECT_EQ(diagram->Links()[0]->ToField, "CustNo");
    EXPECT_EQ(log.events, QStringList{"deselect"});
    EXPECT_FALSE(orders->FieldList()->RowMark(Row(orders, "EmpNo")));
    EXPECT_TRUE(customer->FieldList()->RowMark(Row(customer, "CustNo")))
        << "CustNo still takes part in the remaining link";
}

TEST_F(LinkCtrlTest, RemoveTableWindowDropsItsLinksAndKeepsTheOthersInOrder)
{
    TQueryField* employee = AddTable(*diagram, "EMPLOYEE", EmployeeFields());
    diagram->AddLinkLine(Link("CUSTOMER", "CustNo", "ORDERS", "CustNo"));
    diagram->AddLinkLine(Link("ORDERS", "EmpNo", "EMPLOYEE", "EmpNo"));
    diagram->AddLinkLine(Link("CUSTOMER", "City", "EMPLOYEE", "LastName"));
    diagram->AddLinkLine(Link("CUSTOMER", "Phone", "ORDERS", "ShipVia"));
    diagram->AddLinkLine(Link("GONE", "X", "CUSTOMER", "Country"));
    diagram->RefreshLinks();

    diagram->RemoveTableWindow("EMPLOYEE");
    EXPECT_EQ(diagram->TableWindows(), (QList<TQueryField*>{customer, orders}));
    ASSERT_EQ(diagram->LinkLineCount(), 3);
    EXPECT_EQ(diagram->Links()[0]->FromField, "CustNo");
    EXPECT_EQ(diagram->Links()[1]->FromField, "Phone");
    EXPECT_EQ(diagram->Links()[2]->FromAlias, "GONE");
    EXPECT_FALSE(orders->FieldList()->RowMark(Row(orders, "EmpNo")));
    EXPECT_FALSE(customer->FieldList()->RowMark(Row(customer, "City")));
    EXPECT_TRUE(customer->FieldList()->RowMark(Row(customer, "CustNo")));
    (void)employee;

    // An alias with no window still loses its lines.
    diagram->RemoveTableWindow("GONE");
    EXPECT_EQ(diagram->LinkLineCount(), 2);
    EXPECT_FALSE(customer->FieldList()->RowMark(Row(customer, "Country")));
    EXPECT_EQ(diagram->TableWindows().size(), 2);
}

TEST_F(LinkCtrlTest, AddedLinesFindWindowsAndMarkRowsIgnoringCase)
{
    // The field names differ from the rows only in case. The windows and rows are still found, and
    // kind 3 is stored as given.
    diagram->AddLinkLine(Link("CUSTOMER", "custno", "ORDERS", "CUSTNO", 3));
    diagram->AddLinkLine(Link("CUSTOMER", "City", "NOWHERE", "X"));
    // The 300-character names come back cut to 255 from GetLinkLine.
    diagram->AddLinkLine(Link(QString(300, 'A'), QString(300, 'B'), "ORDERS", "EmpNo"));
    EXPECT_TRUE(diagram->Links()[0]->Path.isEmpty()) << "nothing computed before RefreshLinks";
    EXPECT_FALSE(customer->FieldList()->RowMark(0));
    diagram->RefreshLinks();

    const TOQLinkLine& found = *diagram->Links()[0];
    EXPECT_EQ(found.FromWindow, customer);
    EXPECT_EQ(found.ToWindow, orders);
    EXPECT_EQ(found.Path.size(), 4);
    EXPECT_TRUE(customer->FieldList()->RowMark(Row(customer, "CustNo")));
    EXPECT_TRUE(orders->FieldList()->RowMark(Row(orders, "CustNo")));
    // custno is no row name exactly, so the line meets the caption band.
    EXPECT_EQ(found.Path.first().y(), 10 + 12);

    // NOWHERE has no window, so this line gets no path.
    const TOQLinkLine& lost = *diagram->Links()[1];
    EXPECT_EQ(lost.ToWindow, nullptr);
    EXPECT_TRUE(lost.Path.isEmpty());
    EXPECT_TRUE(customer->FieldList()->RowMark(Row(customer, "City"))) << "its own end is marked";

    TOQLinkLine copy;
    ASSERT_TRUE(diagram->GetLinkLine(2, copy));
    EXPECT_EQ(copy.FromAlias.size(), 255);
    EXPECT_EQ(copy.FromField.size(), 255);
    ASSERT_TRUE(diagram->GetLinkLine(0, copy));
    EXPECT_EQ(copy.JoinKind, 3);
    EXPECT_EQ(copy.FromField, "custno");
    // An index past either end returns false and leaves the copy unused.
    EXPECT_FALSE(diagram->GetLinkLine(3, copy));
    EXPECT_FALSE(diagram->GetLinkLine(-1, copy));

}

// A table window opens as wide as its longest field name, so that the
// names can be read, but never wider than half the diagram; a name still
// cut can be read whole in its tooltip.
TEST_F(LinkCtrlTest, TableWindowsAreAsWideAsTheirFieldNames)
{
    // The content area is made exactly 800 wide, so half of it is 400.
    diagram->resize(800 + 2 * diagram->frameWidth(), 500);
    const QString longName = "CustomerAccountNumberForInvoices";
    const QString huge = QString(200, u'W');
    TQueryField* wide = AddTable(*diagram, "WIDE", {"Id", longName});
    TQueryField* widest = AddTable(*diagram, "WIDEST", {"Id", huge});
    TQueryField* narrow = AddTable(*diagram, "NARROW", {"Id", "Name"});
    const QFontMetrics metrics(wide->FieldList()->font());
    EXPECT_GT(wide->FieldList()->viewport()->width(), metrics.horizontalAdvance(longName));
    // The 200-character name makes WIDEST want more than half the diagram, so it is clamped to
    // 400; NARROW's short names fit within the 120 default width.
    EXPECT_EQ(widest->width(), 400);
    EXPECT_EQ(narrow->width(), 120);
    EXPECT_EQ(widest->FieldList()->item(1)->toolTip(), huge);
    // Widened windows still take slots that do not overlap one another.
    for (TQueryField* a : {wide, widest, narrow}) {
        for (TQueryField* b : {wide, widest, narrow})
            EXPECT_TRUE(a == b || !a->geometry().intersects(b->geometry()))
                << a->Caption().toStdString() << " overlaps " << b->Caption().toStdString();
    }
}

TEST_F(LinkCtrlTest, ArrangeLaysWindowsOutOnAWideAndANarrowArea)
{
    AddTable(*diagram, "EMPLOYEE", EmployeeFields());
    AddTable(*diagram, "ITEMS", ItemsFields());
    // CUSTOMER is widened to 300 and ORDERS sent far off, and the view is scrolled, so Arrange has
    // to reset placement, ranges and scroll position.
    customer->resize(300, 300);
    orders->move(600, 600);
    LinkCustomerToOrders();
    diagram->SetScrollPosition(0, 100);

    struct {
        const char* name;
        QSize size;
        QList<QPoint> origins;
        int vertRange;
    } const cases[] = {
        // 400 pixels of content width: the widened CUSTOMER alone in its
        // row, then two windows to a row.
        {"wide", {400 + 2 * diagram->frameWidth(), 500}, {{20, 10}, {20, 149}, {160, 149}, {20, 288}}, 427},
        // Narrower than one window and its gap: a row each, the first row
        // left empty.
        {"narrow", {120, 500}, {{20, 149}, {20, 288}, {20, 427}, {20, 566}}, 705},
    };
    // Rows are 139 apart, 129 plus a 10 gap, starting at y 10. The wide case gives three rows, 10
    // + 3 * 139 = 427; the narrow case gives five, the first empty, 10 + 5 * 139 = 705. Nothing
    // reaches past the width, so the horizontal range is 0 and the view returns to the top.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        diagram->resize(c.size);
        diagram->Arrange();
        const QList<TQueryField*> windows = diagram->TableWindows();
        ASSERT_EQ(windows.size(), c.origins.size());
        for (int i = 0; i < int(windows.size()); ++i) {
            // Each window keeps its width (CUSTOMER's was made 300).
            EXPECT_EQ(windows[i]->geometry(), QRect(c.origins[i], QSize(i == 0 ? 300 : 120, 129))) << i;
            EXPECT_TRUE(windows[i]->isVisible());
            EXPECT_TRUE(windows[i]->StartMove());
        }
        EXPECT_EQ(diagram->VertRange(), c.vertRange);
        EXPECT_EQ(diagram->HorzRange(), 0);
        EXPECT_EQ(diagram->VertPosition(), 0);
        const QRect from = windows[0]->geometry();
        // 34 is the CustNo row centre, 26 + 8 below the window top, so the path follows wherever
        // CUSTOMER is placed.
        EXPECT_EQ(diagram->Links()[0]->Path.first(), QPoint(from.x() + from.width() + 5, from.y() + 34))
            << "paths follow the new places";
    }
}

TEST(LinkCtrl, ArrangeOnAnEmptyDiagramLeavesOneEmptyRow)
{
    auto diagram = MakeDiagram();
    diagram->Arrange();
    // One empty row: 129 high, with a gap above and below.
    EXPECT_EQ(diagram->VertRange(), 2 * TOQLinkCtrl::VertGap + 129);
    // With nothing to scroll, the visible size is the whole viewport.
    EXPECT_EQ(diagram->VisibleSize(), diagram->viewport()->size());
}
