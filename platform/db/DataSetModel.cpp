/*
 * Adapts a TDataSet to Qt's table model. SetDataSet registers a state observer that resets the
 * model on every state change, and Reset rebuilds the visible columns and shows the rows already
 * fetched. Views then pull further rows through canFetchMore and fetchMore, and FetchAll pulls the
 * rest. Each of these goes through Read, which catches failures, announces new rows with
 * beginInsertRows and calls the OnRead and OnFetchError handlers. While the data set's kinds are
 * unsettled, a 50 ms timer polls CheckKinds. Once a read fails, FFailed stops every later read
 * until the next reset.
 */
#include "DataSetModel.h"

#include "DataSet.h"
#include "LongWork.h"

namespace {

// Kinds shown right-aligned, as numbers.
bool IsNumberKind(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD: return true;
    default: return false;
    }
}

} // namespace

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent)
{
    // The timer is started only by Reset while kinds are not yet Known, and stopped by CheckKinds
    // once the check is over.
    FKindsTimer.setInterval(50);
    connect(&FKindsTimer, &QTimer::timeout, this, &TDataSetModel::CheckKinds);
}

TDataSetModel::~TDataSetModel()
{
    if (FDataSet) {
        FDataSet->RemoveStateObserver(this);
        // FirstRowsAtOnce was switched on by SetDataSet for this model, so it is switched off
        // again before the model lets go.
        FDataSet->FirstRowsAtOnce = false;
    }
}

void TDataSetModel::SetDataSet(TDataSet* dataSet)
{
    if (FDataSet) {
        FDataSet->RemoveStateObserver(this);
        FDataSet->FirstRowsAtOnce = false;
    }
    FDataSet = dataSet;
    if (FDataSet) {
        FDataSet->FirstRowsAtOnce = true;
        // The observer fires on every state change of the data set; on destruction the pointer is
        // cleared first, so Reset and later calls see no data set at all.
        FDataSet->AddStateObserver(this, [this](TDataSet* sender) {
            if (sender->Destroying())
                FDataSet = nullptr;
            Reset();
        });
    }
    Reset();
}

void TDataSetModel::CheckKinds()
{
    // While the engine works (the progress window's own events), the
    // check waits for it.
    if (TLongWork::Busy())
        return;
    // A missing or closed data set counts as Known, so the timer stops.
    const TKindsState state = FDataSet && FDataSet->Active() ? FDataSet->KindsState() : TKindsState::Known;
    // While the check is still running, the timer keeps going and asks again on its next tick.
    if (state == TKindsState::Checking)
        return;
    FKindsTimer.stop();
    // Going through Read keeps an exception out of the timer's event handling and marks the result
    // incomplete.
    if (state == TKindsState::Wrong)
        Read([this] { FDataSet->ReadAgainIfKindsWrong(); });
}

