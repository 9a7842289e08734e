#include "RadioGroup.h"

#include "Application.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

using namespace orvoquery;

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), FButtons(new QButtonGroup(this))
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        FButtons->addButton(button, i);
        layout->addWidget(button, i / columns, i % columns);
    }
    connect(FButtons, &QButtonGroup::idClicked, this, EventHandler([this](int) {
                if (OnClick)
                    OnClick();
            }));
}

int TRadioGroup::ItemIndex() const
{
    return FButtons->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index < 0 || index >= Count()) {
        // A button group keeps one button checked while it is exclusive.
        if (QAbstractButton* checked = FButtons->checkedButton()) {
            FButtons->setExclusive(false);
            checked->setChecked(false);
            FButtons->setExclusive(true);
        }
        return;
    }
    FButtons->button(index)->setChecked(true);
}

int TRadioGroup::Count() const
{
    return int(FButtons->buttons().size());
}
