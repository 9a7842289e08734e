#pragma once

#include <QWidget>

class QCheckBox;
class QListWidget;
class QPushButton;
class TFormOQAddTable;
class TQueryEditorFrame;

// The editor's "Tables" page: the tables of the query by their aliases,
// adding one through the add-table dialog or from a database file,
// removing one with everything that depends on it, and the choice of
// removing duplicate rows.
class TTablesPage : public QWidget {
public:
    TTablesPage(TQueryEditorFrame& frame, QWidget* parent = nullptr);

    QListWidget* LBTable;
    QPushButton* BBBDE;
    QPushButton* BBTable;
    QPushButton* BBRemoveTable;
    QCheckBox* CBRemove;

    void BBBDEClick();
    void BBTableClick();
    void BBRemoveTableClick();
    void AddTableFromDialog(TFormOQAddTable* sender);

private:
    TQueryEditorFrame& FFrame;
};
