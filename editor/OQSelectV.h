#pragma once

#include "Form.h"
#include "Query.h"

#include <QString>

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class TSession;

// The value picker of the Where page: lists the distinct values of one
// column of one table and gives back the chosen value, or for IN the chosen
// values, as text ready for a criterion: bare for a numeric column, quoted
// as an SQL text literal otherwise, several joined by " , ".
//
// The caller creates the picker, calls LoadValues once, may switch LBValue
// to multiple selection, shows it modally and destroys it; the picker never
// deletes itself.
class TFormOQSelectValue : public TForm {
public:
    explicit TFormOQSelectValue(QWidget* owner = nullptr);
    ~TFormOQSelectValue() override;

    QLabel* LValue;
    QListWidget* LBValue;
    QPushButton* BBOK;
    QPushButton* BBCancel;
    QPushButton* BBHelp;

    // The query that read the values; none until LoadValues. It stays open
    // while the picker lives, so OK can ask it for the column's type.
    std::unique_ptr<TQuery> ValueQuery;
    // The column whose values are listed.
    QString ValueField;
    // The result: empty until OK, and after Cancel.
    QString SelectedValue;
    // Whether the one line chosen was the column's NULL (an empty line),
    // which no value compares equal to: the criterion wants IS NULL then.
    // NULL lines chosen among several leave the list.
    bool SelectedNull = false;

    // No more lines than this are listed, and no more rows are read.
    static constexpr int MaxValues = 300;

    // Lists the distinct values of ValueField in table TableName of
    // Database (an alias, or a directory ending in "/" or "\"), the table
    // named Alias in the query. Session: the engine session to read with;
    // the default one when null. Errors of the engine go to the caller.
    void LoadValues(const QString& database, const QString& tableName, const QString& alias,
                    const QString& valueField, TSession* session = nullptr);

    // OK, and a double click on a line.
    void BBOKClick();
    // Cancel, Escape and the close box.
    void BBCancelClick();
    void BBHelpClick();

protected:
    void reject() override;

private:
    // Lays the controls out for a list whose widest line is ValuesWidth
    // pixels wide (0 before values are loaded).
    void LayOut(int valuesWidth = 0);
};
