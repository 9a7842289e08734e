#pragma once

#include "StringList.h"

#include <QPlainTextEdit>

// A multi-line text control whose text is a string list: code that writes
// lines (the SQL generator) writes straight into it.
class TMemo : public QPlainTextEdit {
public:
    explicit TMemo(QWidget* parent = nullptr);

    TStringList& Lines() { return FLines; }

private:
    TStringList FLines;
};
