/*
 * Checks TQueryField, a movable table window whose field list is a TOQFieldListBox. The tests
 * cover the zones of its edges, moving and resizing by mouse down to a minimum size, the OnResize
 * report and the height at which a link line meets a row. They also cover row marks, painting,
 * dragging a field onto another window to record a pending link there, and loading field names
 * from a database. Every window is a child of a shown 700 x 500 host widget and is made by
 * AddWindow. TearDown checks that no override cursor is left behind, because drags and loads set
 * one.
 */
#include "DiagramTestSupport.h"
#include "Exception.h"
#include "Table.h"

#include <QScrollBar>

using namespace orvoquery;

using namespace DiagramTest;

namespace {

// Gives the names F0, F1 and so on; 30 of them overflow a 200-pixel window, so its list can
// scroll.
QStringList Numbered(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("F%1").arg(i);
    return names;
}

} // namespace

class QueryFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(700, 500);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    void TearDown() override { ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr); }

    TQueryField* AddWindow(const QString& caption, const QRect& bounds, const QStringList& fields)
    {
        auto* window = new TQueryField(&host);
        window->SetCaption(caption);
        window->setGeometry(bounds);
        // With StartMove on, geometry changes lay out the field list, as the OnResize test shows,
        // so the list fits the window from the start.
        window->SetStartMove(true);
        window->AssignFields(fields);
        window->show();
        return window;
    }

    QWidget host;
};

TEST(QueryFieldHit, ZonesFollowTheOrderOfTheRules)
{
    // In this 120 x 200 window each corner takes the square up to 10 pixels from its edges, except
    // the top-right one, which takes x from 110 but y only up to 5. The edges are 6 pixels deep:
    // Top is y 0 to 5 and Right is x 115 and up. Point (112, 8) is past the top-left square's x,
    // below the top-right square's y and inside both edge limits, so it lands in Caption.
    const QSize size(120, 200);
    struct {
        QPoint point;
        TQueryFieldHit hit;
    } const cases[] = {
        {{8, 8}, TQueryFieldHit::TopLeft},
        {{10, 10}, TQueryFieldHit::TopLeft},
        {{11, 10}, TQueryFieldHit::Caption},
        // The top-right square is only 6 rows high: the mirror image of
        // (8, 8) moves the window.
        {{112, 8}, TQueryFieldHit::Caption},
        {{112, 5}, TQueryFieldHit::TopRight},
        {{110, 0}, TQueryFieldHit::TopRight},
        {{109, 0}, TQueryFieldHit::Top},
        {{110, 190}, TQueryFieldHit::BottomRight},
        {{120, 200}, TQueryFieldHit::BottomRight},
        {{0, 190}, TQueryFieldHit::BottomLeft},
        {{10, 200}, TQueryFieldHit::BottomLeft},
        {{60, 5}, TQueryFieldHit::Top},
        {{60, 6}, TQueryFieldHit::Caption},
        {{60, 195}, TQueryFieldHit::Bottom},
        {{60, 194}, TQueryFieldHit::Caption},
        {{5, 100}, TQueryFieldHit::Left},
        {{6, 100}, TQueryFieldHit::Caption},
        {{115, 100}, TQueryFieldHit::Right},
        {{114, 100}, TQueryFieldHit::Caption},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.point.x() << ", " << c.point.y() << ")");
        EXPECT_EQ(QueryFieldHitTest(c.point, size), c.hit);
    }
}

TEST_F(QueryFieldTest, MouseMovesAndResizesByZoneDownToTheMinimumSize)
{
    // Each case presses at a point, moves by delta and releases. In the top-left case, the window
    // 100, 100, 120 x 200 dragged by (100, 300) would become 20 x -100, so it stops at 50 x 28
    // with its right and bottom edges kept: left 220 - 50 = 170, top 300 - 28 = 272.
    struct {
        const char* name;
        QPoint press;
        QPoint delta;
        QRect expected;
    } const cases[] = {
        {"caption moves", {60, 12}, {30, 40}, {130, 140, 120, 200}},
        {"mirror of the top-left corner moves", {112, 8}, {-10, 5}, {90, 105, 120, 200}},
        {"bottom-right corner", {118, 198}, {20, 10}, {100, 100, 140, 210}},
        {"top-right corner", {118, 2}, {5, -5}, {100, 95, 125, 205}},
        {"left edge", {2, 100}, {-10, 0}, {90, 100, 130, 200}},
        {"top-left corner stops at 50 x 28", {2, 2}, {100, 300}, {170, 272, 50, 28}},
        {"bottom edge stops at 28", {60, 198}, {0, -500}, {100, 100, 120, 28}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQueryField* window = AddWindow("T", QRect(100, 100, 120, 200), {"A", "B"});
        // The target is taken in global coordinates once, from the press point, so the delta holds
        // whatever the window does during the move.
        const QPoint target = window->mapToGlobal(c.press) + c.delta;
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, c.press);
        QTest::mouseMove(window, window->mapFromGlobal(target));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(target));
        EXPECT_EQ(window->geometry(), c.expected);
        // The list is inset 4 pixels at the sides and bottom and 26 at the top, so it is width - 8
        // by height - 30; at the minimum height of 28 that would be -2, hence the clamp to 0.
        EXPECT_EQ(window->FieldList()->geometry(),
                  QRect(4, 26, c.expected.width() - 8, std::max(0, c.expected.height() - 30)));
        delete window;
    }
}

