#include "OQLinkCtrl.h"

#include "Application.h"
#include "Exception.h"
#include "OQLinkOp.h"
#include "OQRecords.h"
#include "OQTableChoice.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

using namespace orvoquery;

namespace {

// The surface of the whole diagram. It is as large as the scroll ranges
// (at least the visible area) and sits at minus the scroll positions, so
// its coordinates are diagram coordinates: lines drawn and presses read
// here need no shifting, and the windows on it keep their bounds while the
// diagram scrolls.
class TOQLinkCanvas : public QWidget {
public:
    TOQLinkCanvas(TOQLinkCtrl* control, QWidget* parent)
        : QWidget(parent)
        , FControl(control)
    {
        // The canvas paints every pixel itself and always covers the
        // visible area, so nothing behind it needs painting first: each
        // step of a window drag repaints the whole diagram.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setClipRect(event->rect());
        painter.fillRect(event->rect(), FControl->Color());
        FControl->DrawLinks(painter);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        FControl->LinkMouseDown(event->position().toPoint(), false);
    }

    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

    // The second press of a double-click arrives here alone, as it did
    // from the windowing system the diagram was first written for.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        event->accept();
        FControl->LinkMouseDown(event->position().toPoint(), true);
    }

    // A line tells what it joins when the mouse rests on it.
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QWidget::event(event);
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const TOQLinkLine* line = FControl->LinkAt(help->pos()))
            QToolTip::showText(help->globalPos(), FControl->LinkDescription(*line), this);
        else
            QToolTip::hideText();
        return true;
    }

private:
    TOQLinkCtrl* FControl;
};

QString Cut(const QString& text)
{
    return text.left(TOQLinkLine::MaxText);
}

} // namespace

TOQLinkCtrl::TOQLinkCtrl(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFont(UIFont());
    setFocusPolicy(Qt::ClickFocus);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(colours);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(false);
    FCanvas = new TOQLinkCanvas(this, viewport());
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
    ApplyScrollRanges();
}

TOQLinkCtrl::~TOQLinkCtrl()
{
    ClearLinks();
    // The windows go while the control is still whole, with their events
    // cut: nothing they report on the way out may reach a half-destroyed
    // control.
    for (TQueryField* window : TableWindows()) {
        window->OnResize = nullptr;
        window->OnAddLink = nullptr;
    }
    delete FCanvas;
    FCanvas = nullptr;
}

QList<TQueryField*> TOQLinkCtrl::TableWindows() const
{
    QList<TQueryField*> windows;
    if (!FCanvas)
        return windows;
    for (QObject* child : FCanvas->children()) {
        if (auto* window = qobject_cast<TQueryField*>(child))
            windows.append(window);
    }
    return windows;
}

TQueryField* TOQLinkCtrl::TableWindow(const QString& alias) const
{
    TQueryField* found = nullptr;
    for (TQueryField* window : TableWindows()) {
        if (window->Caption() == alias)
            found = window;
    }
    return found;
}

void TOQLinkCtrl::SetFieldHeight(int height)
{
    // A window is never smaller than its minimum; a smaller height would
    // also stop the search for a free slot from moving down.
    FFieldHeight = std::max(height, TQueryField::MinHeight);
}

void TOQLinkCtrl::SetFieldWidth(int width)
{
    FFieldWidth = std::max(width, TQueryField::MinWidth);
}

void TOQLinkCtrl::SetLineSelectColor(const QColor& color)
{
    FLineSelectColor = color;
    FCanvas->update();
}

void TOQLinkCtrl::SetLineColor(const QColor& color)
{
    FLineColor = color;
    FCanvas->update();
}

QColor TOQLinkCtrl::Color() const
{
    return palette().color(QPalette::Window);
}

void TOQLinkCtrl::SetColor(const QColor& color)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, color);
    setPalette(colours);
    FCanvas->update();
}

int TOQLinkCtrl::HorzPosition() const
{
    return horizontalScrollBar()->value();
}

int TOQLinkCtrl::VertPosition() const
{
    return verticalScrollBar()->value();
}

void TOQLinkCtrl::SetScrollPosition(int horz, int vert)
{
    horizontalScrollBar()->setValue(horz);
    verticalScrollBar()->setValue(vert);
}

