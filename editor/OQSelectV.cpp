#include "OQSelectV.h"

#include "BusyCursor.h"
#include "Field.h"
#include "OQTableChoice.h"
#include "Session.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

using namespace orvoquery;

namespace {

// The sizes the dialog was drawn with; a font that needs more room makes
// the controls, and with them the window, larger.
constexpr int kClientWidth = 257;
constexpr int kClientHeight = 298;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
// A font so large that the list would be shorter makes the window taller.
constexpr int kMinListHeight = 200;

// Kinds whose values are SQL numbers and go into a criterion as they are.
// The engine's drivers report word and auto-increment columns as integers
// and fixed-length bytes as bytes, so those are covered here too. A 64-bit
// integer is quoted: the criterion compares it as text, which holds every
// digit where a number could be rounded on the way.
bool IsNumericKind(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftBoolean:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftBytes: return true;
    default: return false;
    }
}

// An SQL text literal: an apostrophe inside would end it early, so it is
// written twice.
QString QuotedLiteral(QString text)
{
    return u'\'' + text.replace(u'\'', QLatin1String("''")) + u'\'';
}

bool IsDirectory(const QString& database)
{
    return database.endsWith(u'/') || database.endsWith(u'\\');
}

// The FROM line that names the table to the engine. A table picked as a
// file of a directory is named by its path as an SQL text literal, the way
// SQL generation names it in the query's own FROM, so the picker reads
// exactly the file the query will read. Access tables are named in
// brackets inside the query's database, all others as ':ALIAS:TABLE'; in
// each form the closing character is doubled inside the name, so no name
// can end the reference early.
QString SourceLine(TSession& session, TQuery& query, const QString& database, const QString& tableName,
                   const QString& alias)
{
    if (IsDirectory(database))
        return QLatin1String("FROM ") + TableFileLiteral(database, tableName) + u' ' + alias;
    if (session.GetAliasDriverName(database) == QLatin1String("MSACCESS")) {
        query.SetDatabaseName(database);
        return QLatin1String("FROM [") + QString(tableName).replace(u']', QLatin1String("]]")) + u']' + alias;
    }
    return QLatin1String("FROM ") + QuotedLiteral(u':' + database + u':' + tableName) + u' ' + alias;
}

// The line that shows a value. Dates and times are written as the engine
// writes their literals (ISO 8601), whatever the user's regional settings:
// a picked date must match the stored dates when it comes back in a
// criterion. A value that the database holds as text of another form
// (SQLite does not enforce a column's type) is listed as it is stored, so
// that it matches itself. NULL is an empty line.
QString LineOf(const TField& field)
{
    switch (field.DataType()) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: {
        const QVariant value = field.Value();
        return value.typeId() == QMetaType::QString ? value.toString() : field.DisplayText();
    }
    default: return field.AsString();
    }
}

// Redrawing of a widget suspended for a scope, resumed also when the work
// inside fails.
class TRedrawSuspended {
public:
    explicit TRedrawSuspended(QWidget* widget)
        : FWidget(widget)
    {
        FWidget->setUpdatesEnabled(false);
    }
    ~TRedrawSuspended() { FWidget->setUpdatesEnabled(true); }
    TRedrawSuspended(const TRedrawSuspended&) = delete;
    TRedrawSuspended& operator=(const TRedrawSuspended&) = delete;

private:
    QWidget* FWidget;
};

} // namespace

