#include "OQAddTable.h"

#include "AliasFile.h"
#include "Application.h"
#include "BusyCursor.h"
#include "DataSetModel.h"
#include "Exception.h"
#include "OQAliases.h"
#include "OQDatabaseMix.h"
#include "OQTableChoice.h"
#include "OQViewData.h"
#include "Session.h"
#include "Table.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QValidator>

#include <algorithm>
#include <memory>

using namespace orvoquery;

// Typing into the alias edit stops at a number of characters, but an alias
// the dialog proposes is shown whole even when it is longer. QLineEdit's
// maxLength cannot do both: it cuts every text set into the edit, and
// changing it cuts the text already there. So the limit is a validator with
// a ceiling: the limit itself, or the length of a longer text set by the
// program, which typing can shorten but never lengthen again.
class TAliasLengthValidator : public QValidator {
public:
    TAliasLengthValidator(int limit, QObject* parent)
        : QValidator(parent)
        , FLimit(limit)
        , FCeiling(limit)
    {
    }

    // Lets the next text set into the edit keep Length characters.
    void AllowLength(qsizetype length) { FCeiling = std::max<qsizetype>(FLimit, length); }

    State validate(QString& input, int& pos) const override
    {
        if (input.size() > FCeiling) {
            // What was just typed or pasted ends at the cursor: drop as much
            // of it as goes past the ceiling, as a length limit does.
            const qsizetype excess = input.size() - FCeiling;
            if (pos < excess)
                return Invalid;
            input.remove(pos - excess, excess);
            pos -= int(excess);
        }
        FCeiling = std::max<qsizetype>(FLimit, input.size());
        return Acceptable;
    }

private:
    qsizetype FLimit;
    mutable qsizetype FCeiling;
};

int TFormOQAddTable::LastDatabaseIndex = 0;

namespace {

// Between a database's alias and its driver in the database list.
const QString kDriverSeparator = QStringLiteral("    (");

// The sizes the dialog was drawn with; a font that needs more room makes
// the controls, and with them the window, larger.
constexpr int kMargin = 8;
constexpr int kLabelWidth = 52;
constexpr int kFieldWidth = 301;
constexpr int kButtonWidth = 85;
constexpr int kButtonHeight = 25;
constexpr int kClientWidth = 477;
constexpr int kClientHeight = 230;

} // namespace

