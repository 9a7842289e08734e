#pragma once

#include <QAbstractTableModel>
#include <QTimer>

#include <functional>

class TDataSet;
class TField;

// A table model over an open data set for grids: one column per visible
// field, titled with the field name; rows are read from the data set as the
// view asks for them (canFetchMore/fetchMore), so a huge result shows its
// first screen at once and memory grows with what was scrolled. Opening and
// closing the data set resets the model.
//
// A data set shown in a grid takes its first rows before the kinds of a
// large CSV file are known from all its cells (TDataSet::FirstRowsAtOnce):
// the model watches the check of the rest and has the rows read again,
// which resets it, in the rare case that a later cell changes a kind.
//
// The display role gives typed values for numbers, dates, times and flags
// (a sorting proxy then orders 9925.79 before 24985.7), text for the rest;
// DisplayText gives a value formatted as its field shows it, which is what
// TDBGrid draws.
class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TDataSetModel(QObject* parent = nullptr);
    ~TDataSetModel() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);

    // Rows read per fetch.
    int BatchSize = 256;

    // Called when reading more rows fails (a table file damaged past the
    // rows shown, a server gone): the rows read stay, no more are asked
    // for. Without a handler the error is dropped.
    std::function<void(const QString& message)> OnFetchError;
    // Called after each read of rows, also one that found no more.
    std::function<void()> OnRead;

    // Whether reading the rows failed before their end: the rows shown are
    // not the whole result. Cleared when the data set opens again.
    bool Incomplete() const { return FFailed; }
    QString FailureMessage() const { return FFailure; }
    // Whether that was the user's own Cancel, which needs no message box.
    bool FailureCancelled() const { return FFailureCancelled; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The value at Index as its field formats it (DisplayFormat, the
    // locale's dates, "True"/"False"); empty for NULL.
    QString DisplayText(const QModelIndex& index) const;

    bool canFetchMore(const QModelIndex& parent) const override;
    // Reads every row left, as one piece of work (a long read shows the
    // progress window and can be cancelled, which leaves the result
    // incomplete); the error, if any, goes where fetchMore's goes.
    void FetchAll();
    // Whether every row of the result has been read and shown.
    bool AllRead() const;
    void fetchMore(const QModelIndex& parent) override;

private:
    // Runs Read (which reads rows of the data set) and shows the rows it
    // read; a failure marks the result incomplete.
    void Read(const std::function<void()>& read);

    void Reset();
    // Reads the rows again once the check of their kinds found others.
    void CheckKinds();

    TDataSet* FDataSet = nullptr;
    QTimer FKindsTimer;
    QList<TField*> FColumns;
    int FRows = 0;
    bool FFailed = false;
    bool FFailureCancelled = false;
    QString FFailure;
};
