#include "GroupsPage.h"

#include "Application.h"
#include "DragListBox.h"
#include "OQRecords.h"
#include "OrvoQuery.h"
#include "QueryEditorFrame.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace orvoquery;

TGroupsPage::TGroupsPage(TQueryEditorFrame& frame, QWidget* parent)
    : QWidget(parent), LBGroupsAll(new QListWidget), BBGroupAdd(new QPushButton(QStringLiteral("&Add"))),
      BBGroupRemove(new QPushButton(QStringLiteral("&Remove"))), LBGroup(new TDragListBox), FFrame(frame)
{
    LBGroupsAll->setObjectName(QStringLiteral("LBGroupsAll"));
    BBGroupAdd->setObjectName(QStringLiteral("BBGroupAdd"));
    BBGroupRemove->setObjectName(QStringLiteral("BBGroupRemove"));
    LBGroup->setObjectName(QStringLiteral("LBGroup"));
    BBGroupRemove->setEnabled(false);

    auto* all = new QGroupBox(QStringLiteral("Fields in report"));
    all->setMinimumSize(241, 325);
    (new QVBoxLayout(all))->addWidget(LBGroupsAll);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {BBGroupAdd, BBGroupRemove}) {
        button->setMinimumSize(75, 28);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* groups = new QGroupBox(QStringLiteral(" Groups in report "));
    groups->setMinimumSize(241, 326);
    (new QVBoxLayout(groups))->addWidget(LBGroup);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(all, 1);
    layout->addLayout(buttons);
    layout->addWidget(groups, 1);

    connect(BBGroupAdd, &QPushButton::clicked, this, EventHandler([this](bool) { BBGroupAddClick(); }));
    connect(LBGroupsAll, &QListWidget::itemDoubleClicked, this,
            EventHandler([this](QListWidgetItem*) { BBGroupAddClick(); }));
    connect(BBGroupRemove, &QPushButton::clicked, this, EventHandler([this](bool) { BBGroupRemoveClick(); }));
    connect(LBGroup, &QListWidget::itemDoubleClicked, this,
            EventHandler([this](QListWidgetItem*) { BBGroupRemoveClick(); }));
    LBGroup->OnMoved = [this](int source, int target) { LBGroupDragDrop(source, target); };
}

void TGroupsPage::BBGroupAddClick()
{
    const int row = SelectedRow(LBGroupsAll);
    if (row < 0 || LBGroupsAll->item(row)->text().isEmpty())
        return;
    const QString column = LBGroupsAll->item(row)->text();
    const TOQGroupRec group = MakeGroupRec(column);
    FFrame.Query().OQGroups().Add(&group);
    LBGroup->addItem(column);
    BBGroupRemove->setEnabled(LBGroup->count() > 0);
}

void TGroupsPage::BBGroupRemoveClick()
{
    const int row = SelectedRow(LBGroup);
    if (row < 0)
        return;
    delete LBGroup->takeItem(row);
    FFrame.Query().OQGroups().Delete(row);
    LBGroup->setCurrentRow(-1);
    LBGroup->clearSelection();
    BBGroupRemove->setEnabled(LBGroup->count() > 0);
}

void TGroupsPage::LBGroupDragDrop(int source, int target)
{
    FFrame.Query().OQGroups().Move(source, target);
}
