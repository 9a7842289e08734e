#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QToolButton;
class TDBGrid;
class TOrvoQuery;

// The demo's main window: the result of its query in a grid, a choice of
// three stored query files, and buttons to open, save and edit the query
// and to show the about box.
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
    QToolButton* SBOpen;
    QToolButton* SBSave;
    QToolButton* SBEdit;
    TDBGrid* DBGrid1;

    // The Query Type item whose file was last acted upon.
    int TypeIndex = 0;

    void CBTypeChange();
    void SBAboutClick();
    void SBOpenClick();
    void SBSaveClick();
    void SBEditClick();

private:
    void FormCreate();
};
