#pragma once

#include "OQLinkGeometry.h"
#include "OQQField.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

// One link of the diagram: a field of one table linked to a field of
// another with a join kind (TOQJoinKind).
struct TOQLinkLine {
    uint8_t JoinKind = 0;
    QString FromAlias; // the table of the dragged field
    QString FromField;
    QString ToAlias; // the table dropped on
    QString ToField;
    // The table windows of the two ends; null when there is none (or it
    // went away), and then the line is neither drawn nor hit.
    QPointer<TQueryField> FromWindow;
    QPointer<TQueryField> ToWindow;
    // The drawn line, four points in diagram coordinates; empty until
    // computed.
    QList<QPoint> Path;
    bool Selected = false;

    // Texts of a link line hold at most this many characters.
    static constexpr int MaxText = 255;
};

using TOQLinkList = std::vector<std::unique_ptr<TOQLinkLine>>;

// Reports a mouse press on the diagram (whether it hit a line), a deleted
// link (false) and an opened options dialog (true).
using TSelectLinkEvent = std::function<void(QObject* Sender, bool bSelect)>;

// The link diagram: a scrolling surface holding one table window per table
// of the query and drawing each link as a right-angled line from the right
// side of its from-window to the left side of its to-window.
//
// Window bounds, link paths and scroll ranges are diagram coordinates,
// measured from the top-left of the whole scrollable content. The table
// windows are children of Canvas(), which spans that content and is moved
// by the scroll positions, so a window's geometry is its diagram bounds.
class TOQLinkCtrl : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int HorzGap = OQLinkGeometry::HorzGap;
    static constexpr int VertGap = OQLinkGeometry::VertGap;

    explicit TOQLinkCtrl(QWidget* parent = nullptr);
    ~TOQLinkCtrl() override;

    // Creates, places and fills a table window; with FieldNames null the
    // fields are read from the database engine. False (and no window) when
    // the table's fields cannot be read.
    bool AddTableWindow(const QString& databaseName, const QString& tableName,
                        const QString& alias, const QStringList* fieldNames);
    // Removes every link line that names the alias, and its table window.
    void RemoveTableWindow(const QString& alias);

    // Appends a link line with the join kind and texts of Line; the caller
    // calls RefreshLinks after the last one.
    void AddLinkLine(const TOQLinkLine& line);
    // Copies the join kind and texts of line Index; false when there is
    // no such line.
    bool GetLinkLine(int index, TOQLinkLine& line) const;
    int LinkLineCount() const { return int(FLinks.size()); }
    // Recomputes all paths, marks every linked field and repaints.
    void RefreshLinks();
    // Index of the selected line, or -1.
    int SelectedLink() const;
    // Selects line Index alone (none for an index out of range) and fires
    // OnSelectLinkEvent.
    void SelectLink(int index);
    void DeleteSelectedLink();
    // Opens the link options dialog on line Index.
    void EditLink(int index);
    void EditSelectedLink();
    // Lays all table windows out again in rows at the standard size.
    void Arrange();
    void ClearLinks();

    // Handler of every table window's OnResize.
    void UpdateScrollRange(QObject* sender);
    void ComputeLinkPaths();
    // Draws every line, in the order of Links(), with the painter on the
    // canvas (diagram coordinates).
    virtual void DrawLinks(QPainter& painter);
    // Draws one line; leaves the painter's pen and brush changed.
    void DrawLink(QPainter& painter, const TOQLinkLine& line);
    // Whether the line's join can repeat the rows of its from-table: the
    // fields its to-table is joined on (by this and the other equality
    // links between the two tables) hold none of the keys that table
    // declares. False when the table declares no keys, as nothing can then
    // be told.
    bool MultipliesRows(const TOQLinkLine& line) const;
    // What the line joins, and whether its join can repeat rows, as its
    // tooltip tells it.
    QString LinkDescription(const TOQLinkLine& line) const;
    // The line at a point of the diagram (the last drawn, on top), or null.
    const TOQLinkLine* LinkAt(QPoint diagramPos) const;
    // Handler of every table window's OnAddLink.
    void QueryFieldAddLink(QObject* sender);

    TOQLinkList& Links() { return FLinks; }
    const TOQLinkList& Links() const { return FLinks; }

    // The table windows in the order of their creation.
    QList<TQueryField*> TableWindows() const;
    // The table window of an alias (the last one when several have it).
    TQueryField* TableWindow(const QString& alias) const;
    // The surface that carries the windows and the lines.
    QWidget* Canvas() const { return FCanvas; }

    int FieldHeight() const { return FFieldHeight; }
    void SetFieldHeight(int height);
    int FieldWidth() const { return FFieldWidth; }
    void SetFieldWidth(int width);

    QColor LineSelectColor() const { return FLineSelectColor; }
    void SetLineSelectColor(const QColor& color);
    QColor LineColor() const { return FLineColor; }
    void SetLineColor(const QColor& color);
    QColor Color() const;
    void SetColor(const QColor& color);

    // The scroll ranges are the extent of the content; the positions are
    // how far it is scrolled.
    int HorzRange() const { return FHorzRange; }
    int VertRange() const { return FVertRange; }
    int HorzPosition() const;
    int VertPosition() const;
    void SetScrollPosition(int horz, int vert);
    // The size of the visible part of the content.
    QSize VisibleSize() const;

    // Fired after a mouse press that hit a link line.
    TOQNotifyEvent OnNewLink;
    TSelectLinkEvent OnSelectLinkEvent;

    // A mouse press on the canvas at a point of the diagram.
    void LinkMouseDown(QPoint diagramPos, bool doubleClick);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyScrollRanges();
    void RedrawLink(const TOQLinkLine& line);
    int FindRowIgnoringCase(TQueryField* window, const QString& fieldName) const;
    void MarkField(TQueryField* window, const QString& fieldName);
    void UnmarkFields(const TOQLinkLine& removed);

    QWidget* FCanvas;
    TOQLinkList FLinks;
    int FFieldHeight = 200;
    int FFieldWidth = 120;
    QColor FLineSelectColor = Qt::white;
    QColor FLineColor = Qt::black;
    int FHorzRange = 0;
    int FVertRange = 0;
};