TFormOQSelectValue::TFormOQSelectValue(QWidget* owner)
    : TForm(owner)
    , LValue(new QLabel(this))
    , LBValue(new QListWidget(this))
    , BBOK(new QPushButton(QStringLiteral("&OK"), this))
    , BBCancel(new QPushButton(QStringLiteral("&Cancel"), this))
    , BBHelp(new QPushButton(QStringLiteral("&Help"), this))
{
    setWindowTitle(QStringLiteral("Select Value"));
    setObjectName(QStringLiteral("FormOQSelectValue"));
    // A fixed dialog border: no resizing, no minimize or maximize box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    LValue->setObjectName(QStringLiteral("LValue"));
    LBValue->setObjectName(QStringLiteral("LBValue"));
    BBOK->setObjectName(QStringLiteral("BBOK"));
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    BBHelp->setObjectName(QStringLiteral("BBHelp"));

    // Black captions; a disabled button keeps the style's grey.
    QPalette captions = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        captions.setColor(group, QPalette::ButtonText, Qt::black);
    for (QPushButton* button : {BBOK, BBCancel, BBHelp})
        button->setPalette(captions);

    LValue->setAlignment(Qt::AlignCenter);
    LBValue->setSelectionMode(QAbstractItemView::SingleSelection);
    // Enter anywhere but on another button is OK; Escape and the close box
    // come to reject, which is Cancel.
    BBOK->setDefault(true);
    BBHelp->setEnabled(false);

    LayOut();

    connect(BBOK, &QPushButton::clicked, this, EventHandler([this](bool) { BBOKClick(); }));
    connect(BBCancel, &QPushButton::clicked, this, EventHandler([this](bool) { BBCancelClick(); }));
    connect(BBHelp, &QPushButton::clicked, this, EventHandler([this](bool) { BBHelpClick(); }));
    connect(LBValue, &QListWidget::itemDoubleClicked, this, EventHandler([this](QListWidgetItem*) { BBOKClick(); }));
}

TFormOQSelectValue::~TFormOQSelectValue() = default;

void TFormOQSelectValue::LayOut(int valuesWidth)
{
    // The label across the top, the list below it and the three buttons
    // side by side at the bottom, spread over the width.
    int buttonWidth = kButtonWidth;
    int buttonHeight = kButtonHeight;
    for (const QPushButton* button : {BBOK, BBCancel, BBHelp}) {
        // Room for the caption with the style's margins; the style's own
        // minimum width for a button would not leave three in the window.
        const int captionWidth =
            button->fontMetrics().horizontalAdvance(button->text().remove(u'&')) + 2 * kMargin;
        buttonWidth = std::max(buttonWidth, captionWidth);
        buttonHeight = std::max(buttonHeight, button->sizeHint().height());
    }
    int width = std::max(kClientWidth, 3 * buttonWidth + 4 * kMargin);
    if (valuesWidth > 0) {
        // Wide enough to read the widest value whole (a uuid, a long name),
        // within most of the screen.
        const int listWidth = valuesWidth + 2 * LBValue->frameWidth() + 8 +
                              LBValue->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, LBValue);
        const QScreen* screen = this->screen();
        const int most = screen ? screen->availableGeometry().width() * 4 / 5 : 1024;
        width = std::max(width, std::min(listWidth + 2 * kMargin, most));
    }
    const int labelHeight = LValue->fontMetrics().height();
    const int listTop = kMargin + labelHeight + kMargin / 2;
    const int buttonTop = std::max(kClientHeight - kMargin - buttonHeight, listTop + kMinListHeight + kMargin);
    const int height = buttonTop + buttonHeight + kMargin;

    LValue->setGeometry(kMargin, kMargin, width - 2 * kMargin, labelHeight);
    LBValue->setGeometry(kMargin, listTop, width - 2 * kMargin, buttonTop - kMargin - listTop);
    const int gap = (width - 3 * buttonWidth) / 4;
    int left = gap;
    for (QPushButton* button : {BBOK, BBCancel, BBHelp}) {
        button->setGeometry(left, buttonTop, buttonWidth, buttonHeight);
        left += buttonWidth + gap;
    }
    SetClientSizeCentred(width, height);
    setFixedSize(width, height);
}