TEST_F(QueryFieldTest, CursorShowsWhatDraggingAtThePointWouldDo)
{
    TQueryField* window = AddWindow("T", QRect(100, 100, 120, 200), {"A"});
    struct {
        QPoint point;
        Qt::CursorShape shape;
    } const cases[] = {
        {{8, 8}, Qt::SizeFDiagCursor},  {{118, 2}, Qt::SizeBDiagCursor},
        {{60, 2}, Qt::SizeVerCursor},   {{2, 100}, Qt::SizeHorCursor},
        {{60, 12}, Qt::ArrowCursor},    {{112, 8}, Qt::ArrowCursor},
    };
    // (112, 8) lies in the Caption zone, so it shows the arrow like the caption rather than a
    // resize cursor.
    for (const auto& c : cases) {
        Hover(window, c.point);
        EXPECT_EQ(window->cursor().shape(), c.shape) << c.point.x() << ", " << c.point.y();
    }
}

TEST_F(QueryFieldTest, OnResizeWaitsForStartMoveButListScrollsAlwaysReport)
{
    TQueryField* window = AddWindow("T", QRect(10, 10, 120, 200), Numbered(30));
    int reports = 0;
    window->OnResize = [&](QObject* sender) {
        EXPECT_EQ(sender, window);
        ++reports;
    };

    // With StartMove off, setGeometry neither reports nor lays out the list, which keeps the 112 x
    // 170 it had in the 120 x 200 window.
    window->SetStartMove(false);
    window->setGeometry(40, 40, 200, 300);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(window->FieldList()->geometry(), QRect(4, 26, 112, 170)) << "list not laid out";

    // Scrolling reports whatever StartMove says, with the window as sender.
    window->FieldList()->verticalScrollBar()->setValue(3);
    EXPECT_EQ(reports, 1);

    window->SetStartMove(true);
    window->move(50, 50);
    EXPECT_EQ(reports, 2);
    window->resize(150, 250);
    EXPECT_EQ(reports, 3);
    EXPECT_EQ(window->FieldList()->geometry(), QRect(4, 26, 142, 220));
}

TEST_F(QueryFieldTest, FieldAnchorYFollowsTheRowAndItsScrolling)
{
    QStringList fields = Numbered(30);
    fields[2] = "F0"; // two rows named F0: the later one counts
    // The window's top is 50. A row's anchor is its middle: 50 + 26 for the list top, plus its
    // offset from the top row times 16, plus 8. Rows not found, or scrolled out above, give the
    // caption band's middle instead, 50 + 12.
    TQueryField* window = AddWindow("T", QRect(100, 50, 120, 200), fields);
    struct {
        int topIndex;
        const char* field;
        int expected;
    } const cases[] = {
        {0, "F0", 50 + 26 + 2 * 16 + 8},
        {0, "F1", 50 + 26 + 16 + 8},
        {0, "nothing", 50 + 12},
        {0, "f1", 50 + 12}, // names compare exactly
        {3, "F0", 50 + 12}, // scrolled out above: the caption band's middle
        {3, "F4", 50 + 26 + 16 + 8},
        {3, "F29", 50 + 26 + 26 * 16 + 8}, // out of view below: under the list
    };
    // For F29 with top row 3 the offset is 26 rows, so the anchor is 50 + 26 + 416 + 8 = 500, far
    // under the list, which ends at 50 + 26 + 170.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.field << " with top row " << c.topIndex);
        window->FieldList()->verticalScrollBar()->setValue(c.topIndex);
        // Setting the vertical scroll bar to n makes row n the top one; the assert stops any case
        // whose list cannot scroll that far.
        ASSERT_EQ(window->FieldList()->TopIndex(), c.topIndex);
        EXPECT_EQ(window->FieldAnchorY(c.field), c.expected);
    }
}