TFormOQAddTable::TFormOQAddTable(QWidget* owner, TSession* session)
    : TForm(owner)
    , LDB(new QLabel(QStringLiteral("&Database"), this))
    , CBDatabase(new QComboBox(this))
    , Label2(new QLabel(QStringLiteral("&Table"), this))
    , LBTable(new QListWidget(this))
    , Label3(new QLabel(QStringLiteral("&Alias:"), this))
    , EAlias(new QLineEdit(this))
    , BBAdd(new QPushButton(QStringLiteral("&Add"), this))
    , BBClose(new QPushButton(QStringLiteral("&Close"), this))
    , BBHelp(new QPushButton(QStringLiteral("&Help"), this))
    , BBDataBaseFile(new QPushButton(QStringLiteral("Database File..."), this))
    , BBAliases(new QPushButton(QStringLiteral("A&liases..."), this))
    , BBBrow(new QPushButton(QStringLiteral("&Brows data..."), this))
    , ETableFilter(new QLineEdit(this))
    , FSession(session ? session : &Session())
    , FAliasLimit(new TAliasLengthValidator(AliasTypingLimit, this))
{
    setWindowTitle(QStringLiteral("Add Table With BDE"));
    setObjectName(QStringLiteral("FormOQAddTable"));
    // A fixed dialog border: no resizing, no minimize or maximize box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(192, 192, 192));
    // Black captions; a disabled button keeps the style's grey.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::WindowText, Qt::black);
        colours.setColor(group, QPalette::ButtonText, Qt::black);
    }
    setPalette(colours);
    setAutoFillBackground(true);

    const struct {
        QWidget* control;
        const char* name;
    } names[] = {
        {LDB, "LDB"},
        {CBDatabase, "CBDatabase"},
        {Label2, "Label2"},
        {LBTable, "LBTable"},
        {Label3, "Label3"},
        {EAlias, "EAlias"},
        {BBAdd, "BBAdd"},
        {BBClose, "BBClose"},
        {BBHelp, "BBHelp"},
        {BBDataBaseFile, "BBDataBaseFile"},
        {BBAliases, "BBAliases"},
        {BBBrow, "BBBrow"},
        {ETableFilter, "ETableFilter"},
    };
    for (const auto& n : names)
        n.control->setObjectName(QLatin1String(n.name));

    CBDatabase->setEditable(false);
    LBTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of text: the list need not measure thousands
    // of rows one by one to lay them out.
    LBTable->setUniformItemSizes(true);
    EAlias->setValidator(FAliasLimit);
    ETableFilter->setPlaceholderText(QStringLiteral("Filter"));
    ETableFilter->setClearButtonEnabled(true);
    setTabOrder(CBDatabase, ETableFilter);
    setTabOrder(ETableFilter, LBTable);
    LDB->setBuddy(CBDatabase);
    Label2->setBuddy(LBTable);
    Label3->setBuddy(EAlias);
    // Enter anywhere but on another button adds the selected table; Escape
    // is Close (keyPressEvent).
    BBAdd->setDefault(true);
    BBHelp->setEnabled(false);

    OpenDBDlg = DatabaseFileRequest();

    LayOut();

    // A user's choice only: the dialog selects items itself in FormShow and
    // CBDatabaseChange and runs the handlers there once.
    connect(CBDatabase, &QComboBox::activated, this, EventHandler([this](int) { CBDatabaseChange(); }));
    // Moving through the list with the keys proposes the alias as a click
    // does; a click on the selected table proposes its alias again.
    connect(LBTable, &QListWidget::currentRowChanged, this, EventHandler([this](int) { LBTableClick(); }));
    connect(LBTable, &QListWidget::itemClicked, this, EventHandler([this](QListWidgetItem*) { LBTableClick(); }));
    connect(LBTable, &QListWidget::itemDoubleClicked, this,
            EventHandler([this](QListWidgetItem*) { LBTableDblClick(); }));
    connect(ETableFilter, &QLineEdit::textChanged, this, EventHandler([this](const QString&) { FilterTables(true); }));
    connect(BBAdd, &QPushButton::clicked, this, EventHandler([this](bool) { BBAddClick(); }));
    connect(BBClose, &QPushButton::clicked, this, EventHandler([this](bool) { BBCloseClick(); }));
    connect(BBHelp, &QPushButton::clicked, this, EventHandler([this](bool) { BBHelpClick(); }));
    connect(BBDataBaseFile, &QPushButton::clicked, this, EventHandler([this](bool) { BBDataBaseFileClick(); }));
    connect(BBAliases, &QPushButton::clicked, this, EventHandler([this](bool) { BBAliasesClick(); }));
    connect(BBBrow, &QPushButton::clicked, this, EventHandler([this](bool) { BBBrowClick(); }));

    GetDatabaseList(CBDatabase);
}

TFormOQAddTable::~TFormOQAddTable() = default;

