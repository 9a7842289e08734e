#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;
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
    QListWidget* LBSort;
    TRadioGroup* RGSort;

private:
    TQueryEditorFrame& FFrame;
};