TEST_F(QueryFieldTest, AssignFieldsReplacesRowsUnmarkedAndSelectsTheFirst)
{
    TQueryField* window = AddWindow("T", QRect(10, 10, 120, 200), {"A", "B", "C"});
    // Row 1 is marked and row 2 made current beforehand, so the checks below show that the new
    // rows drop both.
    SetFieldMark(window->FieldList(), 1, true);
    window->FieldList()->setCurrentRow(2);

    window->AssignFields({"X", "Y"});
    ASSERT_EQ(window->FieldList()->count(), 2);
    EXPECT_EQ(window->FieldList()->item(0)->text(), "X");
    EXPECT_EQ(window->FieldList()->item(1)->text(), "Y");
    EXPECT_FALSE(window->FieldList()->RowMark(0));
    EXPECT_FALSE(window->FieldList()->RowMark(1));
    EXPECT_EQ(window->FieldList()->SelectedRow(), 0);
}

TEST_F(QueryFieldTest, SetFieldMarkIgnoresRowsOutsideTheList)
{
    TQueryField* window = AddWindow("T", QRect(10, 10, 120, 200), {"A", "B"});
    // Row 2 is past the last of two rows and -1 is before the first; these and a null list are all
    // ignored.
    SetFieldMark(window->FieldList(), 2, true);
    SetFieldMark(window->FieldList(), -1, true);
    SetFieldMark(nullptr, 0, true);
    EXPECT_FALSE(window->FieldList()->RowMark(0));
    EXPECT_FALSE(window->FieldList()->RowMark(1));
    SetFieldMark(window->FieldList(), 1, true);
    EXPECT_TRUE(window->FieldList()->RowMark(1));
}

TEST_F(QueryFieldTest, PaintsBevelCaptionBandAndClippedCaption)
{
    // Forty W's run past the band, so the caption must be clipped to it.
    TQueryField* window = AddWindow(QString(40, QChar('W')), QRect(10, 10, 120, 200), {"A"});
    const QImage image = window->grab().toImage();
    // The window has a two-ring raised bevel: the outer ring is silver on the top and left and
    // black on the right and bottom, and the inner ring is white, then gray. The navy band spans
    // (4, 4) to (115, 23). The list's sunken edge reverses this: gray, then white, outside, and
    // black on its inner top and left.
    const QColor silver(192, 192, 192), white(Qt::white), black(Qt::black), gray(128, 128, 128),
        navy(0, 0, 128);
    struct {
        QPoint at;
        QColor colour;
    } const cases[] = {
        {{0, 0}, silver},    {{0, 199}, silver},  {{60, 0}, silver},  {{118, 0}, silver},
        {{119, 0}, black},   {{119, 198}, black}, {{1, 199}, black},  {{119, 199}, black},
        {{1, 1}, white},     {{1, 198}, white},   {{117, 1}, white},  {{60, 1}, white},
        {{118, 1}, gray},    {{118, 197}, gray},  {{2, 198}, gray},   {{118, 198}, gray},
        {{2, 2}, silver},    {{3, 60}, silver},
        {{4, 4}, navy},      {{115, 23}, navy},   {{116, 12}, silver}, {{60, 24}, silver},
        // the field list's sunken edge at (4, 26), 112 x 170
        {{4, 26}, gray},     {{4, 194}, gray},    {{115, 26}, white}, {{60, 195}, white},
        {{5, 27}, black},    {{5, 193}, black},   {{114, 100}, silver}, {{60, 194}, silver},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pixel(image, c.at), c.colour) << "at " << c.at.x() << ", " << c.at.y();
    }
    // Text is smoothed, so its pixels are counted as light rather than
    // pure white; the band itself has no red at all.
    int lightInBand = 0;
    for (int x = 4; x <= 115; ++x) {
        for (int y = 4; y <= 23; ++y)
            lightInBand += Pixel(image, {x, y}).red() > 160;
    }
    EXPECT_GT(lightInBand, 50) << "the caption is drawn in white";
}