void TFormOQAddTable::LayOut()
{
    // Captions on the left of their controls, the buttons in a column at
    // the right: Add, Close and Help at the top, "Database File..." and
    // "Brows data..." at the bottom.
    int labelWidth = kLabelWidth;
    for (const QLabel* label : {LDB, Label2, Label3})
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    int buttonWidth = kButtonWidth;
    int buttonHeight = kButtonHeight;
    for (const QPushButton* button : {BBAdd, BBClose, BBHelp, BBAliases, BBDataBaseFile, BBBrow}) {
        buttonWidth = std::max(buttonWidth, button->sizeHint().width());
        buttonHeight = std::max(buttonHeight, button->sizeHint().height());
    }
    const int lineHeight = std::max({21, CBDatabase->sizeHint().height(), EAlias->sizeHint().height()});

    const int fieldLeft = kMargin + labelWidth + kMargin;
    const int buttonLeft = std::max(fieldLeft + kFieldWidth + 2 * kMargin, kClientWidth - kMargin - buttonWidth);
    const int width = buttonLeft + buttonWidth + kMargin;
    const int step = buttonHeight + 6;
    // Room for both groups of buttons with a gap between them, and for the
    // filter above the list.
    const int filterHeight = lineHeight + kMargin / 2;
    const int height = std::max(kClientHeight, 4 * kMargin + 6 * step) + filterHeight;
    const int fieldWidth = buttonLeft - 2 * kMargin - fieldLeft;

    const auto placeCaption = [&](QLabel* label, const QWidget* control) {
        label->setGeometry(kMargin, control->y() + (lineHeight - label->sizeHint().height()) / 2, labelWidth,
                           label->sizeHint().height());
    };
    CBDatabase->setGeometry(fieldLeft, kMargin, fieldWidth, lineHeight);
    placeCaption(LDB, CBDatabase);
    const int aliasTop = height - kMargin - 4 - lineHeight;
    EAlias->setGeometry(fieldLeft, aliasTop, fieldWidth, lineHeight);
    placeCaption(Label3, EAlias);
    const int filterTop = CBDatabase->geometry().bottom() + 1 + kMargin;
    ETableFilter->setGeometry(fieldLeft, filterTop, fieldWidth, lineHeight);
    const int tableTop = filterTop + filterHeight;
    LBTable->setGeometry(fieldLeft, tableTop, fieldWidth, aliasTop - kMargin - tableTop);
    Label2->setGeometry(kMargin, filterTop + (lineHeight - Label2->sizeHint().height()) / 2, labelWidth,
                        Label2->sizeHint().height());

    BBAdd->setGeometry(buttonLeft, kMargin, buttonWidth, buttonHeight);
    BBClose->setGeometry(buttonLeft, kMargin + step, buttonWidth, buttonHeight);
    BBHelp->setGeometry(buttonLeft, kMargin + 2 * step, buttonWidth, buttonHeight);
    const int lowerBottom = EAlias->geometry().bottom() + 1;
    BBBrow->setGeometry(buttonLeft, lowerBottom - buttonHeight, buttonWidth, buttonHeight);
    BBDataBaseFile->setGeometry(buttonLeft, lowerBottom - buttonHeight - step, buttonWidth, buttonHeight);
    BBAliases->setGeometry(buttonLeft, lowerBottom - buttonHeight - 2 * step, buttonWidth, buttonHeight);

    setFixedSize(width, height);
}

void TFormOQAddTable::GetDatabaseList(QComboBox* items)
{
    // An alias added meanwhile (by oqtool, another window) is offered
    // without restarting; a file that now holds a fault is reported and
    // the aliases known so far stay.
    try {
        FSession->RefreshAliasFile();
    } catch (...) {
        TApplication::HandleException();
    }
    items->clear();
    AliasNames = FSession->GetAliasNames();
    QStringList texts;
    for (const QString& alias : std::as_const(AliasNames)) {
        const QString driver = FSession->GetAliasDriverName(alias);
        texts.append(driver.isEmpty() ? alias : alias + kDriverSeparator + driver + u')');
    }
    const QSignalBlocker quiet(items);
    items->addItems(texts);
    items->setCurrentIndex(-1);
}

QString TFormOQAddTable::GetDatabaseName() const
{
    const int index = CBDatabase->currentIndex();
    return index >= 0 && index < AliasNames.size() ? AliasNames.at(index) : QString();
}

namespace {

// One repaint for a whole list filled anew; restored when the engine fails
// too.
class TFrozen {
public:
    explicit TFrozen(QWidget* widget)
        : FWidget(widget)
    {
        FWidget->setUpdatesEnabled(false);
    }
    ~TFrozen() { FWidget->setUpdatesEnabled(true); }
    TFrozen(const TFrozen&) = delete;
    TFrozen& operator=(const TFrozen&) = delete;

private:
    QWidget* FWidget;
};

// Fills Items with the entries in one insertion: a list of thousands of
// tables is filled again at each key typed into the filter.
void FillTableList(QListWidget* items, const QList<TTableEntry>& entries)
{
    const QSignalBlocker quiet(items);
    items->clear();
    QStringList names;
    names.reserve(entries.size());
    for (const TTableEntry& entry : entries)
        names.append(entry.Name);
    items->addItems(names);
    for (int i = 0; i < entries.size(); ++i) {
        const TTableEntry& entry = entries.at(i);
        QListWidgetItem* item = items->item(i);
        if (entry.View) {
            QFont font = item->font();
            font.setItalic(true);
            item->setFont(font);
            item->setToolTip(QStringLiteral("A view"));
        }
        if (!entry.Readable) {
            // Listed, so that the user knows it is there, but not to be
            // chosen: its rows could not be read.
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
            item->setToolTip(QStringLiteral("You may not read this table"));
        }
    }
}

} // namespace

