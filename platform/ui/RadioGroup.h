#pragma once

#include <QGroupBox>

#include <functional>

class QButtonGroup;

// A titled group of radio buttons that reports and takes the chosen item by
// index: "Add Criteria With", "Sort Direction". ItemIndex is -1 while no
// button is chosen.
class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const QString& caption, const QStringList& items, int columns = 1, QWidget* parent = nullptr);

    int ItemIndex() const;
    // -1 chooses no button.
    void SetItemIndex(int index);
    int Count() const;

    // Fired when the user chooses a button (not when SetItemIndex does).
    std::function<void()> OnClick;

private:
    QButtonGroup* FButtons;
};
