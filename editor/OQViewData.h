#pragma once

#include "Form.h"

class TDataSet;
class TDataSetModel;
class TDBGrid;

// A window that shows an open data set in a read-only grid: the rows of a
// query's result or of a table. It borrows the data set; the caller closes
// and destroys it after the viewer has closed. Escape closes the viewer.
class TFormOQViewData : public TForm {
public:
    explicit TFormOQViewData(QWidget* owner = nullptr);
    ~TFormOQViewData() override;

    TDBGrid* DBGrid;
    TDataSetModel& DataSource();

    // Shows or hides every field of the data set.
    void ShowFields(bool visible);

    // The size the window takes when it is restored from maximized.
    static constexpr int RestoredWidth = 435;
    static constexpr int RestoredHeight = 300;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void FormKeyDown(QKeyEvent* event) override;

private:
    void FormShow();
    void FormClose();

    bool FShownOnce = false;
};
