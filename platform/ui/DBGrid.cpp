#include "DBGrid.h"

#include "Application.h"
#include "DataSetModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTimer>

using namespace orvoquery;

namespace {

// Draws each value as its field formats it, not as Qt writes the typed
// value the model gives for sorting.
class TFieldTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (const auto* model = qobject_cast<const TDataSetModel*>(index.model()))
            option->text = model->DisplayText(index);
    }
};

} // namespace

TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent), LIncomplete(new QLabel(this)), LRowCount(new QLabel(this)),
      FModel(new TDataSetModel(this))
{
    InstallWindowHooks();
    LIncomplete->setObjectName(QStringLiteral("LIncomplete"));
    LIncomplete->setWordWrap(true);
    LIncomplete->setAutoFillBackground(true);
    LIncomplete->setStyleSheet(QStringLiteral("QLabel { background: #fff3cd; color: #7a1f00; padding: 4px; "
                                              "border-top: 1px solid #c0a060; }"));
    LIncomplete->hide();
    LRowCount->setObjectName(QStringLiteral("LRowCount"));
    LRowCount->setAlignment(Qt::AlignCenter);
    // A click in the corner still selects everything.
    LRowCount->setAttribute(Qt::WA_TransparentForMouseEvents);
    setModel(FModel);
    setItemDelegate(new TFieldTextDelegate(this));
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
    FModel->OnRead = [this] { ShowRowCount(); };
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        ShowRowCount();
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
    const int frame = frameWidth();
    LRowCount->setGeometry(frame, frame, verticalHeader()->width(), horizontalHeader()->height());
    LRowCount->setVisible(verticalHeader()->isVisible() && horizontalHeader()->isVisible());
    LRowCount->raise();
}

void TDBGrid::ShowRowCount()
{
    QString text;
    QString tip;
    if (FModel->DataSet() && FModel->columnCount() > 0) {
        const int rows = FModel->rowCount();
        if (FModel->AllRead()) {
            text = QString::number(rows);
            tip = rows == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(rows);
        } else {
            text = QString::number(rows) + u'+';
            tip = QStringLiteral("%1 rows read so far; Ctrl+End reads the rest").arg(rows);
        }
    }
    LRowCount->setText(text);
    LRowCount->setToolTip(tip);
    // The row numbers' column is at least as wide as the count.
    verticalHeader()->setMinimumWidth(LRowCount->fontMetrics().horizontalAdvance(text) + 8);
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::MoveToEndOfDocument) || event->matches(QKeySequence::SelectEndOfDocument)) {
        FModel->FetchAll();
    }
    QTableView::keyPressEvent(event);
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
