#pragma once

#include "OQLinkCtrl.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

// The link options dialog: lists every link line of a diagram and sets
// their join kinds. Choices go straight into the diagram's link lines;
// there is nothing to cancel.
class TFormOQLinkOption : public QDialog {
    Q_OBJECT

public:
    explicit TFormOQLinkOption(QWidget* owner = nullptr);

    // The row text of a link line: "A.x = B.y", or for the outer joins
    // " LEFT OUTER JOIN ON A.x = B.y".
    static QString LinkText(const TOQLinkLine& line);

    // The diagram's own lines, not owned; shown and edited in place.
    TOQLinkList* Links = nullptr;
    // The line to select when the dialog is shown; -1 for none.
    int LinkIndex = -1;

    // The system beep; replaceable so that the Help key can be observed.
    std::function<void()> OnBeep;

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* LForm;
    QLabel* Label2;
    QLabel* LTo;
    QLabel* Label3;
    QComboBox* CBType;
    QListWidget* LBLink;
    QPushButton* BBOK;
    QPushButton* BBHelp;

    void FormCreate();
    void FormShow();
    // True when the key was taken.
    bool FormKeyDown(int key);
    void LBLinkClick();
    void CBTypeChange();
    void BBOKClick();
    void BBHelpClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int SelectedRow() const;

    bool FUpdating = false;
};