// The visible size follows from the ranges alone, not from the scroll bars'
// current state: Qt shows and hides bars later, while slot finding and
// arranging need the width now.
QSize TOQLinkCtrl::VisibleSize() const
{
    const int frame = frameWidth();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int w = width() - 2 * frame;
    int h = height() - 2 * frame;
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        w -= extent;
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        h -= extent;
    return QSize(std::max(0, w), std::max(0, h));
}

void TOQLinkCtrl::ApplyScrollRanges()
{
    const int frame = frameWidth();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int fullWidth = width() - 2 * frame;
    const int fullHeight = height() - 2 * frame;
    bool vertBar = FVertRange > fullHeight;
    const bool horzBar = FHorzRange > fullWidth - (vertBar ? extent : 0);
    if (horzBar && !vertBar)
        vertBar = FVertRange > fullHeight - extent;
    setVerticalScrollBarPolicy(vertBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(horzBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);

    const QSize visible = VisibleSize();
    horizontalScrollBar()->setRange(0, std::max(0, FHorzRange - visible.width()));
    horizontalScrollBar()->setPageStep(std::max(1, visible.width()));
    verticalScrollBar()->setRange(0, std::max(0, FVertRange - visible.height()));
    verticalScrollBar()->setPageStep(std::max(1, visible.height()));
    FCanvas->setGeometry(-HorzPosition(), -VertPosition(),
                         std::max(FHorzRange, visible.width()),
                         std::max(FVertRange, visible.height()));
}

void TOQLinkCtrl::scrollContentsBy(int, int)
{
    FCanvas->move(-HorzPosition(), -VertPosition());
}

void TOQLinkCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    ApplyScrollRanges();
}

bool TOQLinkCtrl::AddTableWindow(const QString& databaseName, const QString& tableName,
                                 const QString& alias, const QStringList* fieldNames)
{
    // The slot is sought in the visible area, so that a diagram scrolled
    // down receives new windows in view.
    auto* window = new TQueryField(FCanvas);
    window->setFont(font());
    window->SetCaption(alias);
    // A table window is found by its alias, as the diagram itself finds it.
    window->setObjectName(alias);
    window->OnAddLink = [this](QObject* sender) { QueryFieldAddLink(sender); };
    window->OnResize = [this](QObject* sender) { UpdateScrollRange(sender); };
    window->resize(FFieldWidth, FFieldHeight);
    try {
        if (fieldNames)
            window->AssignFields(*fieldNames);
        else
            window->LoadFields(databaseName, tableName);
    } catch (const Exception&) {
        // A table that cannot be read gets no window; the editor goes on
        // with the others and the user sees the table missing.
        delete window;
        return false;
    }
    // As wide as its longest field name, up to half the diagram's width;
    // the slot is sought in the visible area, so that a diagram scrolled
    // down receives new windows in view.
    const int width = window->PreferredWidth(FFieldWidth, std::max(FFieldWidth, VisibleSize().width() / 2));
    const QPoint scroll(HorzPosition(), VertPosition());
    QList<TOQBounds> taken;
    for (TQueryField* other : TableWindows()) {
        if (other != window)
            taken.append(TOQBounds::FromRect(other->geometry().translated(-scroll)));
    }
    const QPoint slot = OQLinkGeometry::FindFreeSlot(taken, VisibleSize().width(), width, FFieldHeight);
    window->setGeometry(QRect(slot + scroll, QSize(width, FFieldHeight)));
    window->AlignFieldList();
    window->SetStartMove(true);
    // Table windows and their rows are painted from pictures kept in the
    // application's pixmap cache (about 140 KB a window); the cache grows
    // with the diagram so that repainting a large one reuses them rather
    // than drawing them again on every step of a drag.
    const int neededKB = 8 * 1024 + 140 * int(TableWindows().size());
    if (QPixmapCache::cacheLimit() < neededKB)
        QPixmapCache::setCacheLimit(neededKB);
    UpdateScrollRange(window);
    window->show();
    return true;
}

