#include "SortsPage.h"

#include "QueryEditorFrame.h"
#include "RadioGroup.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSortsPage::TSortsPage(TQueryEditorFrame& frame, QWidget* parent)
    : QWidget(parent), LBSortAll(new QListWidget), BBSortAdd(new QPushButton(QStringLiteral("&Add"))),
      BBSortRemove(new QPushButton(QStringLiteral("&Remove"))), LBSort(new QListWidget),
      RGSort(new TRadioGroup(QStringLiteral("Sort Direction"),
                             {QStringLiteral("Ascending"), QStringLiteral("Descending")}, 2)),
      FFrame(frame)
{
    LBSortAll->setObjectName(QStringLiteral("LBSortAll"));
    BBSortAdd->setObjectName(QStringLiteral("BBSortAdd"));
    BBSortRemove->setObjectName(QStringLiteral("BBSortRemove"));
    LBSort->setObjectName(QStringLiteral("LBSort"));
    RGSort->setObjectName(QStringLiteral("RGSort"));
    BBSortRemove->setEnabled(false);

    auto* all = new QGroupBox(QStringLiteral("Fields in report"));
    all->setMinimumSize(241, 325);
    (new QVBoxLayout(all))->addWidget(LBSortAll);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {BBSortAdd, BBSortRemove}) {
        button->setMinimumSize(75, 28);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* sorts = new QGroupBox(QStringLiteral(" Sort in report "));
    sorts->setMinimumSize(241, 325);
    auto* sortsLayout = new QVBoxLayout(sorts);
    sortsLayout->addWidget(LBSort, 1);
    sortsLayout->addWidget(RGSort);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(all, 1);
    layout->addLayout(buttons);
    layout->addWidget(sorts, 1);
}
