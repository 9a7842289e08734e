#include "Memo.h"

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    // Generated SQL indents its items with one tab: four blanks wide reads
    // better than Qt's default of 80 pixels.
    setTabStopDistance(fontMetrics().horizontalAdvance(u' ') * 4);
    FLines.OnChange = [this](TStringList* lines) { setPlainText(lines->Lines().join(u'\n')); };
}
