/*
 * The Sorts page of the query editor. The user moves field names from LBSortAll into LBSort, and
 * each move adds a record to the working query's OQSorts. Row n of LBSort always shows OQSorts
 * entry n: adding appends to both, removing deletes the same row from both, and a drag moves the
 * same entry. RGSort shows the direction of the selected row and changes it. The page reaches the
 * query only through FFrame.
 */
#include "SortsPage.h"

#include "Application.h"
#include "DragListBox.h"
#include "OQEditing.h"
#include "OQRecords.h"
#include "OrvoQuery.h"
#include "QueryEditorFrame.h"
#include "RadioGroup.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace orvoquery;

TSortsPage::TSortsPage(TQueryEditorFrame& frame, QWidget* parent)
    : QWidget(parent), LBSortAll(new QListWidget), BBSortAdd(new QPushButton(QStringLiteral("&Add"))),
      BBSortRemove(new QPushButton(QStringLiteral("&Remove"))), LBSort(new TDragListBox),
      RGSort(new TRadioGroup(QStringLiteral("Sort Direction"),
                             {QStringLiteral("Ascending"), QStringLiteral("Descending")}, 2)),
      FFrame(frame)
{
    LBSortAll->setObjectName(QStringLiteral("LBSortAll"));
    BBSortAdd->setObjectName(QStringLiteral("BBSortAdd"));
    BBSortRemove->setObjectName(QStringLiteral("BBSortRemove"));
    LBSort->setObjectName(QStringLiteral("LBSort"));
    RGSort->setObjectName(QStringLiteral("RGSort"));
    // LBSort starts empty, so there is nothing to remove yet.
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

    connect(BBSortAdd, &QPushButton::clicked, this, EventHandler([this](bool) { BBSortAddClick(); }));
    // A double-click does the same as the button beside the list: add from LBSortAll, remove from
    // LBSort.
    connect(LBSortAll, &QListWidget::itemDoubleClicked, this,
            EventHandler([this](QListWidgetItem*) { BBSortAddClick(); }));
    connect(BBSortRemove, &QPushButton::clicked, this, EventHandler([this](bool) { BBSortRemoveClick(); }));
    connect(LBSort, &QListWidget::itemDoubleClicked, this,
            EventHandler([this](QListWidgetItem*) { BBSortRemoveClick(); }));
    connect(LBSort, &QListWidget::itemClicked, this, EventHandler([this](QListWidgetItem*) { LBSortClick(); }));
    RGSort->OnClick = [this] { RGSortClick(); };
    LBSort->OnMoved = [this](int source, int target) { LBSortDragDrop(source, target); };
}

void TSortsPage::BBSortAddClick()
{
    const int row = SelectedRow(LBSortAll);
    // Rows with empty text are skipped, so no sort is made without a field name.
    if (row < 0 || LBSortAll->item(row)->text().isEmpty())
        return;
    // A new sort is ascending, whatever "Sort Direction" shows.
    const TOQSortRec sort = MakeSortRec(sdAscending, LBSortAll->item(row)->text());
    // The record is appended, and so is its line, so LBSort's row index stays equal to its OQSorts
    // index.
    FFrame.Query().OQSorts().Add(&sort);
    LBSort->addItem(SortLineText(sort));
    BBSortRemove->setEnabled(LBSort->count() > 0);
}

void TSortsPage::BBSortRemoveClick()
{
    const int row = SelectedRow(LBSort);
    if (row < 0)
        return;
    delete LBSort->takeItem(row);
    // The same row is dropped from the list and from OQSorts, keeping the two aligned.
    FFrame.Query().OQSorts().Delete(row);
    // Selection is cleared so that a later "Sort Direction" click does nothing until the user
    // picks a row again.
    LBSort->setCurrentRow(-1);
    LBSort->clearSelection();
    BBSortRemove->setEnabled(LBSort->count() > 0);
}

void TSortsPage::LBSortClick()
{
    const int row = SelectedRow(LBSort);
    if (row < 0)
        return;
    const QString line = LBSort->item(row)->text();
    // The direction is read from the first letter of the line SortLineText built. A line starting
    // with another letter leaves the radio group as it was.
    if (line.startsWith(u'A'))
        RGSort->SetItemIndex(sdAscending);
    else if (line.startsWith(u'D'))
        RGSort->SetItemIndex(sdDescending);
}

void TSortsPage::RGSortClick()
{
    const int row = SelectedRow(LBSort);
    if (row < 0 || RGSort->ItemIndex() < 0)
        return;
    auto* sort = FFrame.Query().OQSorts().At<TOQSortRec>(row);
    // Index 1 is "Descending". Any other index is treated as ascending.
    sort->Direction = RGSort->ItemIndex() == 1 ? sdDescending : sdAscending;
    // The record is changed in place through the pointer, and its line is then rebuilt from it.
    LBSort->item(row)->setText(SortLineText(*sort));
}

void TSortsPage::LBSortDragDrop(int source, int target)
{
    // Moves the same entry from source to target, so OQSorts keeps the order LBSort shows.
    FFrame.Query().OQSorts().Move(source, target);
}
