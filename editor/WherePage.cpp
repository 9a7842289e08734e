#include "WherePage.h"

#include "Application.h"
#include "DragListBox.h"
#include "EnterKey.h"
#include "OQCriterionValue.h"
#include "OQEditing.h"
#include "OQHaving.h"
#include "OQRecords.h"
#include "OQSelectV.h"
#include "OQTableChoice.h"
#include "OrvoQuery.h"
#include "QueryEditorFrame.h"
#include "RadioGroup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvoquery;

TWherePage::TWherePage(TQueryEditorFrame& frame, QWidget* parent)
    : QWidget(parent), LBSelect(new TDragListBox), CBField(new QComboBox), CBCommand(new QComboBox),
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

    connect(CBField, &QComboBox::activated, this, EventHandler([this](int) { CBFieldClick(); }));
    connect(CBCommand, &QComboBox::activated, this, EventHandler([this](int) { CBCommandClick(); }));
    connect(BBAdd, &QPushButton::clicked, this, EventHandler([this](bool) { BBAddClick(); }));
    connect(BBEdit, &QPushButton::clicked, this, EventHandler([this](bool) { BBEditClick(); }));
    connect(BBRemove, &QPushButton::clicked, this, EventHandler([this](bool) { BBRemoveClick(); }));
    connect(BBClear, &QPushButton::clicked, this, EventHandler([this](bool) { BBClearClick(); }));
    connect(LBSelect, &QListWidget::itemClicked, this, EventHandler([this](QListWidgetItem*) { LBSelectClick(); }));
    connect(LBSelect, &QListWidget::itemDoubleClicked, this,
            EventHandler([this](QListWidgetItem*) { BBRemoveClick(); }));
    connect(SBValue1, &QToolButton::clicked, this, EventHandler([this](bool) { SBValue1Click(); }));
    connect(SBValue2, &QToolButton::clicked, this, EventHandler([this](bool) { SBValue2Click(); }));
    LBSelect->OnMoved = [this](int source, int target) { LBSelectDragDrop(source, target); };
    OnEnterKey(CBValue1, [this] { ValueEnter(); });
    OnEnterKey(CBValue2, [this] { ValueEnter(); });
}

void TWherePage::FillFieldList(const QStringList& columns, const QList<TOQCriterionField>& tableFields)
{
    CBField->setUpdatesEnabled(false);
    CBField->clear();
    for (const QString& column : columns)
        CBField->addItem(column, column);
    if (!tableFields.isEmpty()) {
        CBField->insertSeparator(CBField->count());
        for (const TOQCriterionField& field : tableFields)
            CBField->addItem(field.Text, field.Name);
    }
    CBField->setCurrentIndex(-1);
    CBField->setUpdatesEnabled(true);
}

QString TWherePage::ChosenField() const
{
    return CBField->currentIndex() < 0 ? QString() : CBField->currentData().toString();
}

void TWherePage::ShowValueControls(bool showValue1, bool showValue2)
{
    CBValue1->setVisible(showValue1);
    SBValue1->setVisible(showValue1);
    LabelAnd->setVisible(showValue2);
    CBValue2->setVisible(showValue2);
    SBValue2->setVisible(showValue2);
}

TFieldType TWherePage::ChosenFieldKind() const
{
    return ColumnKind(FFrame.Query(), ChosenField(), [this](const QString& alias, const QString& field) {
        return FFrame.FieldKind(alias, field);
    });
}

uint8_t TWherePage::ValueCommand(const QLineEdit* edit) const
{
    // The second value is a between's upper bound: a single value.
    return edit == CBValue2 ? uint8_t(cmEqual) : uint8_t(CBCommand->currentIndex() + 1);
}

QString TWherePage::WrittenValue(const QLineEdit* edit) const
{
    return CriterionValueText(edit->text(), ChosenFieldKind(), ValueCommand(edit));
}

void TWherePage::GetCriteria(TOQCriteriaRec& rec) const
{
    const auto command = uint8_t(CBCommand->currentIndex() + 1);
    const bool between = command == cmBetween || command == cmBetweenOrEqual;
    rec = MakeCriteriaRec(ChosenField(), command, WrittenValue(CBValue1),
                          between ? WrittenValue(CBValue2) : CBValue2->text(),
                          uint8_t(std::max(RBCriteriaWith->ItemIndex(), 0)));
}

