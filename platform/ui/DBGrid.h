#pragma once

#include <QTableView>

class QLabel;
class TDataSet;
class TDataSetModel;

// A read-only data grid over a data set: column titles are the field names,
// rows are read as they are scrolled into view.
class TDBGrid : public QTableView {
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    TDataSetModel& DataSource() { return *FModel; }
    void SetDataSet(TDataSet* dataSet);

    // Shown across the bottom of the grid while its rows are not the whole
    // result (reading them failed part way): a result cut short must not
    // look complete.
    QLabel* LIncomplete;
    // The number of rows, in the corner above the row numbers: "256+"
    // while more are to come, the count once all are read.
    QLabel* LRowCount;

protected:
    void updateGeometries() override;
    // Ctrl+End (and Ctrl+Shift+End) reads the rest of the rows first, so
    // that it reaches the last row of the result, not of the rows read.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlaceIncompleteNote();
    void ShowRowCount();

    TDataSetModel* FModel;
};
