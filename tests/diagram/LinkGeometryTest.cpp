#include "DiagramTestSupport.h"
#include "OQLinkGeometry.h"

using namespace OQLinkGeometry;

struct PathCase {
    const char* name;
    TOQBounds from;
    int fromAnchor;
    TOQBounds to;
    int toAnchor;
    QList<QPoint> expected;
};

TEST(LinkPath, LeavesRightSideAndEntersLeftSideWhereverTheWindowsAre)
{
    const PathCase cases[] = {
        {"to-window on the right", {20, 10, 140, 139}, 44, {300, 50, 420, 179}, 100,
         {{145, 44}, {220, 44}, {220, 100}, {295, 100}}},
        // The horizontal parts run leftward and the line passes behind both
        // windows.
        {"to-window on the left", {300, 10, 420, 139}, 44, {20, 50, 140, 179}, 100,
         {{425, 44}, {220, 44}, {220, 100}, {15, 100}}},
        {"odd distance rounds the middle down", {0, 0, 100, 100}, 20, {111, 0, 211, 100}, 20,
         {{105, 20}, {105, 20}, {105, 20}, {106, 20}}},
        // A row scrolled out below gives an anchor under the window; the
        // line then ends 2 pixels above the window's bottom.
        {"anchors below the windows", {20, 10, 140, 139}, 400, {300, 50, 420, 179}, 180,
         {{145, 137}, {220, 137}, {220, 177}, {295, 177}}},
        {"anchor on the bottom edge stays", {20, 10, 140, 139}, 139, {300, 50, 420, 179}, 60,
         {{145, 139}, {220, 139}, {220, 60}, {295, 60}}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LinkPath(c.from, c.fromAnchor, c.to, c.toAnchor), c.expected);
    }
}

// The path (145, 44) -> (220, 44) -> (220, 100) -> (295, 100) of a line
// drawn to the right, and its mirror running leftward.
TEST(SegmentHit, ToleranceIsTwoPixelsAcrossEverySegment)
{
    const QList<QPoint> right = {{145, 44}, {220, 44}, {220, 100}, {295, 100}};
    const QList<QPoint> left = {{425, 44}, {220, 44}, {220, 100}, {15, 100}};
    struct {
        const QList<QPoint>* path;
        QPoint point;
        bool hit;
    } const cases[] = {
        // first segment, across
        {&right, {180, 42}, true},  {&right, {180, 41}, false},
        {&right, {180, 46}, true},  {&right, {180, 47}, false},
        // first segment reaches over the start stub, 4 pixels left of xs
        {&right, {141, 44}, true},  {&right, {140, 44}, false},
        // middle (vertical) segment, across
        {&right, {218, 70}, true},  {&right, {217, 70}, false},
        {&right, {222, 70}, true},  {&right, {223, 70}, false},
        // last segment reaches over the arrowhead up to xe + 4
        {&right, {299, 100}, true}, {&right, {300, 100}, false},
        {&right, {250, 98}, true},  {&right, {250, 97}, false},
        {&right, {250, 102}, true}, {&right, {250, 103}, false},
        // leftward segments are hit as well
        {&left, {350, 44}, true},   {&left, {350, 47}, false},
        {&left, {100, 102}, true},  {&left, {100, 103}, false},
        {&left, {222, 70}, true},   {&left, {223, 70}, false},
        // far from every segment
        {&right, {100, 100}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "point (" << c.point.x() << ", " << c.point.y() << ")");
        EXPECT_EQ(PathHit(*c.path, c.point), c.hit);
    }
}

TEST(SegmentHit, PathOfFewerThanTwoPointsIsNeverHit)
{
    EXPECT_FALSE(PathHit({}, QPoint(0, 0)));
    EXPECT_FALSE(PathHit({QPoint(10, 10)}, QPoint(10, 10)));
}

TEST(FreeSlot, NewWindowTakesFirstFreeSlotFromTopLeft)
{
    const int w = 120;
    const int h = 129;
    struct {
        const char* name;
        QList<TOQBounds> windows;
        int visibleWidth;
        QPoint expected;
    } const cases[] = {
        {"empty diagram", {}, 800, {20, 10}},
        {"next to the first window", {{20, 10, 140, 139}}, 800, {160, 10}},
        {"row full: next row", {{20, 10, 140, 139}, {160, 10, 280, 139}}, 300, {20, 149}},
        {"gap left by a moved window is reused", {{160, 10, 280, 139}}, 800, {20, 10}},
        {"area narrower than one window", {}, 100, {20, 10}},
        {"narrow area: one window per row", {{20, 10, 140, 139}}, 100, {20, 149}},
        // Only the candidate's edges count: a small window lying inside
        // the candidate, clear of its edges, does not take the slot.
        {"window inside the slot does not count", {{50, 50, 100, 100}}, 800, {20, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindFreeSlot(c.windows, c.visibleWidth, w, h), c.expected);
    }
}