TEST_F(QueryFieldTest, MarkedRowsAreRedWithWhiteTextWhateverTheSelection)
{
    TQueryField* window = AddWindow("T", QRect(10, 10, 120, 200), {"CustNo", "Company", "City"});
    TOQFieldListBox* list = window->FieldList();
    SetFieldMark(list, 1, true);
    list->setCurrentRow(2); // selection does not change the colours
    const QImage image = list->viewport()->grab().toImage();
    // Sampled 3 pixels in from the right, beyond the short texts; rows are 16 high, so y 8, 24 and
    // 40 are the middles of rows 0, 1 and 2.
    const int right = list->viewport()->width() - 3;
    EXPECT_EQ(Pixel(image, {right, 16 + 8}), QColor(Qt::red));
    EXPECT_EQ(Pixel(image, {right, 8}), QColor(Qt::white));
    EXPECT_EQ(Pixel(image, {right, 32 + 8}), QColor(Qt::white));
    // Smoothed text: light pixels on the red row, dark ones on white.
    int whiteText = 0, blackText = 0;
    for (int x = 2; x < 40; ++x) {
        for (int y = 2; y < 14; ++y) {
            // Red has no green, so light green on row 1 means white text; white has full red, so
            // low red on row 0 means dark text.
            whiteText += Pixel(image, {x, 16 + y}).green() > 160;
            blackText += Pixel(image, {x, y}).red() < 96;
        }
    }
    EXPECT_GT(whiteText, 10);
    EXPECT_GT(blackText, 10);
}

TEST_F(QueryFieldTest, DropOnAnotherWindowRecordsThePendingLinkThere)
{
    TQueryField* customer = AddWindow("CUSTOMER", QRect(20, 10, 120, 200), CustomerFields());
    TQueryField* orders = AddWindow("ORDERS", QRect(300, 60, 120, 200), OrdersFields());
    int added = 0;
    orders->OnAddLink = [&](QObject* sender) {
        EXPECT_EQ(sender, orders);
        ++added;
    };
    customer->OnAddLink = [&](QObject*) { ADD_FAILURE() << "the dragged window got the link"; };

    // The pending link is stored on orders, the window dropped on, and only orders reports it;
    // both rows get marked, and the dragged row becomes the source's selection.
    DragField(customer, "City", orders, "CustNo");

    EXPECT_EQ(added, 1);
    EXPECT_EQ(orders->LinkFromAlias, "CUSTOMER");
    EXPECT_EQ(orders->LinkFromField, "City");
    EXPECT_EQ(orders->LinkFromWindow, customer);
    EXPECT_EQ(orders->LinkToAlias, "ORDERS");
    EXPECT_EQ(orders->LinkToField, "CustNo");
    EXPECT_EQ(orders->LinkToWindow, orders);
    EXPECT_TRUE(customer->FieldList()->RowMark(Row(customer, "City")));
    EXPECT_TRUE(orders->FieldList()->RowMark(Row(orders, "CustNo")));
    EXPECT_EQ(customer->FieldList()->SelectedRow(), Row(customer, "City"));
}

