#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QVarLengthArray>

// The geometry of the link diagram, kept apart from the widgets so that slot
// finding, link paths, hit rectangles and the drawn pixels can be checked
// without painting. All coordinates are diagram coordinates unless a
// function says otherwise. Bounds follow the diagram's own convention: right
// = left + width and bottom = top + height, one past the last pixel.

struct TOQBounds {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    static TOQBounds FromRect(const QRect& rect)
    {
        return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
    }
    bool operator==(const TOQBounds&) const = default;
};

// A hit rectangle of a segment: left and top inclusive, right and bottom
// exclusive.
struct TOQHitRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    bool Contains(QPoint point) const
    {
        return point.x() >= Left && point.x() < Right && point.y() >= Top && point.y() < Bottom;
    }
    bool operator==(const TOQHitRect&) const = default;
};

namespace OQLinkGeometry {

// Width and height of the gaps the diagram leaves before and above the
// table windows it places.
inline constexpr int HorzGap = 20;
inline constexpr int VertGap = 10;

// The first free slot for a new table window of FieldWidth x FieldHeight,
// counted from the top-left of the visible area. Windows and the result are
// in visible-area coordinates; VisibleWidth is the area's width.
QPoint FindFreeSlot(const QList<TOQBounds>& windows, int visibleWidth, int fieldWidth,
                    int fieldHeight);

// Top-left corners for Count windows laid out in rows across VisibleWidth,
// and the vertical range the rows need.
struct TArrangement {
    QList<QPoint> Origins;
    int VertRange = 0;
};
TArrangement ArrangeWindows(int count, int visibleWidth, int fieldWidth, int fieldHeight);
// The same for windows of the given widths, in order.
TArrangement ArrangeWindows(const QList<int>& widths, int visibleWidth, int fieldHeight);

// The four points of a link from the right side of From to the left side of
// To. FromAnchorY and ToAnchorY are the rows' anchors; an anchor below its
// window is pulled up to 2 pixels above the window's bottom.
QList<QPoint> LinkPath(const TOQBounds& from, int fromAnchorY, const TOQBounds& to, int toAnchorY);

// The hit rectangle of segment Index (0-based: from Path[Index] to
// Path[Index + 1]), normalised so that leftward and upward segments are hit.
TOQHitRect SegmentHitRect(const QList<QPoint>& path, int index);

// Whether Point lies in the hit rectangle of any segment of Path. A path of
// fewer than two points is never hit.
bool PathHit(const QList<QPoint>& path, QPoint point);

// The pixels a drawn link covers, as filled rectangles: the start stub, the
// arrowhead and the segments (each without its end point).
using TPixelRects = QVarLengthArray<QRect, 12>;
TPixelRects LinkPixelRects(const QList<QPoint>& path);

// A rectangle holding every pixel of the drawn link, its crow's foot
// included; empty for a path of fewer than two points.
QRect LinkPixelBounds(const QList<QPoint>& path);

} // namespace OQLinkGeometry
