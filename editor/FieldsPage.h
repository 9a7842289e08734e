#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class TQueryEditorFrame;

// The editor's "Fields" page: every field of every table on the "All
// Fields" tree, and the output fields of the query in "Fields in report".
class TFieldsPage : public QWidget {
public:
    TFieldsPage(TQueryEditorFrame& frame, QWidget* parent = nullptr);

    QTreeWidget* FieldAllField;
    QPushButton* BBFieldsAdd;
    QPushButton* BBFieldsRemove;
    QPushButton* BBAddShowTable;
    QPushButton* BBAddFields;
    QPushButton* BBRemoveShowAll;
    QComboBox* CBFunction;
    QLineEdit* ESelectField;
    QLineEdit* EColumnName;
    QListWidget* ListBoxSelect;

private:
    TQueryEditorFrame& FFrame;
};
