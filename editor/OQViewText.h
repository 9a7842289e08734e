#pragma once

#include "Form.h"

class TMemo;

// A window that shows a text (the generated SQL) in a read-only memo.
// Escape closes it.
class TFormOQViewText : public TForm {
public:
    explicit TFormOQViewText(QWidget* owner = nullptr);
    ~TFormOQViewText() override;

    TMemo* Memo;

protected:
    void FormKeyDown(QKeyEvent* event) override;
};
