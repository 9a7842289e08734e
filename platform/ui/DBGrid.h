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

protected:
    void updateGeometries() override;

private:
    void PlaceIncompleteNote();

    TDataSetModel* FModel;
};