void TFormOQAddTable::GetTableList(QListWidget* items, const QString& databaseName, const QString& pattern,
                                   bool extensions, bool systemTables)
{
    if (items == LBTable)
        FTableEntries.clear();
    FillTableList(items, {});
    if (databaseName.isEmpty())
        return;
    const TFrozen frozen(items);
    // The hourglass while the engine reads the database.
    const TBusyCursor busy;
    // The engine's patterns are plain wildcards, where "*.*" would ask for
    // a dot in the name and miss the tables listed without extension: "*"
    // is every table.
    const QList<TTableEntry> entries =
        FSession->GetTableEntries(databaseName, pattern.isEmpty() ? QStringLiteral("*") : pattern, extensions,
                                  systemTables);
    if (items != LBTable) {
        FillTableList(items, entries);
        return;
    }
    FTableEntries = entries;
    FilterTables(false);
}

void TFormOQAddTable::FilterTables(bool typed)
{
    // Part of a name, letter case ignored ("sales." finds a schema's
    // tables), or a pattern with * and ? for the whole name.
    const QString filter = ETableFilter->text().trimmed();
    const bool wildcards = filter.contains(u'*') || filter.contains(u'?');
    const QRegularExpression pattern(
        wildcards ? QRegularExpression::wildcardToRegularExpression(filter, QRegularExpression::DefaultWildcardConversion)
                  : QString(),
        QRegularExpression::CaseInsensitiveOption);
    const auto found = [&](const QString& name) {
        return filter.isEmpty() || (wildcards ? pattern.match(name).hasMatch() : name.contains(filter, Qt::CaseInsensitive));
    };
    // The tables that do not match are left out rather than hidden: a list
    // view looks each hidden row up in a list of them, which takes
    // seconds for thousands of tables.
    QList<TTableEntry> shown;
    for (const TTableEntry& entry : std::as_const(FTableEntries)) {
        if (found(entry.Name))
            shown.append(entry);
    }
    const QListWidgetItem* current = LBTable->currentItem();
    const QString chosen = current && current->isSelected() ? current->text() : QString();
    {
        const TFrozen frozen(LBTable);
        FillTableList(LBTable, shown);
        // The chosen table stays chosen while the filter finds it.
        const QSignalBlocker quiet(LBTable);
        for (int i = 0; !chosen.isEmpty() && i < LBTable->count(); ++i) {
            if (LBTable->item(i)->text() == chosen) {
                LBTable->setCurrentRow(i);
                break;
            }
        }
    }
    // Once the user types a filter, the table Add would add is always one
    // the list shows, with its alias.
    current = LBTable->currentItem();
    if (!typed || (current && current->isSelected()))
        return;
    int firstShown = -1;
    for (int i = 0; i < LBTable->count() && firstShown < 0; ++i) {
        if (LBTable->item(i)->flags() & Qt::ItemIsSelectable)
            firstShown = i;
    }
    if (firstShown >= 0) {
        LBTable->setCurrentRow(firstShown);
        LBTable->item(firstShown)->setSelected(true);
    } else {
        LBTable->setCurrentRow(-1);
        EAlias->clear();
    }
}

void TFormOQAddTable::SetAliasText(const QString& text)
{
    FAliasLimit->AllowLength(text.size());
    EAlias->setText(text);
}

QString TFormOQAddTable::SelectedTableName() const
{
    const QListWidgetItem* item = LBTable->currentItem();
    if (!item || !item->isSelected())
        throw EListError(-1);
    return item->text();
}

