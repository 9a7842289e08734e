#include "DBGrid.h"

#include "Application.h"
#include "DataSetModel.h"

#include <QHeaderView>
#include <QTimer>

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), FModel(new TDataSetModel(this))
{
    setModel(FModel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setShowGrid(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Shown once the view is done with the fetch that failed.
    FModel->OnFetchError = [this](const QString& message) {
        QTimer::singleShot(0, this, [message] {
            if (TApplication* application = TApplication::Instance())
                application->ShowException(message);
        });
    };
    // Columns fit the rows of the first screen once a new result is shown;
    // later the user's widths stay.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (FModel->rowCount() < FModel->BatchSize && FModel->canFetchMore({}))
                FModel->fetchMore({});
            resizeColumnsToContents();
        });
    });
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::SetDataSet(TDataSet* dataSet)
{
    FModel->SetDataSet(dataSet);
}
