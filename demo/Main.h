#pragma once

#include <QWidget>

class QCloseEvent;
class QComboBox;
class QLabel;
class QToolButton;
class TDBGrid;
class TOrvoQuery;

// The demo's main window: the result of its query in a grid, a choice of
// three stored query files, and buttons to start a new query, to open, save
// and edit the query and to show the about box.
class TFormMain : public QWidget {
public:
    // Restores OrvoQuery from the stored properties compiled into the
    // program, which opens it; raises when it cannot be opened.
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // The stored properties of the window's query, as compiled in.
    static QString StoredQueryText();

    TOrvoQuery* OrvoQuery;
    QWidget* Panel1;
    QToolButton* SBAbout;
    QLabel* Label1;
    QComboBox* CBType;
    QToolButton* SBNew;
    QToolButton* SBOpen;
    QToolButton* SBSave;
    QToolButton* SBEdit;
    TDBGrid* DBGrid1;

    // The Query Type item whose file was last acted upon.
    int TypeIndex = 0;

    void CBTypeChange();
    void SBAboutClick();
    void SBNewClick();
    void SBOpenClick();
    void SBSaveClick();
    void SBEditClick();

    // Whether the definition has changes that no file holds (an edit or
    // a new query not saved yet).
    bool Changed() const { return FChanged; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    // Asks before changes that no file holds are dropped; true when there
    // are none or the user lets them go.
    bool MayDiscardChanges();
    // Shows in Query Type what the definition is: one of the three files
    // as loaded, or an item of its own naming the file opened or saved,
    // a new query, or a changed one.
    void ShowQueryType();
    // The definition is now the one File holds, unchanged.
    void ShowQueryFile(const QString& fileName);
    // The file of Query Type item Index, as it is read.
    static QString QueryTypeFile(int index);

    // The file the definition came from or went to last; empty for a new
    // query.
    QString FQueryFile;
    bool FNew = false;
    bool FChanged = false;
};
