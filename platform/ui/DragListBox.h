#pragma once

#include <QListWidget>

#include <functional>

namespace orvoquery {

// The selected line of a single-selection list box, or -1: the current
// line counts only while it is selected.
int SelectedRow(const QListWidget* list);

} // namespace orvoquery

// A list box whose lines the user reorders by dragging one onto another:
// press on a line, move, release over the line whose place it takes. A
// drop below the last line, or anything dragged in from elsewhere, changes
// nothing. The list reports each move so that whatever it mirrors (a
// record list) can move in step.
class TDragListBox : public QListWidget {
public:
    explicit TDragListBox(QWidget* parent = nullptr);

    // Moves line Source to the place of line Target (taken out, then put
    // in again at Target) and reports it; does nothing unless both are
    // lines of the list.
    void DragDrop(int source, int target);

    // Fired after a line moved, with its old and new index.
    std::function<void(int source, int target)> OnMoved;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint FPressPos;
    int FPressRow = -1;
    bool FDragging = false;
};
