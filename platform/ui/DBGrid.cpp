#include "DBGrid.h"

#include "DataSetModel.h"

#include <QHeaderView>

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), FModel(new TDataSetModel(this))
{
    setModel(FModel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setShowGrid(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::SetDataSet(TDataSet* dataSet)
{
    FModel->SetDataSet(dataSet);
}
