#include "OQQField.h"

#include "BusyCursor.h"
#include "FieldType.h"
#include "Table.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>

#include <algorithm>
#include <exception>

using namespace orvoquery;

namespace {

const QColor Silver(192, 192, 192);
const QColor Gray(128, 128, 128);
const QColor Navy(0, 0, 128);
const QColor Red(255, 0, 0);

// A picture drawn once and then copied from the application's pixmap
// cache. Dragging a window repaints every table window in view on each
// step, and drawing their texts and bevels anew costs several times more
// than copying what they looked like the step before.
// Opaque pictures cover every pixel and are copied without blending.
template <typename TDraw>
void DrawCached(QPainter* painter, QPoint at, QSize size, const QString& key, bool opaque, TDraw draw)
{
    const qreal ratio = painter->device()->devicePixelRatio();
    const QString fullKey = key + QLatin1Char('@') + QString::number(ratio);
    QPixmap picture;
    if (!QPixmapCache::find(fullKey, &picture)) {
        picture = QPixmap(size * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(opaque ? Qt::white : Qt::transparent);
        QPainter onPicture(&picture);
        draw(onPicture);
        onPicture.end();
        QPixmapCache::insert(fullKey, picture);
    }
    painter->drawPixmap(at, picture);
}


// Rows keep their colours whether selected or not: the mark is the only
// state a user reads from a row, and a selection colour would hide it.
class TOQFieldRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const bool marked = index.data(Qt::UserRole).toInt() != 0;
        const QColor background = marked ? Red : QColor(Qt::white);
        const QColor text = marked ? QColor(Qt::white) : QColor(Qt::black);
        const QString name = index.data(Qt::DisplayRole).toString();
        const QSize size = option.rect.size();
        // A key field's row is in bold (its font role).
        const QVariant rowFont = index.data(Qt::FontRole);
        const QFont font = rowFont.canConvert<QFont>() ? rowFont.value<QFont>().resolve(option.font) : option.font;
        const QString key = QStringLiteral("oq-row-%1")
                                .arg(qHashMulti(0, size.width(), size.height(), marked, font, name));
        DrawCached(painter, option.rect.topLeft(), size, key, true, [&](QPainter& row) {
            row.fillRect(QRect(QPoint(0, 0), size), background);
            row.setFont(font);
            row.setPen(text);
            // The text starts at the row's top, 2 pixels in.
            row.drawText(QRect(QPoint(2, 0), size - QSize(2, 0)),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
        });
        if (option.state & QStyle::State_HasFocus) {
            painter->save();
            painter->setPen(QPen(text, 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        return QSize(option.fontMetrics.horizontalAdvance(text) + 4, TOQFieldListBox::RowHeight);
    }
};

// The one field drag of the application. The drag is our own rather than
// the system's drag and drop: it stays inside the application's windows,
// runs in the ordinary event loop and so can be driven by any mouse events.
struct TFieldDrag {
    QPointer<TOQFieldListBox> Source;
    bool Active = false;
};

TFieldDrag& Drag()
{
    static TFieldDrag drag;
    return drag;
}

// The field lists' scroll bars are drawn once per look and then copied:
// dragging a window repaints every list in view on each step, and drawing
// a scroll bar costs more than all the rest of a list. The pixels are the
// application style's own; only the drawing is reused.
class TCachedScrollBarStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar || bar->rect.isEmpty()
            || painter->worldTransform().type() > QTransform::TxTranslate) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const size_t look = qHashMulti(0, bar->rect.width(), bar->rect.height(), int(bar->orientation),
                                       bar->minimum, bar->maximum, bar->sliderPosition, bar->pageStep,
                                       int(bar->state), int(bar->activeSubControls),
                                       int(bar->subControls), bar->palette.cacheKey(),
                                       int(bar->direction), bar->upsideDown);
        DrawCached(painter, bar->rect.topLeft(), bar->rect.size(),
                   QStringLiteral("oq-scrollbar-%1").arg(look), false, [&](QPainter& onPixmap) {
                       QStyleOptionSlider at(*bar);
                       at.rect.moveTo(0, 0);
                       QProxyStyle::drawComplexControl(control, &at, &onPixmap, widget);
                   });
    }
};

QStyle* ScrollBarStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new TCachedScrollBarStyle;
        style->setParent(qApp);
    }
    return style;
}

