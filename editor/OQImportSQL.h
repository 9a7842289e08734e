#pragma once

#include "Form.h"

#include <memory>

class QLabel;
class QPushButton;
class TMemo;
class TOrvoQuery;
class TSession;

// "Import SQL": a SELECT statement typed or pasted, turned into a query
// definition. A statement that cannot be kept is refused with the reason,
// the cursor put where the statement goes wrong, and the dialog stays open
// with the text.
class TFormOQImportSQL : public TForm {
public:
    TFormOQImportSQL(QWidget* owner, TSession* session);
    ~TFormOQImportSQL() override;

    QLabel* LabelHint;
    TMemo* MemoSQL;
    QPushButton* BBImport;
    QPushButton* BBCancel;

    // The definition of the statement, once the dialog was left by Import.
    TOrvoQuery& Result() { return *FResult; }

    void BBImportClick();

private:
    TSession* FSession;
    std::unique_ptr<TOrvoQuery> FResult;
};