QString TWherePage::CriteriaProblem(QWidget*& control) const
{
    const int command = CBCommand->currentIndex() + 1;
    if (CBField->currentIndex() < 0) {
        control = CBField;
        return QStringLiteral("Choose the field that the criterion tests.");
    }
    if (!FitsRecord(ChosenField(), TOQString50::Capacity)) {
        control = CBField;
        return QStringLiteral("The field %1 is named by more than the %2 characters a criterion can keep (%3). "
                              "Give its table a shorter alias, or add the field as an output column and test that.")
            .arg(CBField->currentText())
            .arg(TOQString50::Capacity)
            .arg(ChosenField());
    }
    if (command == cmNone || CBCommand->isHidden()) {
        control = CBCommand;
        return QStringLiteral("Choose how the criterion compares the field.");
    }
    const bool between = command == cmBetween || command == cmBetweenOrEqual;
    const struct {
        QLineEdit* Edit;
        bool Used;
        const char* Missing;
    } values[] = {
        {CBValue1, command != cmIsNull && command != cmIsNotNull,
         between ? "Type the lower bound, or pick a value from the data with the button beside it."
                 : "Type the value the field is compared with, or pick one from the data with the button beside it."},
        {CBValue2, between, "Type the upper bound, or pick a value from the data with the button beside it."},
    };
    for (const auto& value : values) {
        if (!value.Used)
            continue;
        control = value.Edit;
        const QString written = WrittenValue(value.Edit);
        if (written.isEmpty())
            return QString::fromLatin1(value.Missing);
        if (!FitsRecord(written, TOQString255::Capacity))
            return QStringLiteral("The value is longer than the %1 characters a criterion can keep, as SQL writes "
                                  "it:\n%2...")
                .arg(TOQString255::Capacity)
                .arg(written.left(80));
        if (const QString problem = CriterionValueProblem(value.Edit->text(), ChosenFieldKind(), ValueCommand(value.Edit));
            !problem.isEmpty())
            return problem;
    }
    control = nullptr;
    return QString();
}

bool TWherePage::CheckCriteria()
{
    QWidget* control = nullptr;
    const QString problem = CriteriaProblem(control);
    if (problem.isEmpty())
        return true;
    MessageWarning(problem);
    if (control)
        control->setFocus();
    return false;
}

void TWherePage::SetCriteria(const TOQCriteriaRec& rec)
{
    CBValue2->setText(rec.Value2.Text());
    CBValue1->setText(rec.Value1.Text());
    // A table's field by the name it is kept under; a column by its name,
    // letter case ignored as before.
    int field = CBField->findData(rec.FieldName.Text());
    if (field < 0)
        field = CBField->findText(rec.FieldName.Text(), Qt::MatchFixedString);
    CBField->setCurrentIndex(field);
    CBCommand->show();
    CBCommand->setCurrentIndex(rec.Command >= 1 && rec.Command <= CBCommand->count() ? rec.Command - 1 : -1);
    RBCriteriaWith->SetItemIndex(rec.CriteriaWith);
    CBCommandClick();
}

void TWherePage::CBFieldClick()
{
    if (CBField->currentIndex() < 0)
        return;
    if (CBCommand->isHidden())
        CBCommand->setCurrentIndex(-1);
    CBCommand->show();
    ShowValueControls(false, false);
}

void TWherePage::CBCommandClick()
{
    switch (CBCommand->currentIndex() + 1) {
    case cmNone:
        break;
    case cmBetween:
    case cmBetweenOrEqual:
        ShowValueControls(true, true);
        break;
    case cmIsNotNull:
    case cmIsNull:
        ShowValueControls(false, false);
        break;
    default:
        ShowValueControls(true, false);
        break;
    }
}

bool TWherePage::CheckSplit(const TOQCriteriaRec& rec, int row)
{
    if (UnsplittableCriterionWith(FFrame.Query(), rec, row) < 0)
        return true;
    MessageWarning(UnsplittableCriteriaMessage());
    RBCriteriaWith->setFocus();
    return false;
}

void TWherePage::ShowLine(int row, const TOQCriteriaRec& rec)
{
    QListWidgetItem* line = row < LBSelect->count() ? LBSelect->item(row) : new QListWidgetItem(LBSelect);
    const bool having = IsHavingCriterion(FFrame.Query(), rec);
    line->setText(CriteriaLineText(FFrame.Query(), row, rec));
    line->setToolTip(having ? QStringLiteral("Tested on the totals of each group, after grouping (HAVING).")
                            : QString());
}

void TWherePage::ShowCriteria()
{
    const TOQList& criterias = FFrame.Query().OQCriterias();
    // A line being changed in the controls stays the one selected.
    const int selected = SelectedRow(LBSelect);
    LBSelect->setUpdatesEnabled(false);
    LBSelect->clear();
    for (int i = 0; i < criterias.Count(); ++i)
        ShowLine(i, criterias.Read<TOQCriteriaRec>(i));
    if (selected >= 0 && selected < LBSelect->count())
        LBSelect->setCurrentRow(selected);
    LBSelect->setUpdatesEnabled(true);
    RBCriteriaWith->setVisible(criterias.Count() > 0);
}

