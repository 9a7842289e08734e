#pragma once

#include "Form.h"

#include <functional>

class QCheckBox;
class TMemo;

// A window that shows a text (the generated SQL) in a read-only memo.
// Escape closes it.
class TFormOQViewText : public TForm {
public:
    explicit TFormOQViewText(QWidget* owner = nullptr);
    ~TFormOQViewText() override;

    TMemo* Memo;
    // Shown once OfferAsSent gives a second form of the text: the
    // statement as the database receives it.
    QCheckBox* CBAsSent;

    // Lets the user switch between the memo's text and the one AsSent
    // makes, asked for the first time it is wanted (a server may have to
    // be asked). A failure leaves the first text and is reported.
    void OfferAsSent(std::function<QString()> asSent);

protected:
    void FormKeyDown(QKeyEvent* event) override;

private:
    void ShowAsSent(bool asSent);

    std::function<QString()> FAsSent;
    QString FWritten;
    QString FSent;
};
