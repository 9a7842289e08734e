#include "DBGrid.h"

#include "Application.h"
#include "DataSetModel.h"
#include "ProgressWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QTimer>

TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent), LIncomplete(new QLabel(this)), FModel(new TDataSetModel(this))
{
    InstallProgressWindow();
    LIncomplete->setObjectName(QStringLiteral("LIncomplete"));
    LIncomplete->setWordWrap(true);
    LIncomplete->setAutoFillBackground(true);
    LIncomplete->setStyleSheet(QStringLiteral("QLabel { background: #fff3cd; color: #7a1f00; padding: 4px; "
                                              "border-top: 1px solid #c0a060; }"));
    LIncomplete->hide();
    setModel(FModel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setShowGrid(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Shown once the view is done with the fetch that failed.
    FModel->OnFetchError = [this](const QString& message) {
        LIncomplete->setText(QStringLiteral("Incomplete result: only the first %1 rows could be read. %2")
                                 .arg(FModel->rowCount())
                                 .arg(message));
        LIncomplete->show();
        PlaceIncompleteNote();
        if (FModel->FailureCancelled())
            return;
        QTimer::singleShot(0, this, [message] {
            if (TApplication* application = TApplication::Instance())
                application->ShowException(message);
        });
    };
    // Columns fit the rows of the first screen once a new result is shown;
    // later the user's widths stay.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        LIncomplete->hide();
        PlaceIncompleteNote();
        QTimer::singleShot(0, this, [this] {
            if (FModel->rowCount() < FModel->BatchSize && FModel->canFetchMore({}))
                FModel->fetchMore({});
            resizeColumnsToContents();
        });
    });
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::updateGeometries()
{
    // The table view sets the viewport's margins for its headers each time
    // it lays itself out; the note's strip below the rows is added to them.
    QTableView::updateGeometries();
    PlaceIncompleteNote();
}

void TDBGrid::PlaceIncompleteNote()
{
    // The note takes a strip below the rows rather than covering the last
    // of them: the rows read are all there to be looked at.
    QMargins margins = viewportMargins();
    int height = 0;
    if (!LIncomplete->isHidden()) {
        height = LIncomplete->heightForWidth(viewport()->width());
        if (height <= 0)
            height = LIncomplete->sizeHint().height();
    }
    if (margins.bottom() != height) {
        margins.setBottom(height);
        setViewportMargins(margins);
    }
    if (height > 0) {
        // From the frame's left edge, under the row numbers too.
        const QRect area = viewport()->geometry();
        LIncomplete->setGeometry(frameWidth(), area.bottom() + 1, area.right() + 1 - frameWidth(), height);
    }
}

void TDBGrid::SetDataSet(TDataSet* dataSet)
{
    FModel->SetDataSet(dataSet);
}