constexpr Qt::CursorShape DropCursor = Qt::DragMoveCursor;
constexpr Qt::CursorShape NoDropCursor = Qt::ForbiddenCursor;

} // namespace

TQueryFieldHit QueryFieldHitTest(QPoint point, QSize size)
{
    const int x = point.x();
    const int y = point.y();
    const int w = size.width();
    const int h = size.height();
    auto within = [](int v, int low, int high) { return v >= low && v <= high; };
    // The top-right square is only 6 rows high where the others are 11: the
    // layout users' hands know, kept as it always was.
    if (within(x, 0, 10) && within(y, 0, 10))
        return TQueryFieldHit::TopLeft;
    if (within(x, w - 10, w) && within(y, 0, 5))
        return TQueryFieldHit::TopRight;
    if (within(x, w - 10, w) && within(y, h - 10, h))
        return TQueryFieldHit::BottomRight;
    if (within(x, 0, 10) && within(y, h - 10, h))
        return TQueryFieldHit::BottomLeft;
    if (within(y, 0, 5))
        return TQueryFieldHit::Top;
    if (within(y, h - 5, h))
        return TQueryFieldHit::Bottom;
    if (within(x, 0, 5))
        return TQueryFieldHit::Left;
    if (within(x, w - 5, w))
        return TQueryFieldHit::Right;
    return TQueryFieldHit::Caption;
}

Qt::CursorShape QueryFieldHitCursor(TQueryFieldHit hit)
{
    switch (hit) {
    case TQueryFieldHit::TopLeft:
    case TQueryFieldHit::BottomRight:
        return Qt::SizeFDiagCursor;
    case TQueryFieldHit::TopRight:
    case TQueryFieldHit::BottomLeft:
        return Qt::SizeBDiagCursor;
    case TQueryFieldHit::Top:
    case TQueryFieldHit::Bottom:
        return Qt::SizeVerCursor;
    case TQueryFieldHit::Left:
    case TQueryFieldHit::Right:
        return Qt::SizeHorCursor;
    case TQueryFieldHit::Caption:
        break;
    }
    return Qt::ArrowCursor;
}

QRect QueryFieldDragBounds(const QRect& start, TQueryFieldHit hit, QPoint delta)
{
    if (hit == TQueryFieldHit::Caption)
        return start.translated(delta);
    using H = TQueryFieldHit;
    const bool left = hit == H::TopLeft || hit == H::BottomLeft || hit == H::Left;
    const bool right = hit == H::TopRight || hit == H::BottomRight || hit == H::Right;
    const bool top = hit == H::TopLeft || hit == H::TopRight || hit == H::Top;
    const bool bottom = hit == H::BottomLeft || hit == H::BottomRight || hit == H::Bottom;
    int l = start.x();
    int t = start.y();
    int r = start.x() + start.width();
    int b = start.y() + start.height();
    if (left)
        l = std::min(l + delta.x(), r - TQueryField::MinWidth);
    if (right)
        r = std::max(r + delta.x(), l + TQueryField::MinWidth);
    if (top)
        t = std::min(t + delta.y(), b - TQueryField::MinHeight);
    if (bottom)
        b = std::max(b + delta.y(), t + TQueryField::MinHeight);
    return QRect(l, t, r - l, b - t);
}

// TOQFieldListBox

