#include "GroupsPage.h"

#include "QueryEditorFrame.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TGroupsPage::TGroupsPage(TQueryEditorFrame& frame, QWidget* parent)
    : QWidget(parent), LBGroupsAll(new QListWidget), BBGroupAdd(new QPushButton(QStringLiteral("&Add"))),
      BBGroupRemove(new QPushButton(QStringLiteral("&Remove"))), LBGroup(new QListWidget), FFrame(frame)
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
}
