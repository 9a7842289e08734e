/*
 * Builds the link options dialog at fixed pixel positions and keeps its list and join-kind combo
 * box in step with the link lines that Links points to. The caller sets Links and LinkIndex before
 * showing it. showEvent centres the dialog and calls FormShow, which puts one LinkText row per
 * line in the list and selects row LinkIndex. Selecting a row copies that line's names and join
 * kind into the labels and combo box, with FUpdating raised so CBTypeChange ignores that change.
 * Picking a kind writes it into the line at once and rewrites its row. An event filter on the form
 * and its child widgets sends Return, Enter and F1 to the button handlers.
 */
#include "OQLinkOp.h"

#include "Application.h"
#include "OQRecords.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>

#include <algorithm>

using namespace orvoquery;

namespace {

// Rows of a fixed height, for the lists whose height the dialog's layout
// was drawn for.
class TFixedRowDelegate : public QStyledItemDelegate {
public:
    TFixedRowDelegate(int height, QObject* parent)
        : QStyledItemDelegate(parent)
        , FHeight(height)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only the height is fixed: the base delegate still decides the width, so every row is 14
        // pixels tall whatever the font.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), FHeight);
    }

private:
    int FHeight;
};

// Captions size themselves to their text. The sizes given are those of the
// narrower font the layout was drawn with; a wider text grows to the left,
// so the captions keep ending 7 pixels before the controls they name.
QLabel* MakeLabel(const QString& text, const QRect& bounds, QWidget* parent, bool autoSize)
{
    auto* label = new QLabel(text, parent);
    QRect placed = bounds;
    // Example: "From :" is given x 32 and width 29, so it ends at 61. If its text needs 35 pixels,
    // the left edge moves to 32 + 29 - 35 = 26 and the right edge stays at 61, 7 pixels before
    // LForm at 68.
    const int wanted = label->sizeHint().width();
    if (autoSize && wanted > bounds.width())
        placed.setLeft(bounds.x() + bounds.width() - wanted);
    label->setGeometry(placed);
    return label;
}

} // namespace

TFormOQLinkOption::TFormOQLinkOption(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Link Option"));
    setFont(UIFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(colours);
    setFixedSize(519, 349);

    GroupBox1 = new QGroupBox(QStringLiteral("Links"), this);
    GroupBox1->setGeometry(8, 12, 497, 285);
    Label1 = MakeLabel(QStringLiteral("From :"), QRect(32, 24, 29, 14), GroupBox1, true);
    LForm = MakeLabel(QStringLiteral("LForm"), QRect(68, 24, 221, 14), GroupBox1, false);
    Label2 = MakeLabel(QStringLiteral("To :"), QRect(42, 44, 19, 14), GroupBox1, true);
    LTo = MakeLabel(QStringLiteral("LTo"), QRect(68, 44, 221, 14), GroupBox1, false);
    Label3 = MakeLabel(QStringLiteral("With &Join"), QRect(17, 68, 44, 14), GroupBox1, true);
    // Table and field names are shown as they are, never read as markup.
    LForm->setTextFormat(Qt::PlainText);
    LTo->setTextFormat(Qt::PlainText);

    CBType = new QComboBox(GroupBox1);
    CBType->setGeometry(68, 64, 181, 22);
    CBType->setEditable(false);
    // The drop-down rows get the same 14-pixel height as the link list.
    CBType->view()->setItemDelegate(new TFixedRowDelegate(14, CBType));
    CBType->addItems(JoinKindItems());
    // This leaves the box blank until a row is selected. It runs before the currentIndexChanged
    // connection is made below, so it never reaches CBTypeChange.
    CBType->setCurrentIndex(-1);
    Label3->setBuddy(CBType);

    LBLink = new QListWidget(GroupBox1);
    LBLink->setGeometry(12, 96, 473, 181);
    LBLink->setItemDelegate(new TFixedRowDelegate(14, LBLink));
    LBLink->setUniformItemSizes(true);
    LBLink->setSelectionMode(QAbstractItemView::SingleSelection);

    BBOK = new QPushButton(QStringLiteral("&Done"), this);
    BBOK->setGeometry(178, 312, 75, 28);
    BBHelp = new QPushButton(QStringLiteral("&Help"), this);
    BBHelp->setGeometry(266, 312, 75, 28);
    BBHelp->setEnabled(false);

    // Test scripts and accessibility tools find the controls by name.
    setObjectName(QStringLiteral("FormOQLinkOption"));
    for (auto [control, name] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {GroupBox1, "GroupBox1"}, {Label1, "Label1"}, {LForm, "LForm"}, {Label2, "Label2"}, {LTo, "LTo"},
             {Label3, "Label3"}, {CBType, "CBType"}, {LBLink, "LBLink"}, {BBOK, "BBOK"}, {BBHelp, "BBHelp"}})
        control->setObjectName(QLatin1String(name));

    connect(LBLink, &QListWidget::itemSelectionChanged, this, [this] { LBLinkClick(); });
    connect(CBType, &QComboBox::currentIndexChanged, this, [this] { CBTypeChange(); });
    connect(BBOK, &QPushButton::clicked, this, [this] { BBOKClick(); });
    connect(BBHelp, &QPushButton::clicked, this, [this] { BBHelpClick(); });

    // The form sees every key before the control that has the focus, so
    // Enter closes the dialog from any control. The combo box's drop-down
    // list is a window of its own and keeps its keys.
    installEventFilter(this);
    // Only widgets that exist at this point get the filter; a control added later would not see
    // Enter or F1 taken by the form.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->window() == this)
            child->installEventFilter(this);
    }

    FormCreate();
}