void TDataSetModel::Reset()
{
    beginResetModel();
    FColumns.clear();
    FRows = 0;
    // Failure state belongs to one opening, so a reset clears it and reading may go on.
    FFailed = false;
    FFailureCancelled = false;
    FFailure.clear();
    if (FDataSet && FDataSet->Active()) {
        for (int i = 0; i < FDataSet->FieldCount(); ++i) {
            // Hidden fields get no column; FColumns maps column numbers to fields, whose Index
            // addresses RowValue.
            if (FDataSet->Fields(i)->Visible)
                FColumns.append(FDataSet->Fields(i));
        }
        // Rows the data set has read already (its first) are shown at once.
        FRows = FDataSet->FetchedCount();
    }
    endResetModel();
    if (FDataSet && FDataSet->Active() && FDataSet->KindsState() != TKindsState::Known)
        FKindsTimer.start();
    else
        FKindsTimer.stop();
}

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FRows;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    // FRows, not FetchedCount, bounds the rows, so the view never reads a row before
    // beginInsertRows announced it.
    if (!index.isValid() || index.row() >= FRows || index.column() >= FColumns.size())
        return QVariant();
    const TField* field = FColumns.at(index.column());
    const QVariant value = FDataSet->RowValue(index.row(), field->Index());
    switch (role) {
    case Qt::DisplayRole:
        if (value.isNull())
            return QVariant();
        switch (field->DataType()) {
        case TFieldType::ftBCD:
        case TFieldType::ftCurrency: {
            // Decimals (and PostgreSQL's money) come as their exact text;
            // as a number they sort.
            bool number = false;
            // For example, the text "9925.79" becomes the double 9925.79; text that does not parse
            // stays the field's display text.
            const double real = value.toDouble(&number);
            return number ? QVariant(real) : QVariant(field->DisplayTextOf(value));
        }
        case TFieldType::ftBoolean:
            return value;
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime:
            // A value kept as the database's text (infinity) stays text.
            return value.typeId() == QMetaType::QString ? QVariant(field->DisplayTextOf(value)) : value;
        default:
            // Other numeric kinds stay typed for sorting; strings, bytes and the rest go through
            // the field's display text.
            return IsNumberKind(field->DataType()) ? value : QVariant(field->DisplayTextOf(value));
        }
    case Qt::EditRole:
        return value;
    case Qt::TextAlignmentRole:
        return int((IsNumberKind(field->DataType()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QString TDataSetModel::DisplayText(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= FRows || index.column() >= FColumns.size() || !FDataSet)
        return QString();
    const TField* field = FColumns.at(index.column());
    return field->DisplayTextOf(FDataSet->RowValue(index.row(), field->Index()));
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section < FColumns.size() ? QVariant(FColumns.at(section)->FieldName()) : QVariant();
    // Vertical headers number rows from 1.
    return section + 1;
}

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const
{
    // While the engine works (a paint or a timer while the progress
    // window is shown), the rows wait for it.
    if (parent.isValid() || !FDataSet || !FDataSet->Active() || TLongWork::Busy())
        return false;
    // Rows already fetched but not yet shown are always offered; unread rows are offered only
    // while no read has failed.
    return FRows < FDataSet->FetchedCount() || (!FDataSet->AllFetched() && !FFailed);
}

void TDataSetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    Read([this] {
        // This tops up the unshown rows to BatchSize. With 100 waiting and a BatchSize of 256, 156
        // more are fetched; with 256 or more waiting, none are fetched and Read only shows them.
        if (FDataSet->FetchedCount() - FRows < BatchSize)
            FDataSet->FetchMore(BatchSize - (FDataSet->FetchedCount() - FRows));
    });
}

void TDataSetModel::FetchAll()
{
    if (!canFetchMore({}))
        return;
    Read([this] {
        // One TLongWork spans the whole loop, so its progress window and Cancel cover every batch.
        const TLongWork work;
        // Each call asks for 16384 rows at the default BatchSize. The loop ends when all rows are
        // fetched or a fetch yields none.
        while (!FDataSet->AllFetched() && FDataSet->FetchMore(BatchSize * 64) > 0) {
        }
    });
}

bool TDataSetModel::AllRead() const
{
    return FDataSet && FDataSet->Active() && FDataSet->AllFetched() && !FFailed && FRows == FDataSet->FetchedCount();
}

void TDataSetModel::Read(const std::function<void()>& read)
{
    // The view asks from inside its own event handling, which an exception
    // must not unwind. A statement stopped part way cannot go on: its
    // result is incomplete like one that failed.
    QString error;
    // After a failure nothing more is read, yet rows fetched before it are still shown below.
    if (!FFailed) {
        try {
            read();
        } catch (const EWorkStopped& e) {
            FFailed = true;
            // A stop by timeout is a failure to report; only the user's own cancel sets
            // FFailureCancelled.
            FFailureCancelled = !e.TimedOut();
            error = e.Message();
            FFailure = error;
        } catch (const std::exception& e) {
            FFailed = true;
            error = QString::fromUtf8(e.what());
            FFailure = error;
        }
    }
    const int available = FDataSet->FetchedCount();
    if (available != FRows) {
        // Every row fetched since the last read is announced at once: with FRows 256 and 512
        // available, rows 256 to 511 are inserted.
        beginInsertRows(QModelIndex(), FRows, available - 1);
        FRows = available;
        endInsertRows();
    }
    if (OnRead)
        OnRead();
    // The error is reported last, after the rows are shown and OnRead has run.
    if (!error.isEmpty() && OnFetchError)
        OnFetchError(error);
}
