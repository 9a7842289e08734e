#pragma once

#include "FieldType.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDragListBox;
class TQueryEditorFrame;
class TRadioGroup;
struct TOQCriteriaRec;
struct TOQCriterionField;

// The editor's "Where" page: the criteria of the query, one line each in
// "Criteria in report", and the controls that make one criterion.
class TWherePage : public QWidget {
public:
    TWherePage(TQueryEditorFrame& frame, QWidget* parent = nullptr);

    TDragListBox* LBSelect;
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

    // Fills CBField: the output columns, then under a separator every field
    // of the query's tables ("CUSTOMER.Country"); nothing chosen.
    void FillFieldList(const QStringList& columns, const QList<TOQCriterionField>& tableFields);
    // The chosen field as a criterion names it: a column's name, or a
    // table's field as Alias.'Field'; empty when none is chosen.
    QString ChosenField() const;

    // Shows or hides the first value row and the second ("and") row.
    void ShowValueControls(bool showValue1, bool showValue2);
    // The controls into a criterion, and a criterion into the controls.
    // Typed values are written as the SQL needs them (O'Brien becomes
    // 'O''Brien' for a text field; see CriterionValueText).
    void GetCriteria(TOQCriteriaRec& rec) const;
    void SetCriteria(const TOQCriteriaRec& rec);
    // Why the controls make no criterion that can run (no field, no
    // operator, a value missing, longer than a record holds, or no date on
    // a field of dates and no number on one of numbers), with the control
    // to put right; empty when they make one.
    QString CriteriaProblem(QWidget*& control) const;

    void CBFieldClick();
    void CBCommandClick();
    void BBAddClick();
    void BBEditClick();
    void BBRemoveClick();
    void BBClearClick();
    void LBSelectClick();
    void LBSelectDragDrop(int source, int target);
    // Fills the list with a line per criterion; those tested on the totals
    // after grouping are marked.
    void ShowCriteria();
    void SBValue1Click();
    void SBValue2Click();
    // Enter in a value box: Save while a line loaded from the list is being
    // changed, Add otherwise.
    void ValueEnter();

private:
    // The value of CBValue1 or CBValue2 as the criterion will store it.
    QString WrittenValue(const QLineEdit* edit) const;
    // The kind of the chosen field, and the operator a value edit's text is
    // written for.
    TFieldType ChosenFieldKind() const;
    uint8_t ValueCommand(const QLineEdit* edit) const;
    // False, with the user told why, when the controls make no criterion.
    bool CheckCriteria();
    // False, with the user told why, when the criteria with Rec added (Row
    // -1) or in place of Row would join a total to a plain criterion by OR.
    bool CheckSplit(const TOQCriteriaRec& rec, int row);
    // Sets line Row of the list (a new line when Row is the count).
    void ShowLine(int row, const TOQCriteriaRec& rec);

    // Picks values for the edit of row 1 or 2 from the data.
    void PickValue(QLineEdit* edit, bool multiple);

    TQueryEditorFrame& FFrame;
    // A line of the list was loaded into the controls and not cleared.
    bool FEditing = false;
};
