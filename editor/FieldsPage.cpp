#include "FieldsPage.h"

#include "QueryEditorFrame.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFieldsPage::TFieldsPage(TQueryEditorFrame& frame, QWidget* parent)
    : QWidget(parent), FieldAllField(new QTreeWidget), BBFieldsAdd(new QPushButton(QStringLiteral("&Add"))),
      BBFieldsRemove(new QPushButton(QStringLiteral("&Remove"))),
      BBAddShowTable(new QPushButton(QStringLiteral("Add all table"))),
      BBAddFields(new QPushButton(QStringLiteral("        Add all"))),
      BBRemoveShowAll(new QPushButton(QStringLiteral("Remove all"))), CBFunction(new QComboBox),
      ESelectField(new QLineEdit), EColumnName(new QLineEdit), ListBoxSelect(new QListWidget), FFrame(frame)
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
    CBFunction->addItems({QString(), "SUM", "AVG", "COUNT", "MIN", "MAX", "UPPER", "LOWER", "TRIM", "SUBSTRING"});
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
}
