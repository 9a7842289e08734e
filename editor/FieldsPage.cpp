/*
 * The "Fields" page of the query editor: a tree of tables and their fields on the left, three
 * edits that build one select expression and its column name, and the list of the report's columns
 * on the right. Choosing a field or a function rebuilds the edits from the current selection, and
 * adding stores what the edits hold as a field record of the frame's query. Removing, clearing and
 * reordering act on the list row and on the query's field record at the same index, so each row is
 * expected to match its record. Adds and removals end by having the frame update its buttons.
 */
#include "FieldsPage.h"

#include "Application.h"
#include "DragListBox.h"
#include "EnterKey.h"
#include "OQEditing.h"
#include "OQRecords.h"
#include "OQTableChoice.h"
#include "OrvoQuery.h"
#include "QueryEditorFrame.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace orvoquery;

TFieldsPage::TFieldsPage(TQueryEditorFrame& frame, QWidget* parent)
    : QWidget(parent), FieldAllField(new QTreeWidget), BBFieldsAdd(new QPushButton(QStringLiteral("&Add"))),
      BBFieldsRemove(new QPushButton(QStringLiteral("&Remove"))),
      BBAddShowTable(new QPushButton(QStringLiteral("Add all table"))),
      BBAddFields(new QPushButton(QStringLiteral("        Add all"))),
      BBRemoveShowAll(new QPushButton(QStringLiteral("Remove all"))), CBFunction(new QComboBox),
      ESelectField(new QLineEdit), EColumnName(new QLineEdit), ListBoxSelect(new TDragListBox), FFrame(frame)
{
    FieldAllField->setObjectName(QStringLiteral("FieldAllField"));
    BBFieldsAdd->setObjectName(QStringLiteral("BBFieldsAdd"));
    BBFieldsRemove->setObjectName(QStringLiteral("BBFieldsRemove"));
    BBAddShowTable->setObjectName(QStringLiteral("BBAddShowTable"));
    BBAddFields->setObjectName(QStringLiteral("BBAddFields"));
    BBRemoveShowAll->setObjectName(QStringLiteral("BBRemoveShowAll"));
    CBFunction->setObjectName(QStringLiteral("CBFunction"));
    ESelectField->setObjectName(QStringLiteral("ESelectField"));
    EColumnName->setObjectName(QStringLiteral("EColumnName"));
    ListBoxSelect->setObjectName(QStringLiteral("ListBoxSelect"));

    FieldAllField->setHeaderHidden(true);
    FieldAllField->setIndentation(19);
    FieldAllField->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FieldAllField->setMinimumSize(225, 185);
    BBFieldsRemove->setEnabled(false);
    BBRemoveShowAll->setEnabled(false);
    CBFunction->setEditable(true);
    // A function typed by the user is used, never added to the list.
    CBFunction->setInsertPolicy(QComboBox::NoInsert);
    // The empty first item lets the user pick no function at all.
    CBFunction->addItems({QString(), "SUM", "AVG", "COUNT", "MIN", "MAX", "UPPER", "LOWER", "TRIM", "SUBSTRING"});
    // Nothing is chosen and the edit text is empty at first, so the first field picked is built
    // without a function.
    CBFunction->setCurrentIndex(-1);
    CBFunction->setEditText(QString());
    ESelectField->setMaxLength(200);
    ESelectField->setText(QStringLiteral("*"));
    EColumnName->setMaxLength(200);
    EColumnName->setText(QStringLiteral("EColumnName"));

    auto* edits = new QGroupBox;
    edits->setMinimumWidth(329);
    auto* editsLayout = new QFormLayout(edits);
    editsLayout->addRow(QStringLiteral("Function"), CBFunction);
    editsLayout->addRow(QStringLiteral("Select"), ESelectField);
    editsLayout->addRow(QStringLiteral("Column Name"), EColumnName);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("All Fields")));
    left->addWidget(FieldAllField, 1);
    left->addWidget(edits);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {BBFieldsAdd, BBFieldsRemove, BBAddShowTable, BBAddFields, BBRemoveShowAll}) {
        button->setMinimumSize(97, 30);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto* report = new QGroupBox(QStringLiteral("Fields in report"));
    report->setMinimumSize(241, 325);
    (new QVBoxLayout(report))->addWidget(ListBoxSelect);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    layout->addWidget(report);

    // A single click only rebuilds the edits; a double click also adds the field as the edits then
    // make it.
    connect(FieldAllField, &QTreeWidget::itemClicked, this, EventHandler([this](QTreeWidgetItem*, int) { FieldAllFieldClick(); }));
    connect(FieldAllField, &QTreeWidget::itemDoubleClicked, this,
            EventHandler([this](QTreeWidgetItem*, int) { BBFieldsAddClick(); }));
    connect(CBFunction, &QComboBox::activated, this, EventHandler([this](int) { CBFunctionClick(); }));
    connect(BBFieldsAdd, &QPushButton::clicked, this, EventHandler([this](bool) { BBFieldsAddClick(); }));
    connect(BBFieldsRemove, &QPushButton::clicked, this, EventHandler([this](bool) { BBFieldsRemoveClick(); }));
    connect(BBAddShowTable, &QPushButton::clicked, this, EventHandler([this](bool) { BBAddShowTableClick(); }));
    connect(BBAddFields, &QPushButton::clicked, this, EventHandler([this](bool) { BBAddFieldsClick(); }));
    connect(BBRemoveShowAll, &QPushButton::clicked, this, EventHandler([this](bool) { BBRemoveShowAllClick(); }));
    connect(ListBoxSelect, &QListWidget::itemDoubleClicked, this,
            EventHandler([this](QListWidgetItem*) { BBFieldsRemoveClick(); }));
    // A drag within the report list moves the matching field record from the source index to the
    // target index, so the query's column order follows the list.
    ListBoxSelect->OnMoved = [this](int source, int target) { ListBoxSelectDragDrop(source, target); };
    // Enter adds the field as the edits make it; in "Function", with the
    // function just typed.
    OnEnterKey(ESelectField, [this] { BBFieldsAddClick(); });
    OnEnterKey(EColumnName, [this] { BBFieldsAddClick(); });
    OnEnterKey(CBFunction, [this] {
        UpdateFieldEdits();
        BBFieldsAddClick();
    });
}

