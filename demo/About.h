#pragma once

#include "Form.h"

class QPushButton;

// The about box: the program's name, version and what it does.
class TFormAbout : public TForm {
public:
    explicit TFormAbout(QWidget* owner = nullptr);

    QPushButton* Button1;

    void Button1Click();
};
