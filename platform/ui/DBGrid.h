#pragma once

#include <QTableView>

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

private:
    TDataSetModel* FModel;
};