// Gives a pair only for a field node, meaning one with a parent table node, that is both current
// and selected; a table node, or a current item that is not selected, gives two empty strings.
std::pair<QString, QString> TFieldsPage::GetSelectedField() const
{
    const QTreeWidgetItem* node = FieldAllField->currentItem();
    if (!node || !node->isSelected() || !node->parent())
        return {};
    return {node->parent()->text(0), node->text(0)};
}

// Unlike GetSelectedField, a selected table node counts as well; for a field node the alias is
// taken from its parent table node.
QString TFieldsPage::SelectedTableAlias() const
{
    const QTreeWidgetItem* node = FieldAllField->currentItem();
    if (!node || !node->isSelected())
        return QString();
    return node->parent() ? node->parent()->text(0) : node->text(0);
}

// Does nothing unless a field node is selected, so changing the function while only a table is
// selected leaves the edits as they are. It passes the combo's current text, so a function the
// user typed is used the same way as one picked from the list.
void TFieldsPage::UpdateFieldEdits()
{
    const auto [alias, field] = GetSelectedField();
    if (alias.isEmpty() || field.isEmpty())
        return;
    const TOQFieldChoice choice = BuildFieldExpression(FFrame.Query(), alias, field, CBFunction->currentText());
    ESelectField->setText(choice.Expression);
    EColumnName->setText(choice.ColumnName);
}

// An alias whose field names the frame has not cached adds nothing; otherwise the rows are
// whatever the helper returns for the query, the alias and those names.
void TFieldsPage::AddAllTableFields(const QString& alias)
{
    const QStringList* names = FFrame.CachedFieldNames(alias);
    if (!names)
        return;
    ListBoxSelect->addItems(::AddAllTableFields(FFrame.Query(), alias, *names));
}

void TFieldsPage::FieldAllFieldClick()
{
    UpdateFieldEdits();
}

void TFieldsPage::CBFunctionClick()
{
    UpdateFieldEdits();
}

void TFieldsPage::BBFieldsAddClick()
{
    const auto [alias, field] = GetSelectedField();
    if (alias.isEmpty() || field.isEmpty())
        return;
    // What the edits hold is what is stored, changes typed by the user
    // included; only the column name is made unique. A name longer than a
    // record keeps would be stored cut: it is refused, and stays in the
    // edit to be shortened.
    if (!FitsRecord(EColumnName->text(), TOQString50::Capacity)) {
        MessageWarning(QStringLiteral("The column name %1 is longer than the %2 characters a column name can have.")
                           .arg(EColumnName->text())
                           .arg(TOQString50::Capacity));
        EColumnName->setFocus();
        return;
    }
    // The name is made unique only after it passes the length check; the list then shows this
    // unique name, and the record stores the same name with the select text exactly as typed.
    const QString column = MakeUniqueColumnName(FFrame.Query(), EColumnName->text());
    ListBoxSelect->addItem(column);
    AppendFieldRecord(FFrame.Query(), ESelectField->text(), column);
    FFrame.UpdateFieldButtons();
}

void TFieldsPage::BBFieldsRemoveClick()
{
    // With no row selected, neither the list nor the records change.
    const int row = SelectedRow(ListBoxSelect);
    if (row < 0)
        return;
    // The record is deleted by the row's index, which holds only while the rows and the records
    // stay one to one.
    FFrame.Query().OQFields().Delete(row);
    delete ListBoxSelect->takeItem(row);
    // Selection stays at the same index, or moves to the new last row. For example, removing row 4
    // of 5 leaves 4 rows, and min(4, 3) selects row 3; removing row 1 of 5 selects row 1, which
    // was row 2.
    if (ListBoxSelect->count() > 0)
        ListBoxSelect->setCurrentRow(std::min(row, ListBoxSelect->count() - 1));
    FFrame.UpdateFieldButtons();
}

void TFieldsPage::BBAddShowTableClick()
{
    // With a table node or one of its fields selected, all of that table's fields are added. The
    // buttons are updated even when nothing is selected.
    const QString alias = SelectedTableAlias();
    if (!alias.isEmpty())
        AddAllTableFields(alias);
    FFrame.UpdateFieldButtons();
}

void TFieldsPage::BBAddFieldsClick()
{
    // Walks every alias the frame has cached field names for, in the order CachedAliases gives
    // them.
    for (const QString& alias : FFrame.CachedAliases())
        AddAllTableFields(alias);
    FFrame.UpdateFieldButtons();
}

void TFieldsPage::BBRemoveShowAllClick()
{
    // Clears the records and the list together, so they remain matched at zero rows.
    FFrame.Query().OQFields().Clear();
    ListBoxSelect->clear();
    FFrame.UpdateFieldButtons();
}

void TFieldsPage::ListBoxSelectDragDrop(int source, int target)
{
    FFrame.Query().OQFields().Move(source, target);
}
