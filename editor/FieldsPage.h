#pragma once

#include <QWidget>

#include <utility>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TDragListBox;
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
    TDragListBox* ListBoxSelect;

    // The selected field node as (alias, field name); both empty unless a
    // field node (not a table node) is selected.
    std::pair<QString, QString> GetSelectedField() const;
    // The table of the selected node, field or table; empty when none.
    QString SelectedTableAlias() const;
    // Fills "Select" and "Column Name" from the selected field and the
    // function; leaves them as they are without a selected field.
    void UpdateFieldEdits();
    void AddAllTableFields(const QString& alias);

    void FieldAllFieldClick();
    void CBFunctionClick();
    void BBFieldsAddClick();
    void BBFieldsRemoveClick();
    void BBAddShowTableClick();
    void BBAddFieldsClick();
    void BBRemoveShowAllClick();
    void ListBoxSelectDragDrop(int source, int target);

private:
    TQueryEditorFrame& FFrame;
};