TEST_F(QueryFieldTest, DragShowsTheDropCursorOnlyOverAnotherWindowsList)
{
    TQueryField* customer = AddWindow("CUSTOMER", QRect(20, 10, 120, 200), CustomerFields());
    TQueryField* orders = AddWindow("ORDERS", QRect(300, 60, 120, 200), OrdersFields());
    QWidget* source = customer->FieldList()->viewport();
    // Every move is sent to the source viewport, so points on other widgets are mapped through
    // global coordinates into its coordinates.
    auto toSource = [&](QWidget* widget, QPoint pos) {
        return source->mapFromGlobal(widget->mapToGlobal(pos));
    };
    const QPoint start = RowCentre(customer, "CustNo");

    QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_EQ(TOQFieldListBox::DragSource(), nullptr) << "a press alone starts no drag";
    // Moving to another row while the button is held starts the drag, which the static DragSource
    // then names.
    QTest::mouseMove(source, toSource(source, RowCentre(customer, "City")));
    EXPECT_EQ(TOQFieldListBox::DragSource(), customer->FieldList());
    EXPECT_EQ(DragCursor(), Qt::ForbiddenCursor) << "own list";
    QTest::mouseMove(source, toSource(orders->FieldList()->viewport(), RowCentre(orders, "EmpNo")));
    EXPECT_EQ(DragCursor(), Qt::DragMoveCursor) << "another window's list";
    QTest::mouseMove(source, toSource(orders, QPoint(60, 12)));
    EXPECT_EQ(DragCursor(), Qt::ForbiddenCursor) << "another window's caption";
    QTest::mouseMove(source, toSource(&host, QPoint(250, 450)));
    EXPECT_EQ(DragCursor(), Qt::ForbiddenCursor) << "the background";
    QTest::mouseRelease(source, Qt::LeftButton, Qt::NoModifier, toSource(&host, QPoint(250, 450)));
    EXPECT_EQ(TOQFieldListBox::DragSource(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QueryFieldTest, RefusedOrMissedDropsLeaveNoLinkAndNoMark)
{
    TQueryField* customer = AddWindow("CUSTOMER", QRect(20, 10, 120, 200), CustomerFields());
    TQueryField* items = AddWindow("ITEMS", QRect(300, 60, 120, 200), {"OrderNo", "ItemNo"});
    int added = 0;
    customer->OnAddLink = [&](QObject*) { ++added; };
    items->OnAddLink = [&](QObject*) { ++added; };

    DragField(customer, "CustNo", customer, "City"); // own list
    EXPECT_EQ(added, 0);

    // Below the last row of the target list.
    QWidget* source = customer->FieldList()->viewport();
    QWidget* target = items->FieldList()->viewport();
    // The target list holds two 16-pixel rows, so y 100 in its viewport lies below them.
    const QPoint belowRows = source->mapFromGlobal(target->mapToGlobal(QPoint(30, 100)));
    QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, RowCentre(customer, "Company"));
    QTest::mouseMove(source, belowRows);
    EXPECT_EQ(DragCursor(), Qt::DragMoveCursor) << "the list accepts; only the drop finds no row";
    QTest::mouseRelease(source, Qt::LeftButton, Qt::NoModifier, belowRows);
    EXPECT_EQ(added, 0);

    // Neither the refused drop on the window's own list nor the missed one leaves a row marked.
    for (TQueryField* window : {customer, items}) {
        for (int row = 0; row < window->FieldList()->count(); ++row)
            EXPECT_FALSE(window->FieldList()->RowMark(row)) << window->Caption().toStdString() << row;
    }
    EXPECT_TRUE(items->LinkFromAlias.isEmpty());
}

TEST_F(QueryFieldTest, EscapeCancelsTheDrag)
{
    TQueryField* customer = AddWindow("CUSTOMER", QRect(20, 10, 120, 200), CustomerFields());
    TQueryField* orders = AddWindow("ORDERS", QRect(300, 60, 120, 200), OrdersFields());
    int added = 0;
    orders->OnAddLink = [&](QObject*) { ++added; };
    QWidget* source = customer->FieldList()->viewport();
    const QPoint target = source->mapFromGlobal(
        orders->FieldList()->viewport()->mapToGlobal(RowCentre(orders, "CustNo")));
    QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, RowCentre(customer, "CustNo"));
    QTest::mouseMove(source, target);
    // Escape, sent to the source list, ends the drag at once: the cursor is restored before the
    // button is up, and the later release adds no link.
    QTest::keyClick(customer->FieldList(), Qt::Key_Escape);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QTest::mouseRelease(source, Qt::LeftButton, Qt::NoModifier, target);
    EXPECT_EQ(added, 0);
}

// The field names come from the engine, over the generated sample tables,
// under the busy cursor, which is gone again also when the table is missing.
TEST_F(QueryFieldTest, LoadFieldsListsTheTablesFieldsInFieldOrder)
{
    // Points the configuration folder at an empty one, so the load sees only the sample set-up and
    // none of the machine's own.
    qputenv("XDG_CONFIG_HOME", QByteArray(OQ_TEST_EMPTY_CONFIG));
    TQueryField* window = AddWindow("CUSTOMER", QRect(10, 10, 120, 200), {"Old"});
    // The table is loaded by the lower-case name customer, yet the rows must equal, in field
    // order, the fields a TTable opens under CUSTOMER.
    window->LoadFields("DBDEMOS", "customer");
    TTable table;
    table.SetDatabaseName("DBDEMOS");
    table.SetTableName("CUSTOMER");
    const QStringList expected = table.FieldNames();
    ASSERT_GE(expected.size(), 5);
    QStringList rows;
    for (int i = 0; i < window->FieldList()->count(); ++i)
        rows.append(window->FieldList()->item(i)->text());
    EXPECT_EQ(rows, expected);
    // Each row tells its whole name and its kind.
    EXPECT_EQ(window->FieldList()->item(0)->toolTip(), "CustNo: Integer");
    EXPECT_EQ(window->FieldList()->currentRow(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A missing table raises EDatabaseError to the caller, and the rows of the last good load
    // remain.
    try {
        window->LoadFields("DBDEMOS", "NOSUCH");
        ADD_FAILURE() << "a missing table was loaded";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Table NOSUCH does not exist in database DBDEMOS");
    }
    EXPECT_EQ(window->FieldList()->count(), expected.size()) << "a failed load keeps the rows";
}
