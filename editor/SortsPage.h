#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;
class TDragListBox;
class TQueryEditorFrame;
class TRadioGroup;

// The editor's "Sorts" page: the output columns the result is ordered by,
// in ORDER BY order, each ascending or descending.
class TSortsPage : public QWidget {
public:
    TSortsPage(TQueryEditorFrame& frame, QWidget* parent = nullptr);

    QListWidget* LBSortAll;
    QPushButton* BBSortAdd;
    QPushButton* BBSortRemove;
    TDragListBox* LBSort;
    TRadioGroup* RGSort;

    void BBSortAddClick();
    void BBSortRemoveClick();
    void LBSortClick();
    void RGSortClick();
    void LBSortDragDrop(int source, int target);

private:
    TQueryEditorFrame& FFrame;
};
