#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;
class TDragListBox;
class TQueryEditorFrame;

// The editor's "Groups" page: the output columns the result is grouped by,
// in GROUP BY order.
class TGroupsPage : public QWidget {
public:
    TGroupsPage(TQueryEditorFrame& frame, QWidget* parent = nullptr);

    QListWidget* LBGroupsAll;
    QPushButton* BBGroupAdd;
    QPushButton* BBGroupRemove;
    TDragListBox* LBGroup;

    void BBGroupAddClick();
    void BBGroupRemoveClick();
    void LBGroupDragDrop(int source, int target);

private:
    TQueryEditorFrame& FFrame;
};