void TFormOQSelectValue::LoadValues(const QString& database, const QString& tableName, const QString& alias,
                                    const QString& valueField, TSession* session)
{
    TSession& engine = session ? *session : Session();
    LValue->setText(QStringLiteral("Select value"));
    ValueField = valueField;
    LBValue->clear();
    ValueQuery = std::make_unique<TQuery>();
    ValueQuery->SetDBSession(&engine);
    // In the column's own order, as a user looks for a value.
    ValueQuery->SQL().Assign({QStringLiteral("SELECT DISTINCT"), u'\t' + valueField,
                              SourceLine(engine, *ValueQuery, database, tableName, alias),
                              QStringLiteral("ORDER BY 1")});

    const TBusyCursor busy;
    // The data set reads rows only as they are asked for, and the list is
    // full after MaxValues of them: a column of millions of values costs
    // no more than a short one, as long as the engine can hand out the
    // first rows before it has seen the whole table.
    ValueQuery->Open();
    TField* field = ValueQuery->Fields(0);
    if (!field)
        return;
    const TRedrawSuspended frozen(LBValue);
    switch (field->DataType()) {
    case TFieldType::ftDate: field->DisplayFormat = QStringLiteral("yyyy-MM-dd"); break;
    case TFieldType::ftTime: field->DisplayFormat = QStringLiteral("HH:mm:ss"); break;
    case TFieldType::ftDateTime: field->DisplayFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss"); break;
    default: break;
    }
    QStringList lines;
    QList<int> nulls;
    while (!ValueQuery->Eof()) {
        if (field->IsNull())
            nulls.append(int(lines.size()));
        lines.append(LineOf(*field));
        if (lines.size() >= MaxValues)
            break;
        ValueQuery->Next();
    }
    LBValue->addItems(lines);
    for (int row : nulls)
        LBValue->item(row)->setData(Qt::UserRole, true);
    int widest = 0;
    for (const QString& line : std::as_const(lines))
        widest = std::max(widest, LBValue->fontMetrics().horizontalAdvance(line));
    LayOut(widest);
}

void TFormOQSelectValue::BBOKClick()
{
    SelectedValue.clear();
    SelectedNull = false;
    const auto isNull = [](const QListWidgetItem* item) { return item->data(Qt::UserRole).toBool(); };
    // The result has the one column; it is looked up by name, and when the
    // name is written differently from the result's (quoted, say), that
    // column is still the one.
    TFieldType type = TFieldType::ftUnknown;
    if (ValueQuery) {
        const TField* field = ValueQuery->FindField(ValueField);
        if (!field)
            field = ValueQuery->Fields(0);
        if (field)
            type = field->DataType();
    }
    const bool numeric = IsNumericKind(type);
    const auto criterionValue = [numeric](const QString& line) { return numeric ? line : QuotedLiteral(line); };

    const QListWidgetItem* current = LBValue->currentItem();
    const QAbstractItemView::SelectionMode mode = LBValue->selectionMode();
    if (!current) {
        // Nothing chosen: an empty value.
    } else if (mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection ||
               mode == QAbstractItemView::ContiguousSelection) {
        // In the order of the list, whatever the order of the clicks.
        for (int i = 0; i < LBValue->count(); ++i) {
            const QListWidgetItem* item = LBValue->item(i);
            if (!item->isSelected() || isNull(item))
                continue;
            if (!SelectedValue.isEmpty())
                SelectedValue += QLatin1String(" , ");
            SelectedValue += criterionValue(item->text());
        }
    } else if (current->isSelected()) {
        // The list makes its first line current when it gets the focus,
        // without selecting it; only a selected line is a choice.
        if (isNull(current))
            SelectedNull = true;
        else
            SelectedValue = criterionValue(current->text());
    }
    done(QDialog::Accepted);
}

void TFormOQSelectValue::BBCancelClick()
{
    SelectedValue.clear();
    SelectedNull = false;
    QDialog::reject();
}

void TFormOQSelectValue::BBHelpClick()
{
    Beep();
}

void TFormOQSelectValue::reject()
{
    BBCancelClick();
}
