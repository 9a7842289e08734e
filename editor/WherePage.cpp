#include "WherePage.h"

#include "OQRecords.h"
#include "QueryEditorFrame.h"
#include "RadioGroup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TWherePage::TWherePage(TQueryEditorFrame& frame, QWidget* parent)
    : QWidget(parent), LBSelect(new QListWidget), CBField(new QComboBox), CBCommand(new QComboBox),
      CBValue1(new QLineEdit), SBValue1(new QToolButton), LabelAnd(new QLabel(QStringLiteral("and"))),
      CBValue2(new QLineEdit), SBValue2(new QToolButton),
      RBCriteriaWith(new TRadioGroup(QStringLiteral("Add Criteria With"), CriteriaWithItems(), 2)),
      BBAdd(new QPushButton(QStringLiteral("&Add"))), BBEdit(new QPushButton(QStringLiteral("&Save"))),
      BBRemove(new QPushButton(QStringLiteral("&Remove"))), BBClear(new QPushButton(QStringLiteral("&Clear"))),
      FFrame(frame)
{
    LBSelect->setObjectName(QStringLiteral("LBSelect"));
    CBField->setObjectName(QStringLiteral("CBField"));
    CBCommand->setObjectName(QStringLiteral("CBCommand"));
    CBValue1->setObjectName(QStringLiteral("CBValue1"));
    SBValue1->setObjectName(QStringLiteral("SBValue1"));
    LabelAnd->setObjectName(QStringLiteral("LabelAnd"));
    CBValue2->setObjectName(QStringLiteral("CBValue2"));
    SBValue2->setObjectName(QStringLiteral("SBValue2"));
    RBCriteriaWith->setObjectName(QStringLiteral("RBCriteriaWith"));
    BBAdd->setObjectName(QStringLiteral("BBAdd"));
    BBEdit->setObjectName(QStringLiteral("BBEdit"));
    BBRemove->setObjectName(QStringLiteral("BBRemove"));
    BBClear->setObjectName(QStringLiteral("BBClear"));

    CBField->setMaxVisibleItems(15);
    CBCommand->setMaxVisibleItems(11);
    CBCommand->addItems(CommandItems());
    CBCommand->setCurrentIndex(-1);
    CBCommand->hide();
    for (QToolButton* button : {SBValue1, SBValue2}) {
        button->setAutoRaise(true);
        button->setText(QStringLiteral("..."));
        button->setToolTip(QStringLiteral("Pick values from the data"));
    }
    LabelAnd->setAlignment(Qt::AlignCenter);
    ShowValueControls(false, false);
    RBCriteriaWith->SetItemIndex(0);
    RBCriteriaWith->hide();
    BBRemove->setEnabled(false);

    auto* value = new QGroupBox(QStringLiteral("Value"));
    auto* valueLayout = new QGridLayout(value);
    valueLayout->addWidget(CBField, 0, 0, 1, 2);
    valueLayout->addWidget(CBCommand, 1, 0, 1, 2);
    valueLayout->addWidget(CBValue1, 2, 0);
    valueLayout->addWidget(SBValue1, 2, 1);
    valueLayout->addWidget(LabelAnd, 3, 0, 1, 2);
    valueLayout->addWidget(CBValue2, 4, 0);
    valueLayout->addWidget(SBValue2, 4, 1);
    valueLayout->addWidget(RBCriteriaWith, 5, 0, 1, 2);
    auto* buttons = new QGridLayout;
    buttons->addWidget(BBAdd, 0, 0);
    buttons->addWidget(BBEdit, 0, 1);
    buttons->addWidget(BBRemove, 1, 0);
    buttons->addWidget(BBClear, 1, 1);
    valueLayout->addLayout(buttons, 6, 0, 1, 2);
    valueLayout->setRowStretch(7, 1);
    value->setMinimumWidth(260);

    auto* criteria = new QGroupBox(QStringLiteral("Criteria in report"));
    (new QVBoxLayout(criteria))->addWidget(LBSelect);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(value);
    layout->addWidget(criteria, 1);
}

void TWherePage::ShowValueControls(bool showValue1, bool showValue2)
{
    CBValue1->setVisible(showValue1);
    SBValue1->setVisible(showValue1);
    LabelAnd->setVisible(showValue2);
    CBValue2->setVisible(showValue2);
    SBValue2->setVisible(showValue2);
}
