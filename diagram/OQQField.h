#pragma once

#include "Driver.h"
#include "FieldType.h"

#include <QColor>
#include <QListWidget>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class TQueryField;

// A notification that names its sender.
using TOQNotifyEvent = std::function<void(QObject* sender)>;

// What pressing and dragging at a point of a table window's own surface
// does: resize by a corner or an edge, or move the window by its caption.
enum class TQueryFieldHit {
    TopLeft,
    TopRight,
    BottomRight,
    BottomLeft,
    Top,
    Bottom,
    Left,
    Right,
    Caption,
};

// The zone at Point of a window of the given size.
TQueryFieldHit QueryFieldHitTest(QPoint point, QSize size);

// The cursor shown over a zone.
Qt::CursorShape QueryFieldHitCursor(TQueryFieldHit hit);

// The bounds of a window that started at Start after the mouse moved by
// Delta while dragging zone Hit; never smaller than the minimum size. The
// opposite edge stays put when a left or top edge hits the minimum.
QRect QueryFieldDragBounds(const QRect& start, TQueryFieldHit hit, QPoint delta);

// The field list of a table window: one 16-pixel row per field, red with
// white text when the field takes part in a link. Pressing on a row selects
// it; moving the mouse with the button held drags the list, and releasing
// over another table window's field list drops it there.
class TOQFieldListBox : public QListWidget {
    Q_OBJECT

public:
    static constexpr int RowHeight = 16;

    explicit TOQFieldListBox(TQueryField* ownerWindow);
    ~TOQFieldListBox() override;

    TQueryField* OwnerWindow() const { return FOwnerWindow; }

    // Whether the row is marked; false for an index outside the rows.
    bool RowMark(int row) const;
    // Index of the first visible row.
    int TopIndex() const;
    // The existing row at a point of the list's client area, or -1.
    int ItemAtPos(QPoint clientPos) const;
    // The selected row, or -1.
    int SelectedRow() const;

    // Asked while a drag is over this list: whether Source may be dropped
    // here. Without a handler nothing is accepted.
    using TDragOverEvent =
        std::function<void(TOQFieldListBox* sender, QObject* source, QPoint pos, bool& accept)>;
    // An accepted drop at Pos (client coordinates).
    using TDragDropEvent = std::function<void(TOQFieldListBox* sender, QObject* source, QPoint pos)>;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;

    // The list a field drag is under way from; null when no drag is.
    static TOQFieldListBox* DragSource();
    // Ends a drag without dropping.
    static void CancelDrag();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool AcceptsDrop(TOQFieldListBox* source, QPoint globalPos);
    TOQFieldListBox* ListAt(QPoint globalPos) const;
    void DragMoveTo(QPoint globalPos);
    void EndDrag(QPoint globalPos, bool drop);

    TQueryField* FOwnerWindow;
    bool FPressPending = false;
    QPoint FPressGlobal;
};

// Sets or clears the mark of a row and repaints the list; an index outside
// the rows changes nothing.
void SetFieldMark(TOQFieldListBox* list, int index, bool marked);

// One table of the diagram: a bevelled window with the table's alias in a
// caption band and its fields listed below. The user moves it by the
// caption band, resizes it by its edges and corners, and links fields by
// dragging a row onto a row of another table window. The window knows
// nothing of the diagram: it reports changes through OnResize and OnAddLink.
class TQueryField : public QWidget {
    Q_OBJECT

public:
    static constexpr int MinWidth = 50;
    static constexpr int MinHeight = 28;

    explicit TQueryField(QWidget* parent = nullptr);
    ~TQueryField() override;

    // The table's alias, shown in the caption band.
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& caption);

    // While false, moves and resizes are not answered: no list layout and
    // no OnResize. The diagram sets it once it has placed the window.
    bool StartMove() const { return FStartMove; }
    void SetStartMove(bool startMove) { FStartMove = startMove; }

    QColor CaptionColor() const { return FCaptionColor; }
    TOQFieldListBox* FieldList() const { return FFieldList; }

    // Replaces the rows by the names, all unmarked, and selects row 0.
    void AssignFields(const QStringList& fieldNames);
    // Fills the rows with the field names of a table of the database
    // engine; raises the engine's error when the table cannot be opened.
    void LoadFields(const QString& databaseName, const QString& tableName);
    // Tells each row's whole name and its field's kind in its tooltip.
    void DescribeFields(const QList<TFieldDef>& defs);
    // Keeps the keys the table declares, shows the rows of its primary key
    // in bold and says so in their tooltips (after DescribeFields).
    void SetTableKeys(const TTableKeys& keys);
    const TTableKeys& TableKeys() const { return FKeys; }
    // Lays the field list out below the caption band.
    void AlignFieldList();
    // The width that shows the caption and every field name whole, within
    // Minimum and Maximum.
    int PreferredWidth(int minimum, int maximum) const;
    // Where a link line meets the row of a field, in the coordinates the
    // window is placed in.
    int FieldAnchorY(const QString& fieldName) const;

    // The pending link, written by a drop on this window's list: the
    // from-side is the dragged field, the to-side the field dropped on.
    QString LinkFromAlias;
    QString LinkFromField;
    QPointer<TQueryField> LinkFromWindow;
    QString LinkToAlias;
    QString LinkToField;
    QPointer<TQueryField> LinkToWindow;

    // Fired after a move or resize while StartMove is true, and after every
    // scroll of the field list.
    TOQNotifyEvent OnResize;
    // Fired after a drop on this window's list recorded the pending link.
    TOQNotifyEvent OnAddLink;

    // The handlers installed on FieldList.
    void ListDragOver(TOQFieldListBox* sender, QObject* source, QPoint pos, bool& accept);
    void ListDragDrop(TOQFieldListBox* sender, QObject* source, QPoint pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class TOQFieldListBox;
    TTableKeys FKeys;
    void ListScrolled();

    QString FCaption;
    bool FStartMove = false;
    QColor FCaptionColor;
    TOQFieldListBox* FFieldList = nullptr;

    bool FTracking = false;
    TQueryFieldHit FTrackHit = TQueryFieldHit::Caption;
    QPoint FTrackStartGlobal;
    QRect FTrackStartBounds;
};