void TFormOQAddTable::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    if (event->spontaneous())
        return;
    // Showing the window is not stopped by an engine error while listing:
    // the error is reported and the dialog shows what it could list.
    try {
        FormShow();
    } catch (...) {
        TApplication::HandleException();
    }
}

void TFormOQAddTable::FormShow()
{
    // Beside the editor, out of the way of its diagram where the tables
    // will appear: on its right where there is room, else on its left,
    // else at the bottom of the screen, centred across it. Always inside
    // the screen's available area, so that no panel of the desktop covers
    // the buttons.
    if (const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = shown->availableGeometry();
        const QRect frame = frameGeometry();
        QPoint at(area.x() + area.width() / 2 - frame.width() / 2, area.y() + area.height() - frame.height());
        if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible()) {
            const QRect editor = owner->frameGeometry();
            if (editor.right() + frame.width() <= area.right())
                at = QPoint(editor.right() + 1, editor.top());
            else if (editor.left() - frame.width() >= area.left())
                at = QPoint(editor.left() - frame.width(), editor.top());
        }
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
        move(at);
    }
    CBDatabase->setVisible(ShowDatabase);
    LDB->setVisible(ShowDatabase);
    {
        const QSignalBlocker quiet(CBDatabase);
        // An index that no longer names an item selects nothing.
        CBDatabase->setCurrentIndex(CBDatabase->count() > 0 ? LastDatabaseIndex : -1);
    }
    CBDatabaseChange();
}

void TFormOQAddTable::CBDatabaseChange()
{
    GetTableList(LBTable, GetDatabaseName(), QString(), false, true);
    {
        const QSignalBlocker quiet(LBTable);
        LBTable->setCurrentRow(LBTable->count() > 0 ? 0 : -1);
    }
    LBTableClick();
}

void TFormOQAddTable::LBTableClick()
{
    const QListWidgetItem* item = LBTable->currentItem();
    if (!item || !item->isSelected())
        return;
    SetAliasText(ProposeTableAlias(item->text()));
}

void TFormOQAddTable::LBTableDblClick()
{
    BBAddClick();
}

void TFormOQAddTable::BBAddClick()
{
    DatabaseName = GetDatabaseName();
    TableName = SelectedTableName();
    TableAlias = EAlias->text();
    RefuseDatabaseMix();
    // An Access database is one file that the editor opens once; all its
    // further tables must come from the same file, so the database cannot
    // be changed any more.
    if (FSession->GetAliasDriverName(DatabaseName) == QLatin1String("MSACCESS")) {
        ShowDatabase = false;
        CBDatabase->setVisible(false);
        LDB->setVisible(false);
    }
    if (OnAddTable)
        OnAddTable(this);
    else
        done(QDialog::Accepted);
}

void TFormOQAddTable::BBDataBaseFileClick()
{
    // The file dialog takes the dialog's place (which ends its modal run).
    // A file of one table is handed over and the dialog is done; a database
    // of several tables brings the dialog back on them.
    hide();
    try {
        if (ExecuteFileDialog(OpenDBDlg)) {
            if (const QString driver = DatabaseFileDriver(OpenDBDlg.FileName); !driver.isEmpty()) {
                FReopen = true;
                const QString alias = AliasForDatabaseFile(*FSession, OpenDBDlg.FileName, driver, parentWidget());
                if (!alias.isEmpty()) {
                    // Every table of a query on an Access file comes from
                    // that one file.
                    if (!ShowDatabase)
                        CheckOneDatabase(GetDatabaseName(), alias);
                    GetDatabaseList(CBDatabase);
                    LastDatabaseIndex = int(AliasNames.indexOf(alias));
                }
                return;
            }
            const TOQTableChoice chosen = TableOfDatabaseFile(OpenDBDlg.FileName);
            DatabaseName = chosen.Database;
            TableName = chosen.TableName;
            TableAlias = chosen.Alias;
            RefuseDatabaseMix();
            if (OnAddTable)
                OnAddTable(this);
        }
    } catch (...) {
        TApplication::HandleException();
    }
    if (!FReopen)
        done(QDialog::Accepted);
}

