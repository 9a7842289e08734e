#include "OQLinkGeometry.h"

#include <algorithm>

namespace OQLinkGeometry {

namespace {

bool Within(int value, int low, int high)
{
    return value >= low && value <= high;
}

// Only the candidate's edge coordinates are tested against the window, as
// the diagram always did: a window that encloses the candidate without any
// of its edges falling inside does not count. Slots therefore come out where
// users of existing query files expect them.
bool Collides(const TOQBounds& r, const TOQBounds& c)
{
    return (Within(r.Left, c.Left, c.Right) || Within(r.Right, c.Left, c.Right))
        && (Within(r.Top, c.Top, c.Bottom) || Within(r.Bottom, c.Top, c.Bottom));
}

} // namespace

QPoint FindFreeSlot(const QList<TOQBounds>& windows, int visibleWidth, int fieldWidth,
                    int fieldHeight)
{
    TOQBounds r{0, VertGap, 0, 0};
    for (;;) {
        if (r.Right + HorzGap + fieldWidth > visibleWidth) {
            r.Left = HorzGap;
            r.Top = r.Bottom + VertGap;
        } else if (r.Left == 0) {
            r.Left = HorzGap;
        } else {
            r.Left = r.Right + HorzGap;
        }
        r.Right = r.Left + fieldWidth;
        r.Bottom = r.Top + fieldHeight;
        const bool taken = std::any_of(windows.begin(), windows.end(),
                                       [&r](const TOQBounds& c) { return Collides(r, c); });
        if (!taken)
            return {r.Left, r.Top};
    }
}

TArrangement ArrangeWindows(int count, int visibleWidth, int fieldWidth, int fieldHeight)
{
    return ArrangeWindows(QList<int>(count, fieldWidth), visibleWidth, fieldHeight);
}

TArrangement ArrangeWindows(const QList<int>& widths, int visibleWidth, int fieldHeight)
{
    TArrangement result;
    int x = 0;
    int y = VertGap;
    for (const int width : widths) {
        if (x + HorzGap + width > visibleWidth) {
            x = 0;
            y += VertGap + fieldHeight;
        }
        const QPoint origin(x + HorzGap, y);
        result.Origins.append(origin);
        x = origin.x() + width;
    }
    result.VertRange = y + VertGap + fieldHeight;
    return result;
}

QList<QPoint> LinkPath(const TOQBounds& from, int fromAnchorY, const TOQBounds& to, int toAnchorY)
{
    const int xs = from.Right + 5;
    const int xe = to.Left - 5;
    const int y1 = fromAnchorY > from.Bottom ? from.Bottom - 2 : fromAnchorY;
    const int y2 = toAnchorY > to.Bottom ? to.Bottom - 2 : toAnchorY;
    const int low = std::min(xs, xe);
    const int high = std::max(xs, xe);
    const int xm = low + (high - low) / 2;
    return {QPoint(xs, y1), QPoint(xm, y1), QPoint(xm, y2), QPoint(xe, y2)};
}

TOQHitRect SegmentHitRect(const QList<QPoint>& path, int index)
{
    const QPoint p = path.at(index);
    const QPoint q = path.at(index + 1);
    const int last = int(path.size()) - 2;
    TOQHitRect r;
    if (index == 0)
        r = {p.x() - 4, p.y() - 2, q.x(), p.y() + 3};
    else if (index == last)
        r = {p.x(), p.y() - 2, q.x() + 5, p.y() + 3};
    else
        r = {p.x() - 2, p.y(), p.x() + 3, q.y()};
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
    return r;
}

bool PathHit(const QList<QPoint>& path, QPoint point)
{
    for (int i = 0; i + 1 < int(path.size()); ++i) {
        if (SegmentHitRect(path, i).Contains(point))
            return true;
    }
    return false;
}

TPixelRects LinkPixelRects(const QList<QPoint>& path)
{
    TPixelRects rects;
    const int segments = int(path.size()) - 1;
    for (int i = 0; i < segments; ++i) {
        const QPoint p = path.at(i);
        const QPoint q = path.at(i + 1);
        if (i == 0)
            rects.append(QRect(p.x() - 4, p.y() - 2, 3, 5));
        if (i == segments - 1) {
            rects.append(QRect(q.x() + 1, q.y() - 3, 1, 7));
            rects.append(QRect(q.x() + 2, q.y() - 2, 1, 5));
            rects.append(QRect(q.x() + 3, q.y() - 1, 1, 3));
            rects.append(QRect(q.x() + 4, q.y(), 1, 1));
        }
        // The segment runs from p up to, not including, q: the next segment
        // starts there, and the last one stops short of the arrowhead.
        // Paths are always horizontal or vertical pieces.
        if (p.y() == q.y() && p.x() < q.x())
            rects.append(QRect(p.x(), p.y(), q.x() - p.x(), 1));
        else if (p.y() == q.y() && p.x() > q.x())
            rects.append(QRect(q.x() + 1, p.y(), p.x() - q.x(), 1));
        else if (p.x() == q.x() && p.y() < q.y())
            rects.append(QRect(p.x(), p.y(), 1, q.y() - p.y()));
        else if (p.x() == q.x() && p.y() > q.y())
            rects.append(QRect(p.x(), q.y() + 1, 1, p.y() - q.y()));
    }
    return rects;
}

// The stub reaches 4 pixels left of the first point and 2 above and below
// it, the arrowhead 4 right of the last point and 3 above and below it,
// the crow's foot of a join that repeats rows from 10 left of the last
// point to 4 right of it and 6 above and below; the segments stay between
// the points.
QRect LinkPixelBounds(const QList<QPoint>& path)
{
    if (path.size() < 2)
        return QRect();
    int left = path.first().x();
    int right = left;
    int top = path.first().y();
    int bottom = top;
    for (const QPoint& p : path) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    const QPoint end = path.last();
    return QRect(QPoint(left - 4, top - 3), QPoint(right + 4, bottom + 3))
        .united(QRect(end + QPoint(-10, -6), end + QPoint(4, 6)));
}

} // namespace OQLinkGeometry