void TOQLinkCtrl::RemoveTableWindow(const QString& alias)
{
    TOQLinkList removed;
    for (auto it = FLinks.begin(); it != FLinks.end();) {
        if ((*it)->FromAlias == alias || (*it)->ToAlias == alias) {
            removed.push_back(std::move(*it));
            it = FLinks.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& line : removed)
        UnmarkFields(*line);
    delete TableWindow(alias);
    FCanvas->update();
}

void TOQLinkCtrl::AddLinkLine(const TOQLinkLine& line)
{
    auto added = std::make_unique<TOQLinkLine>();
    added->JoinKind = line.JoinKind;
    added->FromAlias = Cut(line.FromAlias);
    added->FromField = Cut(line.FromField);
    added->ToAlias = Cut(line.ToAlias);
    added->ToField = Cut(line.ToField);
    added->FromWindow = TableWindow(added->FromAlias);
    added->ToWindow = TableWindow(added->ToAlias);
    FLinks.push_back(std::move(added));
}

bool TOQLinkCtrl::GetLinkLine(int index, TOQLinkLine& line) const
{
    if (index < 0 || index >= LinkLineCount())
        return false;
    const TOQLinkLine& source = *FLinks[size_t(index)];
    line.JoinKind = source.JoinKind;
    line.FromAlias = source.FromAlias;
    line.FromField = source.FromField;
    line.ToAlias = source.ToAlias;
    line.ToField = source.ToField;
    return true;
}

void TOQLinkCtrl::RefreshLinks()
{
    ComputeLinkPaths();
    for (const auto& line : FLinks) {
        MarkField(line->FromWindow, line->FromField);
        MarkField(line->ToWindow, line->ToField);
    }
    FCanvas->update();
}

int TOQLinkCtrl::SelectedLink() const
{
    for (size_t i = 0; i < FLinks.size(); ++i) {
        if (FLinks[i]->Selected)
            return int(i);
    }
    return -1;
}

void TOQLinkCtrl::SelectLink(int index)
{
    for (size_t i = 0; i < FLinks.size(); ++i) {
        TOQLinkLine& line = *FLinks[i];
        const bool selected = int(i) == index;
        if (line.Selected != selected) {
            line.Selected = selected;
            RedrawLink(line);
        }
    }
    if (OnSelectLinkEvent)
        OnSelectLinkEvent(this, index >= 0 && index < LinkLineCount());
}

void TOQLinkCtrl::DeleteSelectedLink()
{
    const int index = SelectedLink();
    if (index < 0)
        return;
    std::unique_ptr<TOQLinkLine> line = std::move(FLinks[size_t(index)]);
    FLinks.erase(FLinks.begin() + index);
    UnmarkFields(*line);
    FCanvas->update();
    if (OnSelectLinkEvent)
        OnSelectLinkEvent(this, false);
}

void TOQLinkCtrl::EditLink(int index)
{
    if (OnSelectLinkEvent)
        OnSelectLinkEvent(this, true);
    QPointer<TFormOQLinkOption> dialog = new TFormOQLinkOption(this);
    dialog->Links = &FLinks;
    dialog->LinkIndex = index;
    dialog->exec();
    delete dialog.data();
}

void TOQLinkCtrl::EditSelectedLink()
{
    EditLink(SelectedLink());
}

void TOQLinkCtrl::Arrange()
{
    FHorzRange = 0;
    FVertRange = 0;
    ApplyScrollRanges();
    SetScrollPosition(0, 0);
    const QList<TQueryField*> windows = TableWindows();
    // Each window keeps the width it has (its field names' or the user's).
    QList<int> widths;
    for (const TQueryField* window : windows)
        widths.append(window->width());
    const OQLinkGeometry::TArrangement arrangement =
        OQLinkGeometry::ArrangeWindows(widths, VisibleSize().width(), FFieldHeight);
    for (int i = 0; i < int(windows.size()); ++i) {
        TQueryField* window = windows[i];
        window->SetStartMove(false);
        window->hide();
        window->setGeometry(QRect(arrangement.Origins[i], QSize(widths[i], FFieldHeight)));
        window->show();
        window->SetStartMove(true);
        window->AlignFieldList();
    }
    FVertRange = arrangement.VertRange;
    ApplyScrollRanges();
    ComputeLinkPaths();
    FCanvas->update();
}

void TOQLinkCtrl::ClearLinks()
{
    FLinks.clear();
}

void TOQLinkCtrl::UpdateScrollRange(QObject*)
{
    int bottom = 0;
    int right = 0;
    for (TQueryField* window : TableWindows()) {
        if (!window->StartMove())
            continue;
        const QRect bounds = window->geometry();
        bottom = std::max(bottom, bounds.y() + bounds.height());
        right = std::max(right, bounds.x() + bounds.width());
    }
    FVertRange = bottom;
    FHorzRange = right;
    ApplyScrollRanges();
    ComputeLinkPaths();
    FCanvas->update();
}

void TOQLinkCtrl::ComputeLinkPaths()
{
    for (const auto& line : FLinks) {
        line->Path.clear();
        TQueryField* from = line->FromWindow;
        TQueryField* to = line->ToWindow;
        if (!from || !to)
            continue;
        line->Path = OQLinkGeometry::LinkPath(TOQBounds::FromRect(from->geometry()),
                                              from->FieldAnchorY(line->FromField),
                                              TOQBounds::FromRect(to->geometry()),
                                              to->FieldAnchorY(line->ToField));
    }
}

void TOQLinkCtrl::DrawLinks(QPainter& painter)
{
    painter.save();
    for (const auto& line : FLinks)
        DrawLink(painter, *line);
    painter.restore();
}

void TOQLinkCtrl::DrawLink(QPainter& painter, const TOQLinkLine& line)
{
    if (line.Path.size() < 2)
        return;
    // Lines outside the area being painted are skipped: a drag repaints
    // the whole diagram on every step, and most lines lie out of view.
    if (painter.hasClipping()
        && !painter.clipBoundingRect().intersects(QRectF(OQLinkGeometry::LinkPixelBounds(line.Path))))
        return;
    const OQLinkGeometry::TPixelRects rects = OQLinkGeometry::LinkPixelRects(line.Path);
    const QColor color = line.Selected ? FLineSelectColor : FLineColor;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRects(rects.constData(), int(rects.size()));
    // The "many" end of the join: a crow's foot, two prongs opening to the
    // edge of the table whose rows one row of the other may meet several
    // times, the arrowhead between them.
    if (MultipliesRows(line)) {
        const QPoint end = line.Path.last();
        painter.setPen(QPen(color, 1));
        painter.drawLine(end + QPoint(-10, 0), end + QPoint(4, -6));
        painter.drawLine(end + QPoint(-10, 0), end + QPoint(4, 6));
    }
}

bool TOQLinkCtrl::MultipliesRows(const TOQLinkLine& line) const
{
    const TQueryField* to = line.ToWindow;
    if (!to || !to->TableKeys().KnowsUniqueness())
        return false;
    QStringList joined;
    for (const auto& other : FLinks) {
        if (other->JoinKind != jkEqual && other->JoinKind != jkLeftOuter && other->JoinKind != jkRightOuter)
            continue;
        if (other->FromWindow == line.FromWindow && other->ToWindow == line.ToWindow)
            joined.append(other->ToField);
        else if (other->FromWindow == line.ToWindow && other->ToWindow == line.FromWindow)
            joined.append(other->FromField);
    }
    return !to->TableKeys().IsUnique(joined);
}

QString TOQLinkCtrl::LinkDescription(const TOQLinkLine& line) const
{
    QString text = TFormOQLinkOption::LinkText(line).trimmed();
    if (MultipliesRows(line))
        text += QStringLiteral("\n%1 is not unique in %2: a row of %3 may meet\nseveral rows of %2, and the "
                               "result then repeats it.")
                    .arg(line.ToField, line.ToAlias, line.FromAlias);
    return text;
}

const TOQLinkLine* TOQLinkCtrl::LinkAt(QPoint diagramPos) const
{
    for (auto it = FLinks.crbegin(); it != FLinks.crend(); ++it) {
        if ((*it)->Path.size() >= 2 && OQLinkGeometry::PathHit((*it)->Path, diagramPos))
            return it->get();
    }
    return nullptr;
}

// A line whose selection changed is redrawn at once; on Qt that means its
// pixels are invalidated and painted with the next paint, which draws the
// lines there again in their order.
void TOQLinkCtrl::RedrawLink(const TOQLinkLine& line)
{
    if (!line.Path.isEmpty())
        FCanvas->update(OQLinkGeometry::LinkPixelBounds(line.Path));
}

void TOQLinkCtrl::QueryFieldAddLink(QObject* sender)
{
    auto* window = qobject_cast<TQueryField*>(sender);
    if (!window)
        return;
    // A link keeps 50 characters of each name; one cut short would name
    // another field, or none, and the query could not run.
    for (const QString& name : {window->LinkFromAlias, window->LinkFromField, window->LinkToAlias, window->LinkToField}) {
        if (!FitsRecord(name, TOQString50::Capacity)) {
            MessageWarning(QStringLiteral("The name %1 is longer than the %2 characters a link can keep. Fields "
                                          "with such names cannot be linked.")
                               .arg(name)
                               .arg(TOQString50::Capacity));
            return;
        }
    }
    auto line = std::make_unique<TOQLinkLine>();
    line->FromAlias = Cut(window->LinkFromAlias);
    line->FromField = Cut(window->LinkFromField);
    line->FromWindow = window->LinkFromWindow;
    line->ToAlias = Cut(window->LinkToAlias);
    line->ToField = Cut(window->LinkToField);
    line->ToWindow = window->LinkToWindow;
    FLinks.push_back(std::move(line));
    ComputeLinkPaths();
    FCanvas->update();
}

void TOQLinkCtrl::keyPressEvent(QKeyEvent* event)
{
    // Delete removes the selected link, from wherever in the diagram the
    // focus is (a table window's list passes the key on).
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && SelectedLink() >= 0) {
        event->accept();
        DeleteSelectedLink();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TOQLinkCtrl::LinkMouseDown(QPoint diagramPos, bool doubleClick)
{
    // The diagram takes the keys from here on, Delete among them.
    setFocus(Qt::MouseFocusReason);
    bool hit = false;
    for (size_t i = 0; i < FLinks.size(); ++i) {
        TOQLinkLine& line = *FLinks[i];
        if (line.Path.size() < 2 || !OQLinkGeometry::PathHit(line.Path, diagramPos))
            continue;
        const int selected = SelectedLink();
        if (selected >= 0 && FLinks[size_t(selected)].get() != &line) {
            FLinks[size_t(selected)]->Selected = false;
            RedrawLink(*FLinks[size_t(selected)]);
        }
        if (doubleClick && line.Selected) {
            EditLink(int(i));
            return;
        }
        line.Selected = !line.Selected;
        RedrawLink(line);
        hit = true;
    }
    if (hit) {
        if (OnNewLink)
            OnNewLink(this);
    } else {
        const int selected = SelectedLink();
        if (selected >= 0) {
            FLinks[size_t(selected)]->Selected = false;
            RedrawLink(*FLinks[size_t(selected)]);
        }
    }
    if (OnSelectLinkEvent)
        OnSelectLinkEvent(this, hit);
}

int TOQLinkCtrl::FindRowIgnoringCase(TQueryField* window, const QString& fieldName) const
{
    if (!window)
        return -1;
    const TOQFieldListBox* list = window->FieldList();
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TOQLinkCtrl::MarkField(TQueryField* window, const QString& fieldName)
{
    const int row = FindRowIgnoringCase(window, fieldName);
    if (row >= 0)
        SetFieldMark(window->FieldList(), row, true);
}

// A row keeps its mark while any remaining line still ends on it: the mark
// tells the user the field takes part in a link, and taking it away from a
// field that still does would show a wrong diagram until the next refresh.
void TOQLinkCtrl::UnmarkFields(const TOQLinkLine& removed)
{
    auto stillLinked = [this](TQueryField* window, int row) {
        return std::any_of(FLinks.begin(), FLinks.end(), [&](const auto& line) {
            return (line->FromWindow == window && FindRowIgnoringCase(window, line->FromField) == row)
                || (line->ToWindow == window && FindRowIgnoringCase(window, line->ToField) == row);
        });
    };
    const std::pair<TQueryField*, QString> ends[] = {{removed.FromWindow, removed.FromField},
                                                     {removed.ToWindow, removed.ToField}};
    for (const auto& [window, field] : ends) {
        const int row = FindRowIgnoringCase(window, field);
        if (row >= 0 && !stillLinked(window, row))
            SetFieldMark(window->FieldList(), row, false);
    }
}
