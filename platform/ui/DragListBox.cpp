/*
 * A line is reordered with the mouse alone: a left press records the row and point, a move of at
 * least the start-drag distance turns into a drag whose later moves are kept from the list so the
 * selection stays put, and the release over a line hands both rows to DragDrop. FPressRow,
 * FPressPos and FDragging carry that state from press to release and are reset at each press and
 * release.
 */
#include "DragListBox.h"

#include <QApplication>
#include <QMouseEvent>

using namespace orvoquery;

int orvoquery::SelectedRow(const QListWidget* list)
{
    const int row = list->currentRow();
    // The current row can be left unselected, as after a Ctrl+click, so it is checked too.
    return row >= 0 && row < list->count() && list->item(row)->isSelected() ? row : -1;
}

TDragListBox::TDragListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TDragListBox::DragDrop(int source, int target)
{
    // A drop below the last line gives row -1 from indexAt and is ignored here.
    if (source < 0 || source >= count() || target < 0 || target >= count())
        return;
    if (source != target) {
        // With five lines, Source 1 and Target 3: after the take four remain, and inserting at 3
        // leaves the moved line at index 3.
        QListWidgetItem* line = takeItem(source);
        insertItem(target, line);
    }
    setCurrentRow(target);
    if (OnMoved)
        OnMoved(source, target);
}

void TDragListBox::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first so the press still selects the line that is then dragged.
    QListWidget::mousePressEvent(event);
    FDragging = false;
    FPressRow = -1;
    if (event->button() == Qt::LeftButton) {
        FPressPos = event->position().toPoint();
        FPressRow = indexAt(FPressPos).row();
    }
}

void TDragListBox::mouseMoveEvent(QMouseEvent* event)
{
    // The drag is ours rather than Qt's: the line moves only when dropped
    // on a line, and the selection stays on the dragged line meanwhile.
    if ((event->buttons() & Qt::LeftButton) && FPressRow >= 0) {
        if (!FDragging &&
            (event->position().toPoint() - FPressPos).manhattanLength() >= QApplication::startDragDistance()) {
            FDragging = true;
            viewport()->setCursor(Qt::DragMoveCursor);
        }
        if (FDragging)
            return;
    }
    QListWidget::mouseMoveEvent(event);
}

void TDragListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (FDragging && event->button() == Qt::LeftButton) {
        FDragging = false;
        viewport()->unsetCursor();
        const int source = FPressRow;
        FPressRow = -1;
        DragDrop(source, indexAt(event->position().toPoint()).row());
        return;
    }
    FPressRow = -1;
    QListWidget::mouseReleaseEvent(event);
}