void TFormOQAddTable::RefuseDatabaseMix() const
{
    if (!QueryTables)
        return;
    const TOQTableChoice table{DatabaseName, TableName, TableAlias};
    if (const TOQDatabaseMix mix = FindDatabaseMix(*FSession, *QueryTables, &table); !mix.IsNone())
        throw Exception(mix.Message);
}

void TFormOQAddTable::CheckOneDatabase(const QString& database, const QString& alias)
{
    if (alias != database)
        throw Exception(QStringLiteral("Every table of this query comes from %1; a table of %2 cannot be added to it.")
                            .arg(database, alias));
}

int TFormOQAddTable::exec()
{
    int result = QDialog::Rejected;
    do {
        FReopen = false;
        result = TForm::exec();
    } while (FReopen);
    return result;
}

QString TFormOQAddTable::AliasForDatabaseFile(TSession& session, const QString& path, const QString& driver,
                                              QWidget* parent)
{
    if (const QString known = AliasOfDatabaseFile(session, path); !known.isEmpty())
        return known;
    QInputDialog ask(parent);
    ask.setObjectName(QStringLiteral("AliasNameDialog"));
    ask.setWindowTitle(QStringLiteral("Open Database File"));
    ask.setLabelText(QStringLiteral("%1 holds several tables. It is kept in your aliases under the name:")
                         .arg(QFileInfo(path).fileName()));
    ask.setTextValue(ProposeDatabaseAlias(session, path));
    QString name;
    for (;;) {
        if (ask.exec() != QDialog::Accepted)
            return QString();
        name = ask.textValue().trimmed();
        QString problem = TSession::AliasNameProblem(name);
        if (problem.isEmpty() && session.GetAliasNames().contains(name, Qt::CaseInsensitive))
            problem = QStringLiteral("there is an alias %1 already").arg(name);
        if (problem.isEmpty())
            break;
        // The name stays in the box to be mended.
        MessageWarning(QStringLiteral("The name cannot be used: %1.").arg(problem));
    }
    const QMap<QString, QString> params{{QStringLiteral("path"), QFileInfo(path).absoluteFilePath()}};
    // Kept in the alias file, so that a query saved with these tables
    // finds them again; a session without a file keeps it for this run.
    if (!session.AliasFile().isEmpty()) {
        TAliasFile::Add(session.AliasFile(), name, driver, params);
        session.RefreshAliasFile();
    }
    if (!session.IsAlias(name))
        session.AddAlias(name, driver, params);
    return name;
}

void TFormOQAddTable::BBAliasesClick()
{
    const QString shown = GetDatabaseName();
    TFormOQAliases aliases(this, *FSession);
    aliases.ShowModal();
    // The list as the file now has it, on the alias just saved, else on
    // the one shown before (if it is still there).
    GetDatabaseList(CBDatabase);
    const QString wanted = aliases.SavedAlias.isEmpty() || !ShowDatabase ? shown : aliases.SavedAlias;
    {
        const QSignalBlocker quiet(CBDatabase);
        CBDatabase->setCurrentIndex(int(AliasNames.indexOf(wanted)));
    }
    CBDatabaseChange();
}

void TFormOQAddTable::BBBrowClick()
{
    const QString database = GetDatabaseName();
    const QString tableName = SelectedTableName();
    // The table lives only while its rows are shown; it is closed and gone
    // after the viewer, also when it cannot be opened.
    const auto table = std::make_unique<TTable>();
    table->SetDBSession(FSession);
    table->SetDatabaseName(database);
    table->SetTableName(tableName);
    table->Open();
    {
        TFormOQViewData viewer(this);
        viewer.DataSource().SetDataSet(table.get());
        viewer.ShowModal();
    }
    table->Close();
}

void TFormOQAddTable::BBCloseClick()
{
    LastDatabaseIndex = CBDatabase->currentIndex();
    done(QDialog::Rejected);
}

void TFormOQAddTable::BBHelpClick()
{
    Beep();
}

void TFormOQAddTable::keyPressEvent(QKeyEvent* event)
{
    // Escape is the Close button, which remembers the database; only the
    // window's close box leaves without remembering it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (BBClose->isEnabled())
            EventHandler([this] { BBCloseClick(); })();
        return;
    }
    TForm::keyPressEvent(event);
}
