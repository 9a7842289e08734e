#include "Memo.h"

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    FLines.OnChange = [this](TStringList* lines) { setPlainText(lines->Lines().join(u'\n')); };
}