TOQFieldListBox::TOQFieldListBox(TQueryField* ownerWindow)
    : QListWidget(ownerWindow)
    , FOwnerWindow(ownerWindow)
{
    setItemDelegate(new TOQFieldRowDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setDragEnabled(false);
    setAcceptDrops(false);
    setAutoScroll(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);
    verticalScrollBar()->setStyle(ScrollBarStyle());

    // Every scroll moves the rows that links meet, whatever scrolled the
    // list: its scroll bar, the wheel or the keyboard.
    auto scrolled = [this] {
        if (FOwnerWindow)
            FOwnerWindow->ListScrolled();
    };
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
}

// The list's border is drawn by its window, as part of the window's cached
// picture (see TQueryField::paintEvent): the list itself paints nothing
// there, so dragging a window does not draw every list's bevel anew.
bool TOQFieldListBox::event(QEvent* event)
{
    if (event->type() == QEvent::Paint && FOwnerWindow && frameWidth() == 2)
        return true;
    return QListWidget::event(event);
}

TOQFieldListBox::~TOQFieldListBox()
{
    verticalScrollBar()->disconnect(this);
    horizontalScrollBar()->disconnect(this);
    if (Drag().Source == this)
        CancelDrag();
}

bool TOQFieldListBox::RowMark(int row) const
{
    const QListWidgetItem* row_item = item(row);
    return row_item && row_item->data(Qt::UserRole).toInt() != 0;
}

int TOQFieldListBox::TopIndex() const
{
    return verticalScrollBar()->value();
}

int TOQFieldListBox::ItemAtPos(QPoint clientPos) const
{
    if (!viewport()->rect().contains(clientPos))
        return -1;
    return indexAt(clientPos).row();
}

int TOQFieldListBox::SelectedRow() const
{
    const QListWidgetItem* current = currentItem();
    return current && current->isSelected() ? currentRow() : -1;
}

TOQFieldListBox* TOQFieldListBox::DragSource()
{
    return Drag().Active ? Drag().Source.data() : nullptr;
}

void TOQFieldListBox::CancelDrag()
{
    if (!Drag().Active)
        return;
    Drag().Active = false;
    Drag().Source = nullptr;
    QGuiApplication::restoreOverrideCursor();
}

void TOQFieldListBox::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (Drag().Active || event->button() != Qt::LeftButton)
        return;
    const int row = ItemAtPos(event->position().toPoint());
    if (row >= 0)
        setCurrentRow(row);
    setFocus(Qt::MouseFocusReason);
    FPressPending = true;
    FPressGlobal = event->globalPosition().toPoint();
}

void TOQFieldListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void TOQFieldListBox::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint global = event->globalPosition().toPoint();
    if (Drag().Active) {
        DragMoveTo(global);
        return;
    }
    if (!FPressPending || !(event->buttons() & Qt::LeftButton))
        return;
    if ((global - FPressGlobal).manhattanLength() < QApplication::startDragDistance())
        return;
    FPressPending = false;
    Drag().Source = this;
    Drag().Active = true;
    QGuiApplication::setOverrideCursor(NoDropCursor);
    DragMoveTo(global);
}

void TOQFieldListBox::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    FPressPending = false;
    if (Drag().Active && event->button() == Qt::LeftButton)
        EndDrag(event->globalPosition().toPoint(), true);
}

