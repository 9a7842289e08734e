#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TQueryEditorFrame;
class TRadioGroup;

// The editor's "Where" page: the criteria of the query, one line each in
// "Criteria in report", and the controls that make one criterion.
class TWherePage : public QWidget {
public:
    TWherePage(TQueryEditorFrame& frame, QWidget* parent = nullptr);

    QListWidget* LBSelect;
    QComboBox* CBField;
    QComboBox* CBCommand;
    QLineEdit* CBValue1;
    QToolButton* SBValue1;
    QLabel* LabelAnd;
    QLineEdit* CBValue2;
    QToolButton* SBValue2;
    TRadioGroup* RBCriteriaWith;
    QPushButton* BBAdd;
    QPushButton* BBEdit;
    QPushButton* BBRemove;
    QPushButton* BBClear;

    // Shows or hides the first value row and the second ("and") row.
    void ShowValueControls(bool showValue1, bool showValue2);

private:
    TQueryEditorFrame& FFrame;
};