void TFormOQLinkOption::FormCreate()
{
    Links = nullptr;
    LinkIndex = -1;
}

QString TFormOQLinkOption::LinkText(const TOQLinkLine& line)
{
    // JoinKind indexes this table directly: kinds up to jkNotEqual use it as an infix operator,
    // and kinds up to jkRightOuter use it as a prefix.
    static const char* const operators[] = {
        " = ", " > ", " < ", " >= ", " <= ", " <> ", " LEFT OUTER JOIN ON ", " RIGHT OUTER JOIN ON ",
    };
    const QString from = line.FromAlias + QLatin1Char('.') + line.FromField;
    const QString to = line.ToAlias + QLatin1Char('.') + line.ToField;
    if (line.JoinKind <= jkNotEqual)
        return from + QLatin1String(operators[line.JoinKind]) + to;
    if (line.JoinKind <= jkRightOuter)
        return QLatin1String(operators[line.JoinKind]) + from + QStringLiteral(" = ") + to;
    // A kind beyond jkRightOuter has no text, so the row shows only the To side, for example
    // "B.y".
    return to;
}

int TFormOQLinkOption::SelectedRow() const
{
    const QListWidgetItem* current = LBLink->currentItem();
    // Besides an empty selection, a missing Links list also yields -1, so the handlers never
    // dereference a null Links.
    if (!current || !current->isSelected() || !Links)
        return -1;
    const int row = LBLink->currentRow();
    // The list can hold more rows than Links has lines if Links shrank after FormShow; such rows
    // count as unselected.
    return row < int(Links->size()) ? row : -1;
}

void TFormOQLinkOption::FormShow()
{
    LBLink->clear();
    if (Links) {
        QStringList rows;
        for (const auto& line : *Links)
            rows.append(LinkText(*line));
        LBLink->addItems(rows);
    }
    // An out-of-range LinkIndex, including the default -1, leaves the list with no selection.
    if (LinkIndex >= 0 && LinkIndex < LBLink->count()) {
        LBLink->setCurrentRow(LinkIndex);
        LBLinkClick();
    }
}

bool TFormOQLinkOption::FormKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        BBOKClick();
        return true;
    }
    if (key == Qt::Key_F1) {
        // The Help button is disabled, yet its key still answers.
        BBHelpClick();
        return true;
    }
    return false;
}

void TFormOQLinkOption::LBLinkClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const TOQLinkLine& line = *(*Links)[size_t(row)];
    LForm->setText(line.FromAlias + QLatin1Char('.') + line.FromField);
    LTo->setText(line.ToAlias + QLatin1Char('.') + line.ToField);
    FUpdating = true;
    // A kind the combo box has no item for shows as blank (-1). FUpdating makes the
    // currentIndexChanged this triggers skip CBTypeChange, so reading a line never writes it back.
    CBType->setCurrentIndex(line.JoinKind <= jkRightOuter ? int(line.JoinKind) : -1);
    FUpdating = false;
}

void TFormOQLinkOption::CBTypeChange()
{
    if (FUpdating)
        return;
    const int row = SelectedRow();
    const int kind = CBType->currentIndex();
    // A blank combo box (index -1) writes nothing, so a line whose kind has no item keeps that
    // kind.
    if (row < 0 || kind < 0)
        return;
    TOQLinkLine& line = *(*Links)[size_t(row)];
    // The new kind goes straight into the diagram's line; closing the dialog undoes nothing.
    line.JoinKind = uint8_t(kind);
    LBLink->item(row)->setText(LinkText(line));
}

void TFormOQLinkOption::BBOKClick()
{
    accept();
}

void TFormOQLinkOption::BBHelpClick()
{
    if (OnBeep)
        OnBeep();
    else
        QApplication::beep();
}

void TFormOQLinkOption::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows that come from outside the application, such as a restore from minimised, keep the
    // dialog's place and the list's current selection.
    if (event->spontaneous())
        return;
    if (QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
    FormShow();
}

bool TFormOQLinkOption::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the key, so the control with the focus never receives Return, Enter
    // or F1.
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}
