#include "QueryEditor.h"

#include "Application.h"
#include "BusyCursor.h"
#include "DataSetModel.h"
#include "DragListBox.h"
#include "EditorUndo.h"
#include "Exception.h"
#include "Field.h"
#include "FieldsPage.h"
#include "GroupsPage.h"
#include "LongWork.h"
#include "Memo.h"
#include "OQDatabaseMix.h"
#include "OQEditing.h"
#include "OQFault.h"
#include "OQImportSQL.h"
#include "OQLinkCtrl.h"
#include "OQLinkProposals.h"
#include "OQTableChoice.h"
#include "OQViewData.h"
#include "OQViewText.h"
#include "OrvoQuery.h"
#include "RadioGroup.h"
#include "Session.h"
#include "Stream.h"
#include "SortsPage.h"
#include "StringList.h"
#include "Table.h"
#include "TablesPage.h"
#include "WherePage.h"

#include <QAction>
#include <QDataStream>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cstring>
#include <optional>
#include <tuple>

using namespace orvoquery;

namespace {

// A list box refilled in one update, so it repaints once.
void FillList(QListWidget* list, const QStringList& lines)
{
    list->setUpdatesEnabled(false);
    list->clear();
    list->addItems(lines);
    list->setUpdatesEnabled(true);
}

QString TabCaption(const QTabWidget* notebook, int index)
{
    return notebook->tabText(index).remove(u'&');
}

QPushButton* Button(const QString& caption, const char* name)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

TFormQuery::TFormQuery(QWidget* owner)
    : TForm(owner), WorkQueryObject(std::make_unique<TOrvoQuery>()), TNotebook(new QTabWidget),
      TablesPage(new TTablesPage(*this)), TableLinksPage(new QWidget), FieldsPage(new TFieldsPage(*this)),
      WherePage(new TWherePage(*this)), GroupsPage(new TGroupsPage(*this)), SortsPage(new TSortsPage(*this)),
      LinkCtrl(new TOQLinkCtrl), BBDeleteLink(Button(QStringLiteral("&Delete"), "BBDeleteLink")),
      BBOptionLine(Button(QStringLiteral("&Option"), "BBOptionLine")),
      BBArrange(Button(QStringLiteral("&Arrange"), "BBArrange")),
      LProposeLinks(new QLabel(QStringLiteral("Propose &links:"))), CBProposeLinks(new QComboBox),
      BBViewData(Button(QStringLiteral("&Brows Data"), "BBViewData")),
      BBViewSQL(Button(QStringLiteral("View SQL"), "BBViewSQL")), BBOK(Button(QStringLiteral("&OK"), "BBOK")),
      BBCancel(Button(QStringLiteral("&Cancel"), "BBCancel")), BBHelp(Button(QStringLiteral("&Help"), "BBHelp")),
      BBImportSQL(Button(QStringLiteral("Import SQL..."), "BBImportSQL")), BBUndo(new QToolButton), BBRedo(new QToolButton), UndoAction(new QAction(QStringLiteral("Undo"), this)),
      RedoAction(new QAction(QStringLiteral("Redo"), this)),
      Undo(new TEditorUndo(
          this, [this] { return CaptureState(); }, [this] { return StateFingerprint(); },
          [this](const TEditorState& state, int page) { ShowState(state, page); }))
{
    setObjectName(QStringLiteral("FormQuery"));
    // A fixed dialog border: no resizing, no minimize or maximize box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    TNotebook->setObjectName(QStringLiteral("TNotebook"));
    TablesPage->setObjectName(QStringLiteral("Tables"));
    TableLinksPage->setObjectName(QStringLiteral("TableLinks"));
    FieldsPage->setObjectName(QStringLiteral("Fields"));
    WherePage->setObjectName(QStringLiteral("Where"));
    GroupsPage->setObjectName(QStringLiteral("Groups"));
    SortsPage->setObjectName(QStringLiteral("Sorts"));
    LinkCtrl->setObjectName(QStringLiteral("LinkCtrl"));

    TNotebook->addTab(TablesPage, QStringLiteral("Tables"));
    TNotebook->addTab(TableLinksPage, QStringLiteral("Table Links"));
    TNotebook->addTab(FieldsPage, QStringLiteral("Fields"));
    TNotebook->addTab(WherePage, QStringLiteral("Where"));
    TNotebook->addTab(GroupsPage, QStringLiteral("Groups"));
    TNotebook->addTab(SortsPage, QStringLiteral("Sorts"));
    TNotebook->setMinimumSize(602, 369);

    // The diagram fills the Table Links page above its three buttons.
    LinkCtrl->SetColor(QColor(192, 192, 192));
    LinkCtrl->SetFieldHeight(129);
    LinkCtrl->SetFieldWidth(120);
    LinkCtrl->setMinimumSize(581, 289);
    BBDeleteLink->setEnabled(false);
    auto* linkButtons = new QHBoxLayout;
    linkButtons->addWidget(BBDeleteLink);
    linkButtons->addWidget(BBOptionLine);
    linkButtons->addWidget(BBArrange);
    linkButtons->addStretch();
    LProposeLinks->setObjectName(QStringLiteral("LProposeLinks"));
    LProposeLinks->setBuddy(CBProposeLinks);
    CBProposeLinks->setObjectName(QStringLiteral("CBProposeLinks"));
    CBProposeLinks->addItem(QStringLiteral("From keys and key names"), int(TOQLinkProposals::KeysAndNames));
    CBProposeLinks->addItem(QStringLiteral("From declared keys only"), int(TOQLinkProposals::DeclaredKeys));
    CBProposeLinks->addItem(QStringLiteral("None"), int(TOQLinkProposals::None));
    CBProposeLinks->setToolTip(QStringLiteral(
        "A table added is linked to the tables already there by the foreign keys its database declares, or "
        "else, with key names, by a field named like one other table's primary key"));
    CBProposeLinks->setCurrentIndex(CBProposeLinks->findData(int(StoredLinkProposals())));
    connect(CBProposeLinks, &QComboBox::currentIndexChanged, this,
            [this] { StoreLinkProposals(LinkProposals()); });
    linkButtons->addWidget(LProposeLinks);
    linkButtons->addWidget(CBProposeLinks);
    auto* linksLayout = new QVBoxLayout(TableLinksPage);
    linksLayout->addWidget(LinkCtrl, 1);
    linksLayout->addLayout(linkButtons);

    // Ctrl+Tab and Ctrl+Shift+Tab turn the page from any control: a combo
    // box with the focus would take them for itself, and the notebook
    // would never hear of them.
    const auto turnPage = [this](const QList<QKeySequence>& keys, int step) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, [this, step] {
            const int count = TNotebook->count();
            SetPageIndex((TNotebook->currentIndex() + step + count) % count);
        });
        addAction(action);
    };
    turnPage({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1);
    turnPage({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
              QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
             -1);

    BBOK->setDefault(true);
    BBHelp->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    // Undo and redo on every page, named by what they take back.
    UndoAction->setShortcut(QKeySequence::Undo);
    RedoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (auto [action, button, name, icon] :
         {std::tuple{UndoAction, BBUndo, "BBUndo", QStyle::SP_ArrowBack},
          std::tuple{RedoAction, BBRedo, "BBRedo", QStyle::SP_ArrowForward}}) {
        action->setEnabled(false);
        action->setIcon(style()->standardIcon(icon));
        addAction(action);
        button->setObjectName(QLatin1String(name));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        buttons->addWidget(button);
    }
    const auto describe = [](QAction* action, const QString& what, const QString& keys) {
        action->setToolTip(what.isEmpty() ? action->text() + u' ' + keys
                                          : action->text() + QStringLiteral(" the ") + what + u' ' + keys);
    };
    connect(&Undo->Stack(), &QUndoStack::canUndoChanged, UndoAction, &QAction::setEnabled);
    connect(&Undo->Stack(), &QUndoStack::canRedoChanged, RedoAction, &QAction::setEnabled);
    connect(&Undo->Stack(), &QUndoStack::undoTextChanged, this,
            [this, describe](const QString& what) { describe(UndoAction, what, QStringLiteral("(Ctrl+Z)")); });
    connect(&Undo->Stack(), &QUndoStack::redoTextChanged, this,
            [this, describe](const QString& what) { describe(RedoAction, what, QStringLiteral("(Ctrl+Shift+Z)")); });
    describe(UndoAction, QString(), QStringLiteral("(Ctrl+Z)"));
    describe(RedoAction, QString(), QStringLiteral("(Ctrl+Shift+Z)"));
    buttons->addWidget(BBImportSQL);
    connect(BBImportSQL, &QPushButton::clicked, this, EventHandler([this](bool) { BBImportSQLClick(); }));
    connect(UndoAction, &QAction::triggered, this, EventHandler([this](bool) { Undo->Undo(); }));
    connect(RedoAction, &QAction::triggered, this, EventHandler([this](bool) { Undo->Redo(); }));
    buttons->addStretch();
    for (QPushButton* button : {BBViewData, BBViewSQL, BBOK, BBCancel, BBHelp}) {
        button->setMinimumWidth(75);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TNotebook, 1);
    layout->addLayout(buttons);

    // Centred, at the size the user last left it in this program; never
    // smaller than its starting size (larger only where the font needs
    // more room), so the diagram, the lists and the trees take the room.
    const QSize size = layout->sizeHint().expandedTo(QSize(620, 428));
    setMinimumSize(size);
    const QSize kept = ProgramSettings()->value(QStringLiteral("QueryEditor/Size")).toSize();
    const QSize shown = kept.isValid() ? kept.expandedTo(size) : size;
    SetClientSizeCentred(shown.width(), shown.height());

    // Lines can run long; the list scrolls sideways to read them.
    WherePage->LBSelect->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TNotebook->setCurrentIndex(pgTables);
    setWindowTitle(TabCaption(TNotebook, pgTables));

    connect(TNotebook, &QTabWidget::currentChanged, this, EventHandler([this](int index) { TNotebookChange(index); }));
    connect(BBOK, &QPushButton::clicked, this, EventHandler([this](bool) { BBOKClick(); }));
    connect(BBCancel, &QPushButton::clicked, this, EventHandler([this](bool) { BBCancelClick(); }));
    connect(BBViewSQL, &QPushButton::clicked, this, EventHandler([this](bool) { BBViewSQLClick(); }));
    connect(BBViewData, &QPushButton::clicked, this, EventHandler([this](bool) { BBViewDataClick(); }));
    connect(BBDeleteLink, &QPushButton::clicked, this, EventHandler([this](bool) { BBDeleteLinkClick(); }));
    connect(BBOptionLine, &QPushButton::clicked, this, EventHandler([this](bool) { BBOptionLineClick(); }));
    connect(BBArrange, &QPushButton::clicked, this, EventHandler([this](bool) { BBArrangeClick(); }));
    LinkCtrl->OnSelectLinkEvent = [this](QObject* sender, bool bSelect) { LinkCtrlSelectLinkEvent(sender, bSelect); };
}

void TFormQuery::hideEvent(QHideEvent* event)
{
    if (!isMaximized() && !isMinimized())
        ProgramSettings()->setValue(QStringLiteral("QueryEditor/Size"), size());
    TForm::hideEvent(event);
}

TFormQuery::~TFormQuery()
{
    // Its stack tells the buttons of its last texts as it goes.
    delete Undo;
    // The table windows go before the tables they show.
    delete LinkCtrl;
    FreeFieldCache();
}

void TFormQuery::SetPageIndex(int pageIndex)
{
    if (pageIndex >= 0 && pageIndex < TNotebook->count())
        TNotebook->setCurrentIndex(pageIndex);
}

bool TFormQuery::Execute()
{
    return ShowModal() == mrOk;
}

void TFormQuery::SetParentWindow(QWidget* parent)
{
    // A dialog keeps its window flags as a child window of Parent.
    setParent(parent, windowFlags());
    setWindowModality(Qt::WindowModal);
}

void TFormQuery::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TFormQuery::FormShow()
{
    // A table that cannot be opened today (a missing file, an alias that
    // is gone) must not cost the definition anything: it stays in the
    // list, its links stay, and every later step runs. The user hears of
    // each such table once, after the window is up.
    const QStringList failures = LoadFieldCache();

    UpdateDatabaseChoice();
    ShowDefinition();
    // Windows the query file placed go where they were; the others stay
    // where the diagram put them.
    for (const TOQTablePlace& place : Query().TablePlaces()) {
        // A place no diagram makes (a damaged file) is passed over.
        const QRect sane(0, 0, 100000, 100000);
        if (TQueryField* window = LinkCtrl->TableWindow(place.Alias);
            window && place.Bounds.isValid() && sane.contains(place.Bounds))
            window->setGeometry(place.Bounds);
    }
    LinkCtrl->RefreshLinks();
    setWindowTitle(TabCaption(TNotebook, TNotebook->currentIndex()));
    Undo->Start();

    if (!failures.isEmpty()) {
        QTimer::singleShot(0, this, [failures] {
            if (TApplication* application = TApplication::Instance())
                application->ShowException(failures.join(u'\n'));
        });
    }
}

TOQLinkProposals TFormQuery::LinkProposals() const
{
    return TOQLinkProposals(CBProposeLinks->currentData().toInt());
}

namespace {

const QString kLinkProposalsKey = QStringLiteral("QueryEditor/LinkProposals");
// Where builds that only turned proposals on or off keep that choice.
const QString kProposeLinksKey = QStringLiteral("QueryEditor/ProposeLinks");

const std::pair<TOQLinkProposals, QLatin1String> kLinkProposalWords[] = {
    {TOQLinkProposals::KeysAndNames, QLatin1String("names")},
    {TOQLinkProposals::DeclaredKeys, QLatin1String("keys")},
    {TOQLinkProposals::None, QLatin1String("none")},
};

} // namespace

TOQLinkProposals TFormQuery::StoredLinkProposals()
{
    const auto settings = ProgramSettings();
    const QString word = settings->value(kLinkProposalsKey).toString();
    for (const auto& [choice, stored] : kLinkProposalWords) {
        if (word == stored)
            return choice;
    }
    // Proposals turned off in an older build stay off; on, they were
    // from keys and names.
    return settings->value(kProposeLinksKey, true).toBool() ? TOQLinkProposals::KeysAndNames
                                                            : TOQLinkProposals::None;
}

void TFormQuery::StoreLinkProposals(TOQLinkProposals choice)
{
    const auto settings = ProgramSettings();
    for (const auto& [known, stored] : kLinkProposalWords) {
        if (known == choice)
            settings->setValue(kLinkProposalsKey, stored);
    }
    // An older build of the program reads its own on-or-off: off only
    // when there are none.
    settings->setValue(kProposeLinksKey, choice != TOQLinkProposals::None);
}

void TFormQuery::ProposeLinks(const QString& alias)
{
    if (LinkProposals() == TOQLinkProposals::None)
        return;
    const TOQList& tables = Query().OQTables();
    QList<TOQKeyedTable> keyed;
    TOQKeyedTable added;
    for (int t = 0; t < tables.Count(); ++t) {
        const TOQTableRec table = tables.Read<TOQTableRec>(t);
        TOQKeyedTable entry{table.Alias.Text(), table.Database.Text(), table.TableName.Text(), {}, {}};
        // A table the cache could not read has neither fields nor keys.
        if (TOQTableFieldsRec* cached = FieldNamesOf(entry.Alias); cached && cached->Table) {
            entry.Fields = cached->Table->Structure();
            entry.Keys = FKeys.value(entry.Alias);
        }
        if (entry.Alias == alias)
            added = entry;
        else
            keyed.append(std::move(entry));
    }
    if (added.Alias.isEmpty())
        return;
    const QList<TOQProposedLink> proposed = ::ProposeLinks(keyed, added, LinkProposals());
    if (proposed.isEmpty())
        return;
    for (const TOQProposedLink& link : proposed) {
        TOQLinkLine line;
        line.JoinKind = jkEqual;
        line.FromAlias = link.FromAlias;
        line.FromField = link.FromField;
        line.ToAlias = link.ToAlias;
        line.ToField = link.ToField;
        LinkCtrl->AddLinkLine(line);
    }
    LinkCtrl->RefreshLinks();
}

void TFormQuery::UpdateDatabaseChoice()
{
    const TOQList& tables = Query().OQTables();
    if (tables.Count() == 0)
        return;
    const TOQTableRec first = tables.Read<TOQTableRec>(0);
    if (first.Database.IsEmpty() || first.IsDirectory())
        return;
    try {
        if (Query().DBSession()->GetAliasDriverName(first.Database.Text()) == QLatin1String("MSACCESS"))
            FCanChooseDatabase = false;
    } catch (const Exception&) {
        // An alias that is gone was reported with its table.
    }
}

void TFormQuery::BBImportSQLClick()
{
    TFormOQImportSQL dialog(this, Query().DBSession());
    dialog.MemoSQL->setPlainText(FImportText);
    dialog.MemoSQL->moveCursor(QTextCursor::End);
    const bool imported = dialog.ShowModal() == mrOk;
    // Kept also when the dialog was closed: nothing typed is lost.
    FImportText = dialog.MemoSQL->toPlainText();
    if (!imported)
        return;
    const TOrvoQuery& definition = dialog.Result();
    TEditorState state;
    state.Tables = definition.OQTables().Snapshot();
    state.Links = definition.OQTableLinks().Snapshot();
    state.Fields = definition.OQFields().Snapshot();
    state.Criterias = definition.OQCriterias().Snapshot();
    state.Groups = definition.OQGroups().Snapshot();
    state.Sorts = definition.OQSorts().Snapshot();
    state.Duplicate = definition.Duplicate();
    ShowState(state, pgTables);
    UpdateDatabaseChoice();
}

void TFormQuery::ShowDefinition()
{
    TOrvoQuery& query = Query();
    const TOQList& tables = query.OQTables();
    QStringList aliases;
    for (int i = 0; i < tables.Count(); ++i) {
        const TOQTableRec table = tables.Read<TOQTableRec>(i);
        ShowTable(table.Alias.Text(), table.Database.Text(), table.TableName.Text());
        aliases.append(table.Alias.Text());
    }
    FillList(TablesPage->LBTable, aliases);

    const TOQList& links = query.OQTableLinks();
    for (int i = 0; i < links.Count(); ++i) {
        const TOQLinkRec link = links.Read<TOQLinkRec>(i);
        TOQLinkLine line;
        line.JoinKind = link.JoinKind;
        line.FromAlias = link.FromAlias.Text();
        line.FromField = link.FromField.Text();
        line.ToAlias = link.ToAlias.Text();
        line.ToField = link.ToField.Text();
        LinkCtrl->AddLinkLine(line);
    }
    LinkCtrl->RefreshLinks();
    RefreshLists();
    UpdateRemoveButtons();
    UpdateFieldButtons();
    UpdateLinkButtons();
    if (TNotebook->currentIndex() == pgFields)
        RefreshColumnLists();
    TablesPage->CBRemove->setChecked(query.Duplicate());
}

TEditorState TFormQuery::CaptureState()
{
    const TOrvoQuery& query = Query();
    TEditorState state;
    state.Tables = query.OQTables().Snapshot();
    TOQList links(sizeof(TOQLinkRec));
    for (int i = 0; i < LinkCtrl->LinkLineCount(); ++i) {
        TOQLinkLine line;
        if (LinkCtrl->GetLinkLine(i, line)) {
            const auto link = MakeLinkRec(line.JoinKind, line.FromAlias, line.FromField, line.ToAlias, line.ToField);
            links.Add(&link);
        }
    }
    state.Links = links.Snapshot();
    state.Fields = query.OQFields().Snapshot();
    state.Criterias = query.OQCriterias().Snapshot();
    state.Groups = query.OQGroups().Snapshot();
    state.Sorts = query.OQSorts().Snapshot();
    state.Duplicate = TablesPage->CBRemove->isChecked();
    for (const TQueryField* window : LinkCtrl->TableWindows())
        state.Windows.append({window->Caption(), window->geometry()});
    return state;
}

QByteArray TFormQuery::StateFingerprint()
{
    QByteArray print;
    QDataStream out(&print, QIODevice::WriteOnly);
    const TOrvoQuery& query = Query();
    for (const TOQList* list : {&query.OQTables(), &query.OQFields(), &query.OQCriterias(), &query.OQGroups(),
                                &query.OQSorts()})
        out << list->Generation();
    out << TablesPage->CBRemove->isChecked();
    for (const TQueryField* window : LinkCtrl->TableWindows())
        out << window->Caption() << window->geometry();
    for (const auto& line : LinkCtrl->Links())
        out << line->JoinKind << line->FromAlias << line->FromField << line->ToAlias << line->ToField;
    return print;
}

void TFormQuery::ShowState(const TEditorState& state, int page)
{
    TOrvoQuery& query = Query();
    query.OQTables().Restore(state.Tables);
    query.OQTableLinks().Restore(state.Links);
    query.OQFields().Restore(state.Fields);
    query.OQCriterias().Restore(state.Criterias);
    query.OQGroups().Restore(state.Groups);
    query.OQSorts().Restore(state.Sorts);
    query.SetDuplicate(state.Duplicate);

    // Everything shown goes, and comes again from the definition.
    for (const TQueryField* window : LinkCtrl->TableWindows())
        LinkCtrl->RemoveTableWindow(window->Caption());
    LinkCtrl->ClearLinks();
    FieldsPage->FieldAllField->clear();
    // The field cache follows the tables: a table taken back is read
    // again, one that is gone is let go.
    TOQList& cache = query.TableFieldLists();
    for (int i = cache.Count() - 1; i >= 0; --i) {
        if (query.OQTables().Find(cache.At<TOQTableFieldsRec>(i)->Alias.Text()) < 0)
            DiscardCacheEntry(i);
    }
    QStringList failures;
    const TOQList& tables = query.OQTables();
    for (int i = 0; i < tables.Count(); ++i) {
        const TOQTableRec table = tables.Read<TOQTableRec>(i);
        if (cache.Find(table.Alias.Text()) >= 0)
            continue;
        try {
            CacheTableFields(table.Database.Text(), table.TableName.Text(), true, table.Alias.Text());
        } catch (const Exception& e) {
            failures.append(e.Message());
        }
    }
    ShowDefinition();
    for (const auto& [alias, bounds] : state.Windows) {
        if (TQueryField* window = LinkCtrl->TableWindow(alias))
            window->setGeometry(bounds);
    }
    LinkCtrl->RefreshLinks();
    RefreshColumnLists();
    if (page >= 0)
        TNotebook->setCurrentIndex(page);
    if (!failures.isEmpty())
        ShowWarning(failures.join(u'\n'));
}

void TFormQuery::TNotebookChange(int newIndex)
{
    // Qt reports the change after it happened: the page being left is the
    // one remembered from the last change.
    const int leaving = FPageIndex;
    FPageIndex = newIndex;
    setWindowTitle(TabCaption(TNotebook, newIndex));
    if (leaving == pgFields) {
        RefreshColumnLists();
        // A changed output column may make a criterion one on a total.
        WherePage->ShowCriteria();
    }
}

void TFormQuery::ShowWarning(const QString& text)
{
    MessageWarning(text);
}

void TFormQuery::ShowWarningFmt(const char* format, const QStringList& args)
{
    ShowWarning(FormatMessage(format, args));
}

void TFormQuery::CacheTableFields(const QString& database, const QString& tableName, bool showHourglass,
                                  const QString& alias)
{
    std::optional<TBusyCursor> busy;
    if (showHourglass)
        busy.emplace();
    TOQTableFieldsRec entry;
    std::memset(&entry, 0, sizeof entry);
    entry.Alias.SetText(alias);
    auto table = std::make_unique<TTable>();
    table->SetDBSession(Query().DBSession());
    if (!database.isEmpty())
        table->SetDatabaseName(database);
    table->SetTableName(tableName);
    // The fields alone: the table is not opened, so no rows are read and a
    // server keeps no transaction (nor its locks) for the editor. An error
    // leaves no entry and no table behind.
    QStringList names;
    for (const TFieldDef& def : table->Structure())
        names.append(def.Name);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    entry.FieldNames = new TStringList(names);
    // Keys are a help, not a need: a database that cannot tell them gives
    // none.
    TTableKeys keys;
    try {
        keys = Query().DBSession()->GetTableKeys(database, tableName);
    } catch (const Exception&) {
    }
    FKeys.insert(alias, keys);
    entry.Table = table.release();
    Query().TableFieldLists().Add(&entry);
}

QStringList TFormQuery::LoadFieldCache()
{
    QStringList failures;
    const TOQList& tables = Query().OQTables();
    if (tables.Count() == 0)
        return failures;
    TBusyCursor busy;
    // One piece of work: a cancel stops the reading of every table.
    const TLongWork work;
    for (int i = 0; i < tables.Count(); ++i) {
        const TOQTableRec table = tables.Read<TOQTableRec>(i);
        try {
            CacheTableFields(table.Database.Text(), table.TableName.Text(), false, table.Alias.Text());
        } catch (const Exception& e) {
            const QString message = e.Message();
            failures.append(message.contains(table.TableName.Text())
                                ? message
                                : QStringLiteral("Table %1: %2").arg(table.TableName.Text(), message));
        }
    }
    return failures;
}

void TFormQuery::DiscardCacheEntry(int index)
{
    TOQList& cache = Query().TableFieldLists();
    const TOQTableFieldsRec* entry = cache.At<TOQTableFieldsRec>(index);
    FKeys.remove(entry->Alias.Text());
    delete entry->Table;
    delete entry->FieldNames;
    cache.Delete(index);
}

void TFormQuery::FreeFieldCache()
{
    TOQList& cache = Query().TableFieldLists();
    while (cache.Count() > 0)
        DiscardCacheEntry(cache.Count() - 1);
}

TOQTableFieldsRec* TFormQuery::FieldNamesOf(const QString& alias)
{
    return static_cast<TOQTableFieldsRec*>(Query().TableFieldLists().FindPt(alias));
}

const QStringList* TFormQuery::CachedFieldNames(const QString& alias)
{
    const TOQTableFieldsRec* entry = FieldNamesOf(alias);
    return entry ? &entry->FieldNames->Lines() : nullptr;
}

QStringList TFormQuery::CachedAliases()
{
    QStringList aliases;
    const TOQList& cache = Query().TableFieldLists();
    for (int i = 0; i < cache.Count(); ++i)
        aliases.append(cache.At<TOQTableFieldsRec>(i)->Alias.Text());
    return aliases;
}

void TFormQuery::ShowTable(const QString& alias, const QString& database, const QString& tableName)
{
    const TOQTableFieldsRec* entry = FieldNamesOf(alias);
    if (!entry)
        return;
    const QStringList names = entry->FieldNames->Lines();
    auto* node = new QTreeWidgetItem(FieldsPage->FieldAllField, QStringList(alias));
    for (const QString& name : names)
        new QTreeWidgetItem(node, QStringList(name));
    LinkCtrl->AddTableWindow(database, tableName, alias, &names);
    // The kinds the cache's table read with the names (no new reading).
    if (TQueryField* window = LinkCtrl->TableWindow(alias); window && entry->Table) {
        window->DescribeFields(entry->Table->Structure());
        window->SetTableKeys(FKeys.value(alias));
    }
}

QTreeWidgetItem* TFormQuery::FindTableNode(const QString& alias) const
{
    QTreeWidget* tree = FieldsPage->FieldAllField;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == alias)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

void TFormQuery::DeleteTableNode(const QString& alias)
{
    delete FindTableNode(alias);
}

void TFormQuery::AddQueryTable(const QString& database, const QString& tableName, const QString& alias)
{
    // A name the record would cut names another table, or none: refused
    // here, where the user can still choose another.
    if (const QString problem = TableProblem(database, tableName, alias); !problem.isEmpty()) {
        ShowWarning(problem);
        return;
    }
    if (Query().OQTables().FindPt(alias)) {
        ShowWarningFmt("The Alias [%s] redefine.", {alias});
        return;
    }
    const TOQTableChoice table{database, tableName, alias};
    if (const TOQDatabaseMix mix = FindDatabaseMix(*Query().DBSession(), Query().OQTables(), &table); !mix.IsNone()) {
        ShowWarning(mix.Message);
        return;
    }
    // Opened first: a table that cannot be read (no permission, a damaged
    // file) is not added at all. Listed without its fields and window, it
    // would still join the query, unlinked, once it could be read.
    CacheTableFields(database, tableName, true, alias);
    TablesPage->LBTable->addItem(alias);
    AppendTableRecord(Query(), database, tableName, alias);
    ShowTable(alias, database, tableName);
    ProposeLinks(alias);
    // Its fields can be tested by criteria from now on.
    RefreshColumnLists();
}

void TFormQuery::RemoveQueryTable(const QString& alias)
{
    LinkCtrl->RemoveTableWindow(alias);
    DeleteTableNode(alias);
    DeleteTableRecords(Query(), alias);
    const int cached = Query().TableFieldLists().Find(alias);
    if (cached >= 0)
        DiscardCacheEntry(cached);
    RefreshLists();
    UpdateRemoveButtons();
    UpdateFieldButtons();
    UpdateLinkButtons();
}

TFieldType TFormQuery::FieldKind(const QString& alias, const QString& fieldName)
{
    const TOQTableFieldsRec* entry = FieldNamesOf(alias);
    if (!entry || !entry->Table)
        return TFieldType::ftUnknown;
    for (const TFieldDef& def : entry->Table->Structure()) {
        if (def.Name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return def.DataType;
    }
    return TFieldType::ftUnknown;
}

QStringList TFormQuery::LinkLinesOf(const QString& alias)
{
    QStringList lines;
    for (int i = 0; i < LinkCtrl->LinkLineCount(); ++i) {
        TOQLinkLine line;
        if (LinkCtrl->GetLinkLine(i, line) && (line.FromAlias == alias || line.ToAlias == alias))
            lines.append(LinkText(line.JoinKind, line.FromAlias, line.FromField, line.ToAlias, line.ToField));
    }
    return lines;
}

void TFormQuery::UpdateLinkButtons()
{
    BBDeleteLink->setEnabled(LinkCtrl->SelectedLink() >= 0);
}

void TFormQuery::UpdateRemoveButtons()
{
    GroupsPage->BBGroupRemove->setEnabled(GroupsPage->LBGroup->count() > 0);
    SortsPage->BBSortRemove->setEnabled(SortsPage->LBSort->count() > 0);
    WherePage->BBRemove->setEnabled(WherePage->LBSelect->count() > 0);
}

void TFormQuery::UpdateFieldButtons()
{
    FieldsPage->BBFieldsRemove->setEnabled(FieldsPage->ListBoxSelect->count() > 0);
    FieldsPage->BBRemoveShowAll->setEnabled(FieldsPage->BBFieldsRemove->isEnabled());
}

void TFormQuery::GetColumnNames(QStringList& strings) const
{
    strings = ColumnNames(*WorkQueryObject);
}

void TFormQuery::RefreshColumnLists()
{
    QStringList names;
    GetColumnNames(names);
    WherePage->FillFieldList(names, TableCriterionFields(*WorkQueryObject));
    FillList(GroupsPage->LBGroupsAll, names);
    FillList(SortsPage->LBSortAll, names);
}

void TFormQuery::RefreshLists()
{
    TOrvoQuery& query = Query();
    QStringList names;
    GetColumnNames(names);
    FillList(FieldsPage->ListBoxSelect, names);
    RefreshColumnLists();

    QStringList groups;
    for (int i = 0; i < query.OQGroups().Count(); ++i)
        groups.append(query.OQGroups().Read<TOQGroupRec>(i).ColumnName.Text());
    FillList(GroupsPage->LBGroup, groups);

    QStringList sorts;
    for (int i = 0; i < query.OQSorts().Count(); ++i)
        sorts.append(SortLineText(query.OQSorts().Read<TOQSortRec>(i)));
    FillList(SortsPage->LBSort, sorts);

    WherePage->ShowCriteria();
}

bool TFormQuery::ValidateAndStore()
{
    if (Query().OQFields().Count() == 0) {
        SetPageIndex(pgFields);
        FieldsPage->FieldAllField->setFocus();
        ShowWarning(QStringLiteral("Prease insert table before continue"));
        return false;
    }
    Query().SetDuplicate(TablesPage->CBRemove->isChecked());
    StoreLinks();
    // The windows go back where the user left them the next time.
    QList<TOQTablePlace> places;
    for (const TQueryField* window : LinkCtrl->TableWindows())
        places.append({window->Caption(), window->geometry()});
    Query().SetTablePlaces(places);
    // The statement is checked by the engine that will run it before the
    // definition leaves the editor: a query that cannot run is mended
    // here, where the user sees what is at fault, not in the host program.
    TOQFault fault;
    {
        const TBusyCursor busy;
        fault = CheckDefinition(Query());
    }
    if (fault.IsNone())
        return true;
    ShowFault(fault);
    return false;
}

void TFormQuery::ShowFault(const TOQFault& fault)
{
    const auto selectLine = [](QListWidget* list, int row) {
        if (row >= 0 && row < list->count()) {
            list->setCurrentRow(row);
            list->scrollToItem(list->item(row));
        }
    };
    switch (fault.Part) {
    case TOQFaultPart::None: return;
    case TOQFaultPart::Table:
        SetPageIndex(pgTables);
        selectLine(TablesPage->LBTable, fault.Index);
        break;
    case TOQFaultPart::Link:
        SetPageIndex(pgTableLinks);
        LinkCtrl->SelectLink(fault.Index);
        UpdateLinkButtons();
        break;
    case TOQFaultPart::Field:
    case TOQFaultPart::Statement:
        SetPageIndex(pgFields);
        selectLine(FieldsPage->ListBoxSelect, fault.Index);
        break;
    case TOQFaultPart::Criteria:
        SetPageIndex(pgWhere);
        selectLine(WherePage->LBSelect, fault.Index);
        // Loaded into the controls, ready to be mended and saved.
        if (fault.Index >= 0)
            WherePage->LBSelectClick();
        break;
    case TOQFaultPart::Group:
        SetPageIndex(pgGroups);
        selectLine(GroupsPage->LBGroup, fault.Index);
        break;
    case TOQFaultPart::Sort:
        SetPageIndex(pgSorts);
        selectLine(SortsPage->LBSort, fault.Index);
        break;
    }
    ShowWarning(fault.Text());
}

void TFormQuery::StoreLinks()
{
    Query().OQTableLinks().Clear();
    for (int i = 0; i < LinkCtrl->LinkLineCount(); ++i) {
        TOQLinkLine line;
        if (LinkCtrl->GetLinkLine(i, line))
            AppendLinkRecord(Query(), line.JoinKind, line.FromAlias, line.FromField, line.ToAlias, line.ToField);
    }
}

void TFormQuery::BBOKClick()
{
    if (ValidateAndStore())
        done(QDialog::Accepted);
}

void TFormQuery::BBCancelClick()
{
    done(QDialog::Rejected);
}

void TFormQuery::BBViewSQLClick()
{
    if (!ValidateAndStore())
        return;
    TFormOQViewText viewer(this);
    Query().WriteSQL(viewer.Memo->Lines());
    viewer.OfferAsSent([this] { return Query().SQLAsSent(); });
    viewer.ShowModal();
}

void TFormQuery::BBViewDataClick()
{
    if (!ValidateAndStore())
        return;
    std::optional<TBusyCursor> busy(std::in_place);
    // A copy, so the working copy itself is never opened.
    TOrvoQuery data;
    data.SetDBSession(Query().DBSession());
    data.Assign(&Query());
    data.UpdateSQL();
    data.Open();
    TFormOQViewData viewer(this);
    viewer.DataSource().SetDataSet(&data);
    busy.reset();
    viewer.ShowModal();
}

void TFormQuery::BBDeleteLinkClick()
{
    LinkCtrl->DeleteSelectedLink();
}

void TFormQuery::BBOptionLineClick()
{
    LinkCtrl->EditSelectedLink();
}

void TFormQuery::BBArrangeClick()
{
    LinkCtrl->Arrange();
}

void TFormQuery::LinkCtrlSelectLinkEvent(QObject*, bool)
{
    // The event says "selected" also after the options dialog was opened
    // with no line selected: the diagram's own selection decides.
    UpdateLinkButtons();
}

void InstallQueryEditor()
{
    SetQueryEditorFactory([]() -> std::unique_ptr<TQueryEditorWindow> { return std::make_unique<TFormQuery>(); });
}