void TOQFieldListBox::keyPressEvent(QKeyEvent* event)
{
    if (Drag().Active && event->key() == Qt::Key_Escape) {
        CancelDrag();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// While the button is held, the mouse events go to the list the drag
// started in (or, when synthesized, to whichever list they were sent to),
// so the list under the cursor is found from the global position within
// the source's window.
TOQFieldListBox* TOQFieldListBox::ListAt(QPoint globalPos) const
{
    const TOQFieldListBox* anchor = Drag().Source ? Drag().Source.data() : this;
    QWidget* top = anchor->window();
    QWidget* widget = top->childAt(top->mapFromGlobal(globalPos));
    while (widget && widget != top) {
        if (auto* list = qobject_cast<TOQFieldListBox*>(widget))
            return list;
        widget = widget->parentWidget();
    }
    return nullptr;
}

bool TOQFieldListBox::AcceptsDrop(TOQFieldListBox* source, QPoint globalPos)
{
    bool accept = false;
    if (OnDragOver)
        OnDragOver(this, source, viewport()->mapFromGlobal(globalPos), accept);
    return accept;
}

void TOQFieldListBox::DragMoveTo(QPoint globalPos)
{
    TOQFieldListBox* target = ListAt(globalPos);
    const bool accept = target && target->AcceptsDrop(Drag().Source, globalPos);
    QGuiApplication::changeOverrideCursor(accept ? DropCursor : NoDropCursor);
}

void TOQFieldListBox::EndDrag(QPoint globalPos, bool drop)
{
    QPointer<TOQFieldListBox> source = Drag().Source;
    QPointer<TOQFieldListBox> target = ListAt(globalPos);
    const bool accept = drop && source && target && target->AcceptsDrop(source, globalPos);
    if (source)
        source->FPressPending = false;
    CancelDrag();
    if (accept && target->OnDragDrop)
        target->OnDragDrop(target, source, target->viewport()->mapFromGlobal(globalPos));
}

void SetFieldMark(TOQFieldListBox* list, int index, bool marked)
{
    if (!list)
        return;
    QListWidgetItem* row = list->item(index);
    if (!row)
        return;
    row->setData(Qt::UserRole, marked ? 1 : 0);
    list->viewport()->update();
}

// TQueryField

TQueryField::TQueryField(QWidget* parent)
    : QWidget(parent)
    , FCaptionColor(Navy)
{
    resize(120, 200);
    setMouseTracking(true);
    // Paint fills the whole window, so the diagram below is not painted
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FFieldList = new TOQFieldListBox(this);
    FFieldList->setObjectName(QStringLiteral("FieldList"));
    FFieldList->OnDragOver = [this](TOQFieldListBox* sender, QObject* source, QPoint pos,
                                    bool& accept) { ListDragOver(sender, source, pos, accept); };
    FFieldList->OnDragDrop = [this](TOQFieldListBox* sender, QObject* source, QPoint pos) {
        ListDragDrop(sender, source, pos);
    };
    hide();
}

TQueryField::~TQueryField()
{
    // The list goes first, while this window is still whole: destroying it
    // may scroll it, and a scroll reports to this window.
    OnResize = nullptr;
    OnAddLink = nullptr;
    delete FFieldList;
    FFieldList = nullptr;
}

void TQueryField::SetCaption(const QString& caption)
{
    FCaption = caption;
    update();
}

void TQueryField::AssignFields(const QStringList& fieldNames)
{
    const QStringList names = fieldNames; // the caller may pass our own rows' texts
    FFieldList->clear();
    for (const QString& name : names) {
        auto* row = new QListWidgetItem(name, FFieldList);
        row->setData(Qt::UserRole, 0);
        // A name cut at the window's edge can still be read whole.
        row->setToolTip(name);
    }
    FFieldList->setCurrentRow(0);
    AlignFieldList();
}

void TQueryField::LoadFields(const QString& databaseName, const QString& tableName)
{
    std::exception_ptr failure;
    {
        TTable table;
        table.SetDatabaseName(databaseName);
        table.SetTableName(tableName);
        TBusyCursor busy;
        try {
            // Read before the rows go: a table that cannot be read leaves
            // the rows as they were.
            const QList<TFieldDef> defs = table.Structure();
            FFieldList->clear();
            for (const TFieldDef& def : defs) {
                auto* row = new QListWidgetItem(def.Name, FFieldList);
                row->setData(Qt::UserRole, 0);
            }
            DescribeFields(defs);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    FFieldList->setCurrentRow(0);
    AlignFieldList();
    if (failure)
        std::rethrow_exception(failure);
}

void TQueryField::DescribeFields(const QList<TFieldDef>& defs)
{
    for (const TFieldDef& def : defs) {
        QString kind = FieldTypeName(def.DataType);
        if (def.Size > 0 && (def.DataType == TFieldType::ftString || def.DataType == TFieldType::ftFixedChar))
            kind += QStringLiteral("(%1)").arg(def.Size);
        for (int i = 0; i < FFieldList->count(); ++i) {
            if (FFieldList->item(i)->text() == def.Name)
                FFieldList->item(i)->setToolTip(QStringLiteral("%1: %2").arg(def.Name, kind));
        }
    }
}

void TQueryField::SetTableKeys(const TTableKeys& keys)
{
    FKeys = keys;
    for (int i = 0; i < FFieldList->count(); ++i) {
        QListWidgetItem* row = FFieldList->item(i);
        if (!keys.PrimaryKey.contains(row->text(), Qt::CaseInsensitive))
            continue;
        QFont bold;
        bold.setBold(true);
        row->setFont(bold);
        const QString tip = row->toolTip().isEmpty() ? row->text() : row->toolTip();
        row->setToolTip(tip + QStringLiteral(" (primary key)"));
    }
}

int TQueryField::PreferredWidth(int minimum, int maximum) const
{
    const QFontMetrics metrics(FFieldList->font());
    int text = QFontMetrics(font()).horizontalAdvance(FCaption) + 8;
    for (int i = 0; i < FFieldList->count(); ++i)
        text = std::max(text, metrics.horizontalAdvance(FFieldList->item(i)->text()));
    // The list's frame and inner margins, its scroll bar, and the window's
    // edge around the list.
    const int chrome = 8 + 2 * FFieldList->frameWidth() + 8 +
                       FFieldList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FFieldList);
    return std::clamp(text + chrome, minimum, std::max(minimum, maximum));
}

void TQueryField::AlignFieldList()
{
    FFieldList->setGeometry(4, 26, std::max(0, width() - 8), std::max(0, height() - 30));
    update(); // the list's edge is part of the window's picture
}

int TQueryField::FieldAnchorY(const QString& fieldName) const
{
    const int top = y();
    int row = -1;
    for (int i = FFieldList->count() - 1; i >= 0; --i) {
        if (FFieldList->item(i)->text() == fieldName) {
            row = i;
            break;
        }
    }
    const int first = FFieldList->TopIndex();
    if (row >= 0 && row >= first)
        return top + FFieldList->y() + (row - first) * TOQFieldListBox::RowHeight
            + TOQFieldListBox::RowHeight / 2;
    return top + 12;
}

void TQueryField::ListDragOver(TOQFieldListBox* sender, QObject* source, QPoint, bool& accept)
{
    auto* list = qobject_cast<TOQFieldListBox*>(source);
    accept = list && list != sender;
}

void TQueryField::ListDragDrop(TOQFieldListBox* sender, QObject* source, QPoint pos)
{
    auto* sourceList = qobject_cast<TOQFieldListBox*>(source);
    if (!sourceList || !sourceList->OwnerWindow())
        return;
    TQueryField* sourceWindow = sourceList->OwnerWindow();
    const int row = sender->ItemAtPos(pos);
    const int sourceRow = sourceList->SelectedRow();
    if (row < 0 || sourceRow < 0)
        return;
    SetFieldMark(sender, row, true);
    LinkToAlias = FCaption;
    LinkToField = sender->item(row)->text();
    LinkToWindow = this;
    LinkFromAlias = sourceWindow->Caption();
    LinkFromField = sourceList->item(sourceRow)->text();
    SetFieldMark(sourceList, sourceRow, true);
    LinkFromWindow = sourceWindow;
    if (OnAddLink)
        OnAddLink(this);
}

void TQueryField::ListScrolled()
{
    if (OnResize)
        OnResize(this);
}

void TQueryField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const QRect list = FFieldList->geometry();
    const QString key = QStringLiteral("oq-window-%1").arg(
        qHashMulti(0, w, h, list.x(), list.y(), list.width(), list.height(), FCaptionColor.rgb(),
                   font(), FCaption));
    DrawCached(&painter, QPoint(0, 0), size(), key, true, [&](QPainter& window) {
        window.fillRect(rect(), Silver);
        // The bevel is laid down as four pixel sets in this order, each
        // over the last, so the corners come out exactly as the classic
        // raised frame.
        window.fillRect(QRect(0, 1, 1, h - 1), Silver);
        window.fillRect(QRect(0, 0, w - 1, 1), Silver);
        window.fillRect(QRect(w - 1, 0, 1, h - 1), Qt::black);
        window.fillRect(QRect(1, h - 1, w - 1, 1), Qt::black);
        window.fillRect(QRect(1, 2, 1, h - 3), Qt::white);
        window.fillRect(QRect(1, 1, w - 3, 1), Qt::white);
        window.fillRect(QRect(w - 2, 1, 1, h - 3), Gray);
        window.fillRect(QRect(2, h - 2, w - 3, 1), Gray);

        // The field list's sunken edge, 2 pixels wide: gray and black
        // above and left, white and silver below and right.
        if (list.width() > 0 && list.height() > 0) {
            const int l = list.x(), t = list.y(), lw = list.width(), lh = list.height();
            window.fillRect(QRect(l, t, lw - 1, 1), Gray);
            window.fillRect(QRect(l, t, 1, lh - 1), Gray);
            window.fillRect(QRect(l, t + lh - 1, lw, 1), Qt::white);
            window.fillRect(QRect(l + lw - 1, t, 1, lh), Qt::white);
            window.fillRect(QRect(l + 1, t + 1, lw - 3, 1), Qt::black);
            window.fillRect(QRect(l + 1, t + 1, 1, lh - 3), Qt::black);
            window.fillRect(QRect(l + 1, t + lh - 2, lw - 2, 1), Silver);
            window.fillRect(QRect(l + lw - 2, t + 1, 1, lh - 2), Silver);
        }

        const QRect band(4, 4, w - 8, 20);
        if (band.width() <= 0)
            return;
        window.fillRect(band, FCaptionColor);
        if (FCaption.isEmpty())
            return;
        window.setClipRect(band);
        window.setFont(font());
        window.setPen(Qt::white);
        window.drawText(band, Qt::AlignCenter | Qt::TextSingleLine, FCaption);
    });
}

void TQueryField::resizeEvent(QResizeEvent*)
{
    if (!FStartMove)
        return;
    AlignFieldList();
    if (OnResize)
        OnResize(this);
}

void TQueryField::moveEvent(QMoveEvent*)
{
    if (FStartMove && OnResize)
        OnResize(this);
}

// The windowing system moved and resized windows by their non-client zones;
// here the window does it itself, with the same zones and the same minimum.
void TQueryField::mousePressEvent(QMouseEvent* event)
{
    // Presses on a table window never reach the diagram below it.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    FTracking = true;
    FTrackHit = QueryFieldHitTest(event->position().toPoint(), size());
    FTrackStartGlobal = event->globalPosition().toPoint();
    FTrackStartBounds = geometry();
    setCursor(QueryFieldHitCursor(FTrackHit));
}

void TQueryField::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (FTracking && (event->buttons() & Qt::LeftButton)) {
        const QPoint delta = event->globalPosition().toPoint() - FTrackStartGlobal;
        setGeometry(QueryFieldDragBounds(FTrackStartBounds, FTrackHit, delta));
        return;
    }
    FTracking = false;
    setCursor(QueryFieldHitCursor(QueryFieldHitTest(event->position().toPoint(), size())));
}

void TQueryField::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        FTracking = false;
}