void TWherePage::BBAddClick()
{
    if (!CheckCriteria())
        return;
    TOQCriteriaRec rec;
    GetCriteria(rec);
    if (!CheckSplit(rec, -1))
        return;
    TOQList& criterias = FFrame.Query().OQCriterias();
    criterias.Add(&rec);
    ShowLine(criterias.Count() - 1, rec);
    BBRemove->setEnabled(LBSelect->count() > 0);
    BBClearClick();
}

void TWherePage::BBEditClick()
{
    const int row = SelectedRow(LBSelect);
    if (row < 0 || !CheckCriteria())
        return;
    TOQCriteriaRec rec;
    GetCriteria(rec);
    if (!CheckSplit(rec, row))
        return;
    FFrame.Query().OQCriterias().Put(row, &rec);
    ShowLine(row, rec);
    // The boxes show the values as they are now written.
    CBValue1->setText(rec.Value1.Text());
    CBValue2->setText(rec.Value2.Text());
}

void TWherePage::ValueEnter()
{
    if (FEditing && SelectedRow(LBSelect) >= 0)
        BBEditClick();
    else
        BBAddClick();
}

void TWherePage::BBRemoveClick()
{
    const int row = SelectedRow(LBSelect);
    if (row >= 0) {
        delete LBSelect->takeItem(row);
        FFrame.Query().OQCriterias().Delete(row);
    }
    BBRemove->setEnabled(LBSelect->count() > 0);
    BBClearClick();
}

void TWherePage::BBClearClick()
{
    FEditing = false;
    ShowValueControls(false, false);
    CBField->setCurrentIndex(-1);
    CBCommand->hide();
    CBValue1->clear();
    CBValue2->clear();
    RBCriteriaWith->setVisible(FFrame.Query().OQCriterias().Count() > 0);
    CBField->setFocus();
}

void TWherePage::LBSelectClick()
{
    const int row = SelectedRow(LBSelect);
    if (row < 0)
        return;
    SetCriteria(FFrame.Query().OQCriterias().Read<TOQCriteriaRec>(row));
    FEditing = true;
}

void TWherePage::LBSelectDragDrop(int source, int target)
{
    // The lines keep the texts they were given, prefixes included, until
    // they are saved again or the list is rebuilt.
    TOQList& criterias = FFrame.Query().OQCriterias();
    criterias.Move(source, target);
    // A line joined by OR that moves from the top joins a total to a plain
    // criterion: the move is taken back.
    if (UnsplittableCriterion(FFrame.Query()) >= 0) {
        criterias.Move(target, source);
        LBSelect->insertItem(source, LBSelect->takeItem(target));
        LBSelect->setCurrentRow(source);
        MessageWarning(UnsplittableCriteriaMessage());
    }
}

void TWherePage::PickValue(QLineEdit* edit, bool multiple)
{
    const QString column = ChosenField();
    const TOQColumnSource source = FindColumnSource(FFrame.Query(), column);
    // A column that is its table's field under another name reads that
    // field, quoted as the statement quotes it (X.'Quantity'), not the
    // column's name, which the table does not have.
    QString valueField = column;
    TOQFieldReference reference;
    if (const auto* field = static_cast<const TOQFieldRec*>(FFrame.Query().OQFields().FindPt(column));
        field && ParseFieldExpression(field->SelectExpr.Text(), reference) && reference.Function.isEmpty() &&
        reference.Alias == source.Alias)
        valueField = field->SelectExpr.Text().trimmed();
    TFormOQSelectValue picker(FFrame.Window());
    picker.LoadValues(source.Database, source.TableName, source.Alias, valueField, FFrame.Query().DBSession());
    if (multiple)
        picker.LBValue->setSelectionMode(QAbstractItemView::MultiSelection);
    if (picker.ShowModal() == mrOk) {
        if (picker.SelectedNull && edit == CBValue1) {
            // No value equals NULL: the criterion asks IS NULL (IS NOT NULL
            // for "<>") instead of comparing with nothing.
            const int command = CBCommand->currentIndex() + 1 == cmNotEqual ? cmIsNotNull : cmIsNull;
            CBCommand->setCurrentIndex(command - 1);
            CBCommandClick();
            return;
        }
        edit->setText(picker.SelectedValue);
    }
    edit->setFocus();
}

void TWherePage::SBValue1Click()
{
    PickValue(CBValue1, CBCommand->currentIndex() + 1 == cmIn);
}

void TWherePage::SBValue2Click()
{
    PickValue(CBValue2, false);
}
