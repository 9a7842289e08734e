#pragma once

#include "Form.h"
#include "OQEditorHook.h"
#include "OQLinkProposals.h"
#include "QueryEditorFrame.h"

#include "Driver.h"

#include <QHash>
#include <QStringList>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class TEditorUndo;
class QTreeWidgetItem;
class TFieldsPage;
class TGroupsPage;
class TOQLinkCtrl;
class TOrvoQuery;
class TSortsPage;
class TTablesPage;
class TWherePage;
struct TEditorState;
struct TOQFault;
struct TOQTableFieldsRec;

// The modal query editor. It edits a working copy of a query definition
// (WorkQuery) on six pages; the component takes the definition back only
// when the editor is left with OK. Each table is opened once while the
// editor exists and its field names are kept in the field cache, from
// which the "All Fields" tree and the diagram's table windows are filled.
class TFormQuery : public TForm, public TQueryEditorFrame, public TQueryEditorWindow {
public:
    explicit TFormQuery(QWidget* owner = nullptr);
    ~TFormQuery() override;

    // The pages, by their index in the notebook.
    enum TPage { pgTables, pgTableLinks, pgFields, pgWhere, pgGroups, pgSorts };

    std::unique_ptr<TOrvoQuery> WorkQueryObject;
    bool FCanChooseDatabase = true;

    QTabWidget* TNotebook;
    TTablesPage* TablesPage;
    QWidget* TableLinksPage;
    TFieldsPage* FieldsPage;
    TWherePage* WherePage;
    TGroupsPage* GroupsPage;
    TSortsPage* SortsPage;
    TOQLinkCtrl* LinkCtrl;
    QPushButton* BBDeleteLink;
    QPushButton* BBOptionLine;
    QPushButton* BBArrange;
    // Which links a table added is given (TOQLinkProposals as item data);
    // kept per program.
    QLabel* LProposeLinks;
    QComboBox* CBProposeLinks;
    QPushButton* BBViewData;
    QPushButton* BBViewSQL;
    QPushButton* BBOK;
    QPushButton* BBCancel;
    QPushButton* BBHelp;
    QPushButton* BBImportSQL;
    QToolButton* BBUndo;
    QToolButton* BBRedo;
    // Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y), from any page.
    QAction* UndoAction;
    QAction* RedoAction;
    TEditorUndo* Undo;

    // TQueryEditorWindow: what the component's EditQuery uses.
    void SetPageIndex(int pageIndex) override;
    TOrvoQuery& WorkQuery() override { return *WorkQueryObject; }
    bool Execute() override;
    void SetParentWindow(QWidget* parent) override;

    // TQueryEditorFrame: what the pages use.
    TOrvoQuery& Query() override { return *WorkQueryObject; }
    QWidget* Window() override { return this; }
    bool CanChooseDatabase() const override { return FCanChooseDatabase; }
    void SetCanChooseDatabase(bool canChoose) override { FCanChooseDatabase = canChoose; }
    void AddQueryTable(const QString& database, const QString& tableName, const QString& alias) override;
    void RemoveQueryTable(const QString& alias) override;
    const QStringList* CachedFieldNames(const QString& alias) override;
    QStringList CachedAliases() override;
    TFieldType FieldKind(const QString& alias, const QString& fieldName) override;
    QStringList LinkLinesOf(const QString& alias) override;

    void ShowWarning(const QString& text);
    void ShowWarningFmt(const char* format, const QStringList& args);

    // The field cache.
    void CacheTableFields(const QString& database, const QString& tableName, bool showHourglass,
                          const QString& alias);
    // Caches every table of the definition. A table that cannot be opened
    // is left out, and the engine's errors are returned, one per table.
    QStringList LoadFieldCache();
    void FreeFieldCache();
    TOQTableFieldsRec* FieldNamesOf(const QString& alias);

    void ShowTable(const QString& alias, const QString& database, const QString& tableName);
    QTreeWidgetItem* FindTableNode(const QString& alias) const;
    void DeleteTableNode(const QString& alias);

    void UpdateFieldButtons() override;
    void GetColumnNames(QStringList& strings) const;
    void RefreshColumnLists();
    void RefreshLists();
    // Stores the check box and the links into WorkQuery and has the engine
    // check the statement; false, with the page at fault shown and the
    // user told why, when there are no output fields or it cannot run.
    bool ValidateAndStore();
    void StoreLinks();
    // Shows the page and the line of what is at fault, then the words.
    void ShowFault(const TOQFault& fault);

    // The state undo keeps, and a state kept shown again (the definition,
    // the diagram, every list), on Page when it is one.
    TEditorState CaptureState();
    QByteArray StateFingerprint();
    void ShowState(const TEditorState& state, int page);

    // Handlers.
    void FormShow();
    void TNotebookChange(int newIndex);
    void BBOKClick();
    void BBCancelClick();
    void BBViewSQLClick();
    void BBViewDataClick();
    void BBDeleteLinkClick();
    void BBOptionLineClick();
    void BBArrangeClick();
    // Replaces the definition by that of a statement the user gives.
    void BBImportSQLClick();
    void LinkCtrlSelectLinkEvent(QObject* sender, bool bSelect);

protected:
    // Keeps the size the user gave the window for the next editor.
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Fills the tree, the diagram and every list from the definition and
    // the field cache.
    void ShowDefinition();
    // A first table of an Access alias keeps every table in its database.
    void UpdateDatabaseChoice();
    // Links from the keys between the table of Alias and the tables already
    // there, as CBProposeLinks chooses (see ::ProposeLinks).
    void ProposeLinks(const QString& alias);
    TOQLinkProposals LinkProposals() const;
    // The choice kept per program, and keeping it.
    static TOQLinkProposals StoredLinkProposals();
    static void StoreLinkProposals(TOQLinkProposals choice);
    void DiscardCacheEntry(int index);
    void UpdateRemoveButtons();
    // "&Delete" is enabled exactly when a link is selected.
    void UpdateLinkButtons();

    int FPageIndex = pgTables;
    // The statement last given to Import SQL, offered again.
    QString FImportText;
    // The keys of each table of the field cache, by alias.
    QHash<QString, TTableKeys> FKeys;
    bool FShown = false;
};

// Makes TOrvoQuery::EditQuery run this editor. A program that edits queries
// calls it once at its start.
void InstallQueryEditor();
