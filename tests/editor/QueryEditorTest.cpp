/*
 * Drives the query editor dialog end to end through its widgets. It covers filling every page from
 * a definition, warnings for empty or unreadable definitions, adding and removing tables with what
 * names them, drawing and deleting links, viewing SQL and data, importing SQL, and keeping window
 * size, table places and the link-proposal choice between runs. Each test builds a definition in
 * the fixture's Query and opens the editor either with RunEditor, which shows a working copy
 * modally, or with Query.EditQuery after InstallQueryEditor. A callback then acts while the dialog
 * runs. Dialogs the editor opens are answered by handlers set before the click that opens them:
 * WhenShown, AnswerQuestion, AnswerWarning, a file-dialog handler or a polling timer.
 */
#include "QtPrinters.h"

#include "Application.h"
#include "DragListBox.h"
#include "FieldsPage.h"
#include "FileDialogs.h"
#include "GroupsPage.h"
#include "Memo.h"
#include "OQAddTable.h"
#include "OQEditing.h"
#include "OQImportSQL.h"
#include "OQLinkCtrl.h"
#include "OQSelectV.h"
#include "OQTableChoice.h"
#include "OrvoQuery.h"
#include "QueryEditor.h"
#include "RadioGroup.h"
#include "Session.h"
#include "SortsPage.h"
#include "StringList.h"
#include "Table.h"
#include "TablesPage.h"
#include "WherePage.h"
#include "diagram/DiagramTestSupport.h"
#include "editor/EditorTestSupport.h"
#include "model/DemoDefinition.h"
#include "platform/db/drivers/MariaDBTestData.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QTextCursor>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

using namespace orvoquery;

namespace {

using namespace EditorTest;

// Caption of each top-level item of a field tree, one per table.
QStringList TopNodes(const QTreeWidget* tree)
{
    QStringList nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        nodes.append(tree->topLevelItem(i)->text(0));
    return nodes;
}

// Names of a node's children; a null node gives an empty list because the loop tests node before
// counting.
QStringList Children(const QTreeWidgetItem* node)
{
    QStringList names;
    for (int i = 0; node && i < node->childCount(); ++i)
        names.append(node->child(i)->text(0));
    return names;
}

// Alias of each table record, in record order.
QStringList Aliases(const TOQList& tables)
{
    QStringList aliases;
    for (int i = 0; i < tables.Count(); ++i)
        aliases.append(tables.At<TOQTableRec>(i)->Alias.Text());
    return aliases;
}

// One text per link record in the form From.Field-Kind>To.Field: CUSTOMER.CustNo with join kind 0
// to ORDERS.CustNo gives "CUSTOMER.CustNo-0>ORDERS.CustNo".
QStringList LinkTexts(const TOQList& links)
{
    QStringList texts;
    for (int i = 0; i < links.Count(); ++i) {
        const TOQLinkRec& l = *links.At<TOQLinkRec>(i);
        // arg with two strings fills %1 and %2 together; JoinKind then takes %3, the lowest marker
        // left, and the last call takes %4 and %5.
        texts.append(QStringLiteral("%1.%2-%3>%4.%5")
                         .arg(l.FromAlias.Text(), l.FromField.Text())
                         .arg(l.JoinKind)
                         .arg(l.ToAlias.Text(), l.ToField.Text()));
    }
    return texts;
}


// The field names of a sample table as the engine reads them, sorted as
// the editor's cache keeps them.
QStringList SortedFields(TSession& session, const QString& table)
{
    TTable t;
    t.SetDBSession(&session);
    t.SetDatabaseName(QStringLiteral("DBDEMOS"));
    t.SetTableName(table);
    // The table is read directly and not through the editor, so the expected list does not come
    // from the editor's own cache.
    QStringList names = t.FieldNames();
    // A stable sort with a case-insensitive comparison keeps names that differ only in case in the
    // order the engine gave them.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// Chooses which links a table added is given, with the keyboard.
void ChooseProposals(TFormQuery& editor, TOQLinkProposals choice)
{
    // The choice is found by the int stored as item data; -1, not found, fails the helper.
    const int index = editor.CBProposeLinks->findData(int(choice));
    ASSERT_GE(index, 0);
    ChooseItem(editor.CBProposeLinks, index);
}

// The editor on a working copy of Query, driven by Act while it is shown
// modally. Act ends the editor (OK or Cancel); should it not, the editor is
// cancelled so that a failed check cannot hang the test.
class QueryEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Tests write scratch databases and file copies into Dir.
        ASSERT_TRUE(Dir.isValid());
        Query.SetDBSession(&Session);
        // Reported exceptions are collected; TearDown does not check them, each test that needs to
        // does.
        TApplication::Instance()->OnException = [this](const QString& message) { Errors.append(message); };
    }

    void TearDown() override
    {
        // Removes the handler and factory that ChooseFile and InstallQueryEditor install, so they
        // do not reach the next test.
        SetFileDialogHandler(nullptr);
        SetQueryEditorFactory(nullptr);
    }

    // Uses query when one is given, else the fixture's Query, and returns the editor's modal
    // result.
    TModalResult RunEditor(const std::function<void(TFormQuery&)>& act, TOrvoQuery* query = nullptr)
    {
        return RunEditorOn(query ? *query : Query, Session, act);
    }

    // Chooses a file in the next file dialog, and records what it asked.
    void ChooseFile(const QString& path)
    {
        // The handler stays installed until TearDown, so every file dialog in the test gets the
        // same path; Asked keeps the last request, and returning true accepts the file.
        SetFileDialogHandler([this, path](TFileDialogRequest& request) {
            Asked = request;
            request.FileName = path;
            return true;
        });
    }

    // SampleDataPath made absolute with a trailing slash, the form the editor stores as a file
    // table's Database.
    QString SampleFolder() const { return QDir(SampleDataPath()).absolutePath() + u'/'; }
    QString SampleFile(const QString& name) const { return SampleFolder() + name; }

    QTemporaryDir Dir;
    TSession Session;
    TOrvoQuery Query;
    QStringList Errors;
    // Last file-dialog request seen by ChooseFile's handler.
    TFileDialogRequest Asked;
};

} // namespace

TEST_F(QueryEditorTest, ShowFillsEveryPageFromTheDefinition)
{
    BuildDemonstration(Query);
    // Besides the demonstration: duplicates off, a group on Company, and two criteria, the second
    // joined by OR, so every page has something to show.
    Query.SetDuplicate(false);
    const auto group = MakeGroupRec("Company");
    Query.OQGroups().Add(&group);
    const auto criteria = MakeCriteriaRec("CustNo", cmEqual, "1221");
    Query.OQCriterias().Add(&criteria);
    const auto second = MakeCriteriaRec("ItemsTotal", cmBetweenOrEqual, "100", "500", cwOr);
    Query.OQCriterias().Add(&second);

    const TModalResult result = RunEditor([&](TFormQuery& editor) {
        // The caption follows the current page, and the editor opens on Tables.
        EXPECT_EQ(editor.windowTitle(), "Tables");
        EXPECT_EQ(Lines(editor.TablesPage->LBTable), QStringList({"CUSTOMER", "ORDERS"}));
        EXPECT_FALSE(editor.TablesPage->CBRemove->isChecked());
        QTreeWidget* tree = editor.FieldsPage->FieldAllField;
        EXPECT_EQ(TopNodes(tree), QStringList({"CUSTOMER", "ORDERS"}));
        // Each table node's children are that table's fields, sorted case-insensitively as
        // SortedFields sorts them.
        EXPECT_EQ(Children(editor.FindTableNode("CUSTOMER")), SortedFields(Session, "CUSTOMER"));
        EXPECT_EQ(Children(editor.FindTableNode("ORDERS")), SortedFields(Session, "ORDERS"));
        // One cached field-name list per table of the query.
        EXPECT_EQ(editor.WorkQuery().TableFieldLists().Count(), 2);

        EXPECT_EQ(editor.LinkCtrl->TableWindows().size(), 2);
        ASSERT_EQ(editor.LinkCtrl->LinkLineCount(), 1);
        // The demonstration's single link runs from CUSTOMER to ORDERS.
        EXPECT_EQ(editor.LinkCtrl->Links().front()->FromWindow, editor.LinkCtrl->TableWindow("CUSTOMER"));
        EXPECT_EQ(editor.LinkCtrl->Links().front()->ToWindow, editor.LinkCtrl->TableWindow("ORDERS"));

        // The demonstration's output columns, offered in the same order by the groups, sorts and
        // criteria field lists.
        const QStringList columns({"CustNo", "OrderNo", "Company", "ItemsTotal"});
        EXPECT_EQ(Lines(editor.FieldsPage->ListBoxSelect), columns);
        EXPECT_EQ(Lines(editor.GroupsPage->LBGroupsAll), columns);
        EXPECT_EQ(Lines(editor.SortsPage->LBSortAll), columns);
        EXPECT_EQ(ColumnItems(editor.WherePage->CBField), columns);
        // No field is preselected for a new criterion.
        EXPECT_EQ(editor.WherePage->CBField->currentIndex(), -1);
        EXPECT_EQ(Lines(editor.GroupsPage->LBGroup), QStringList({"Company"}));
        EXPECT_EQ(Lines(editor.SortsPage->LBSort), QStringList({"A - CustNo", "A - OrderNo"}));
        EXPECT_EQ(Lines(editor.WherePage->LBSelect),
                  QStringList({"CustNo = 1221", "OR ItemsTotal >= 100 AND <= 500"}));
        // The AND/OR choice is shown once criteria exist; the empty-definition test below sees it
        // hidden.
        EXPECT_FALSE(editor.WherePage->RBCriteriaWith->isHidden());

        EXPECT_TRUE(editor.FieldsPage->BBFieldsRemove->isEnabled());
        EXPECT_TRUE(editor.FieldsPage->BBRemoveShowAll->isEnabled());
        EXPECT_TRUE(editor.GroupsPage->BBGroupRemove->isEnabled());
        EXPECT_TRUE(editor.SortsPage->BBSortRemove->isEnabled());
        EXPECT_TRUE(editor.WherePage->BBRemove->isEnabled());
        // No link is selected yet, so Delete Link is off.
        EXPECT_FALSE(editor.BBDeleteLink->isEnabled());
        EXPECT_FALSE(editor.BBHelp->isEnabled());
        // Checked inside the callback, right after the editor filled its pages and while it is
        // still open.
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
        Click(editor.BBCancel);
    });
    EXPECT_EQ(result, mrCancel);
}

TEST_F(QueryEditorTest, EmptyDefinitionWarnsOnOkViewSqlAndBrowseAndGoesToFields)
{
    // The same warning path for three buttons, each found by its object name.
    for (const char* name : {"BBOK", "BBViewSQL", "BBViewData"}) {
        SCOPED_TRACE(name);
        const TModalResult result = RunEditor([&](TFormQuery& editor) {
            EXPECT_EQ(Lines(editor.TablesPage->LBTable), QStringList());
            EXPECT_FALSE(editor.FieldsPage->BBFieldsRemove->isEnabled());
            EXPECT_FALSE(editor.WherePage->RBCriteriaWith->isVisibleTo(editor.WherePage));
            QString warning;
            // AnswerWarning captures the text of the next warning box into warning.
            AnswerWarning(warning);
            Click(editor.findChild<QPushButton*>(name));
            EXPECT_EQ(warning, "Prease insert table before continue");
            // After the warning the editor turns to Fields and stays open.
            EXPECT_EQ(editor.TNotebook->currentIndex(), TFormQuery::pgFields);
            EXPECT_EQ(editor.windowTitle(), "Fields");
            EXPECT_TRUE(editor.isVisible());
            Click(editor.BBCancel);
        });
        EXPECT_EQ(result, mrCancel);
    }
}

TEST_F(QueryEditorTest, CaptionFollowsThePageAndLeavingFieldsRefreshesTheColumnLists)
{
    BuildDemonstration(Query);
    RunEditor([&](TFormQuery& editor) {
        // Added straight into the working query and not through the Fields page, so only a refresh
        // of the column lists can show it.
        const auto extra = MakeFieldRec("CUSTOMER.'City'", "City");
        editor.WorkQuery().OQFields().Add(&extra);
        // From Tables to Where without passing Fields: the lists stay.
        ClickTab(editor, TFormQuery::pgWhere);
        EXPECT_EQ(editor.windowTitle(), "Where");
        EXPECT_EQ(ColumnItems(editor.WherePage->CBField).size(), 4);
        ClickTab(editor, TFormQuery::pgFields);
        EXPECT_EQ(editor.windowTitle(), "Fields");
        // Entering Fields alone does not refresh: the criteria box still holds the 4 demonstration
        // columns.
        EXPECT_EQ(ColumnItems(editor.WherePage->CBField).size(), 4);
        ClickTab(editor, TFormQuery::pgGroups);
        EXPECT_EQ(editor.windowTitle(), "Groups");
        // Leaving Fields for Groups rebuilds the column lists, so City is the fifth entry, index
        // 4, and the last of the groups and sorts lists.
        EXPECT_EQ(ColumnItems(editor.WherePage->CBField).value(4), "City");
        EXPECT_EQ(Lines(editor.GroupsPage->LBGroupsAll).last(), "City");
        EXPECT_EQ(Lines(editor.SortsPage->LBSortAll).last(), "City");
        ClickTab(editor, TFormQuery::pgTableLinks);
        EXPECT_EQ(editor.windowTitle(), "Table Links");
        Click(editor.BBCancel);
    });
}

TEST_F(QueryEditorTest, EditQueryOnWherePageCancelKeepsEverythingAndOkTakesTheDefinitionBack)
{
    InstallQueryEditor();
    BuildDemonstration(Query);
    // The query is opened with its SQL built, so the test can check that Cancel leaves it open
    // with the same text.
    Query.UpdateSQL();
    Query.Open();
    const QStringList sql = Query.SQL().Lines();

    // Cancel after removing a table and deleting the link: nothing changes,
    // the open query stays open.
    WhenShown([](QWidget* modal) {
        auto* editor = dynamic_cast<TFormQuery*>(modal);
        ASSERT_NE(editor, nullptr);
        // EditQuery(3) opens on notebook page 3, the Where page, so the caption is Where.
        EXPECT_EQ(editor->windowTitle(), "Where");
        editor->RemoveQueryTable("ORDERS");
        Click(editor->BBCancel);
    });
    // After Cancel the query is still active, its SQL unchanged, with both tables and the link.
    Query.EditQuery(3);
    EXPECT_TRUE(Query.Active());
    EXPECT_EQ(Query.SQL().Lines(), sql);
    EXPECT_EQ(Aliases(Query.OQTables()), QStringList({"CUSTOMER", "ORDERS"}));
    EXPECT_EQ(Query.OQTableLinks().Count(), 1);

    // OK after removing ORDERS by the Tables page's button: its fields,
    // its sort and its link go; the query is closed with its new text.
    WhenShown([](QWidget* modal) {
        auto* editor = dynamic_cast<TFormQuery*>(modal);
        ASSERT_NE(editor, nullptr);
        QListWidget* tables = editor->TablesPage->LBTable;
        ClickLine(tables, 1);
        // The yes answer is set before the click that asks.
        AnswerQuestion(true);
        Click(editor->TablesPage->BBRemoveTable);
        EXPECT_EQ(Lines(tables), QStringList({"CUSTOMER"}));
        Click(editor->BBOK);
    });
    // EditQuery(0) opens on the Tables page.
    Query.EditQuery(0);
    // Handing back a changed definition leaves the query closed.
    EXPECT_FALSE(Query.Active());
    EXPECT_EQ(Aliases(Query.OQTables()), QStringList({"CUSTOMER"}));
    // Of the four output columns only CUSTOMER's two remain.
    EXPECT_EQ(ColumnNames(Query), QStringList({"CustNo", "Company"}));
    // Of the two sorts only the one on CustNo remains.
    EXPECT_EQ(Query.OQSorts().Count(), 1);
    EXPECT_EQ(Query.OQTableLinks().Count(), 0);
    // The SQL is rebuilt from the reduced definition and names CUSTOMER alone.
    EXPECT_EQ(Query.SQL().Lines(), QStringList({"SELECT DISTINCT", "\tCUSTOMER.'CustNo' AS CustNo,",
                                                "\tCUSTOMER.'Company' AS Company", "FROM",
                                                "\t':DBDEMOS:CUSTOMER' CUSTOMER", "ORDER BY", "\tCustNo ASC"}));
    Query.Open();
    // The stored definition runs and returns rows.
    EXPECT_FALSE(Query.IsEmpty());
}

TEST_F(QueryEditorTest, RemovingATableAsksFirstThenTakesEverythingThatNamesItsColumns)
{
    BuildDemonstration(Query);
    // ItemsTotal is an ORDERS column and goes with that table; Company stays.
    for (const auto& group : {MakeGroupRec("ItemsTotal"), MakeGroupRec("Company")})
        Query.OQGroups().Add(&group);
    // Two criteria on OrderNo, which go with ORDERS, and one on CustNo that stays.
    for (const auto& criteria : {MakeCriteriaRec("OrderNo", cmGreater, "1000"),
                                 MakeCriteriaRec("OrderNo", cmLess, "2000"), MakeCriteriaRec("CustNo", cmIsNotNull, "")})
        Query.OQCriterias().Add(&criteria);

    const TModalResult result = RunEditor([&](TFormQuery& editor) {
        QListWidget* tables = editor.TablesPage->LBTable;
        const TOrvoQuery& work = editor.WorkQuery();

        // Cancel leaves every list and the diagram as they were.
        ClickLine(tables, 1);
        QString question;
        // Answers no and captures the question text.
        AnswerQuestion(false, &question);
        Click(editor.TablesPage->BBRemoveTable);
        // The question counts each kind of item that would go and lists them, so the user sees the
        // cost before agreeing.
        EXPECT_EQ(question, "Remove the table ORDERS from the query?\n\nWith it go:\n"
                            "- 1 link: CUSTOMER.CustNo = ORDERS.CustNo\n"
                            "- 2 output fields: OrderNo; ItemsTotal\n"
                            "- 2 criteria: OrderNo > 1000; OrderNo < 2000\n"
                            "- 1 group: ItemsTotal\n"
                            "- 1 sort: A - OrderNo");
        EXPECT_EQ(Lines(tables), QStringList({"CUSTOMER", "ORDERS"}));
        EXPECT_EQ(Aliases(work.OQTables()), QStringList({"CUSTOMER", "ORDERS"}));
        EXPECT_EQ(work.OQCriterias().Count(), 3);
        // Answering no also keeps the diagram's link line.
        EXPECT_EQ(editor.LinkCtrl->LinkLineCount(), 1);

        ClickLine(tables, 1);
        AnswerQuestion(true);
        // The same removal answered yes.
        Click(editor.TablesPage->BBRemoveTable);
        EXPECT_EQ(Aliases(work.OQTables()), QStringList({"CUSTOMER"}));
        EXPECT_EQ(Lines(editor.FieldsPage->ListBoxSelect), QStringList({"CustNo", "Company"}));
        EXPECT_EQ(Lines(editor.GroupsPage->LBGroup), QStringList({"Company"}));
        EXPECT_EQ(Lines(editor.SortsPage->LBSort), QStringList({"A - CustNo"}));
        // Both criteria on OrderNo go: one left behind would name a column
        // the statement no longer has.
        EXPECT_EQ(Lines(editor.WherePage->LBSelect), QStringList({"CustNo IS NOT NULL"}));
        EXPECT_EQ(TopNodes(editor.FieldsPage->FieldAllField), QStringList({"CUSTOMER"}));
        EXPECT_EQ(editor.LinkCtrl->TableWindow("ORDERS"), nullptr);
        EXPECT_EQ(editor.LinkCtrl->LinkLineCount(), 0);
        // The editor's cached field names for ORDERS go too.
        EXPECT_EQ(editor.FieldNamesOf("ORDERS"), nullptr);
        // The link records change only when the definition is stored.
        EXPECT_EQ(work.OQTableLinks().Count(), 1);

        // The last table: every list empties and the remove buttons go off.
        ClickLine(tables, 0);
        AnswerQuestion(true);
        Click(editor.TablesPage->BBRemoveTable);
        EXPECT_EQ(editor.FieldsPage->ListBoxSelect->count(), 0);
        EXPECT_FALSE(editor.FieldsPage->BBFieldsRemove->isEnabled());
        EXPECT_FALSE(editor.FieldsPage->BBRemoveShowAll->isEnabled());
        EXPECT_FALSE(editor.GroupsPage->BBGroupRemove->isEnabled());
        EXPECT_FALSE(editor.SortsPage->BBSortRemove->isEnabled());
        EXPECT_FALSE(editor.WherePage->BBRemove->isEnabled());
        // No cached field lists remain once no table is left.
        EXPECT_EQ(editor.WorkQuery().TableFieldLists().Count(), 0);

        // Nothing selected: Remove Table does nothing.
        Click(editor.TablesPage->BBRemoveTable);
        Click(editor.BBCancel);
    });
    EXPECT_EQ(result, mrCancel);
    // Cancel leaves Query with both of its tables.
    EXPECT_EQ(Query.OQTables().Count(), 2);
}

TEST_F(QueryEditorTest, TablesComeFromDatabaseFilesUnderTheirFileNameAndAnAliasOnlyOnce)
{
    // Every file dialog in this test returns PARTS.db from the sample folder.
    ChooseFile(SampleFile("PARTS.db"));
    RunEditor([&](TFormQuery& editor) {
        // BBTable asks for a database file through the file dialog.
        Click(editor.TablesPage->BBTable);
        EXPECT_EQ(Asked.Title, "Select Database File");
        EXPECT_EQ(Asked.DefaultExt, "db");
        // The add-table dialog's own request.
        EXPECT_EQ(Asked.Filter, DatabaseFileRequest().Filter);
        EXPECT_EQ(Asked.Purpose, "tables");
        ASSERT_EQ(editor.WorkQuery().OQTables().Count(), 1);
        const TOQTableRec& table = *editor.WorkQuery().OQTables().At<TOQTableRec>(0);
        // The table is stored by folder and file name, and the alias is the file name without its
        // extension: PARTS.db gives PARTS.
        EXPECT_EQ(table.Database.Text(), SampleFolder());
        EXPECT_EQ(table.TableName.Text(), "PARTS.db");
        EXPECT_EQ(table.Alias.Text(), "PARTS");
        EXPECT_EQ(Lines(editor.TablesPage->LBTable), QStringList({"PARTS"}));
        EXPECT_EQ(TopNodes(editor.FieldsPage->FieldAllField), QStringList({"PARTS"}));
        EXPECT_NE(editor.LinkCtrl->TableWindow("PARTS"), nullptr);

        // The same file again: a warning, nothing added.
        QString warning;
        // The second time the alias PARTS is taken already.
        AnswerWarning(warning);
        Click(editor.TablesPage->BBTable);
        EXPECT_EQ(warning, "The Alias [PARTS] redefine.");
        EXPECT_EQ(editor.WorkQuery().OQTables().Count(), 1);
        EXPECT_EQ(editor.TablesPage->LBTable->count(), 1);
        Click(editor.BBCancel);
    });
}

// "With Database File" on a database of several tables: the file becomes
// an alias under the name the user confirms, and its tables are picked in
// the add-table dialog.
TEST_F(QueryEditorTest, ADatabaseOfSeveralTablesChosenAsAFileOpensAsAnAlias)
{
    const QString file = Dir.filePath("sales.db");
    sqlite3* db = nullptr;
    // A scratch database of two tables, A and B.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE A (X INTEGER); CREATE TABLE B (Y INTEGER);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ChooseFile(file);
    QStringList listed;
    RunEditor([&](TFormQuery& editor) {
        // A timer polls every 20 ms for the active modal widget, because the click opens two
        // dialogs in turn: a name prompt, then the add-table dialog.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* ask = qobject_cast<QInputDialog*>(modal)) {
                // The proposed name is the file name without its extension: sales.db gives sales.
                EXPECT_EQ(ask->textValue(), "sales");
                ask->accept();
            } else if (auto* dialog = dynamic_cast<TFormOQAddTable*>(modal)) {
                EXPECT_EQ(dialog->GetDatabaseName(), "sales");
                listed = Lines(dialog->LBTable);
                // Adds the first listed table, which the checks below expect to be A.
                ClickLine(dialog->LBTable, 0);
                Click(dialog->BBAdd);
                Click(dialog->BBClose);
            }
        });
        watch.start();
        Click(editor.TablesPage->BBTable);
        // The click returns once both dialogs have closed, so the timer stops here.
        watch.stop();
        ASSERT_EQ(editor.WorkQuery().OQTables().Count(), 1);
        const TOQTableRec& table = *editor.WorkQuery().OQTables().At<TOQTableRec>(0);
        // Database holds the confirmed alias, not the file's path.
        EXPECT_EQ(table.Database.Text(), "sales");
        EXPECT_EQ(table.TableName.Text(), "A");
        Click(editor.BBCancel);
    });
    // listed is filled by the timer's handler and checked after the editor has closed.
    EXPECT_TRUE(listed.contains("A") && listed.contains("B")) << listed.join(", ").toStdString();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// The editor grows from its starting size, the diagram with it, and the
// next editor of the program opens at the size this one was left in.
TEST_F(QueryEditorTest, TheEditorGrowsWithItsDiagramAndKeepsItsSize)
{
    const QSize more(300, 200);
    QSize grown;
    RunEditor([&](TFormQuery& editor) {
        // Shows the diagram page and lets events run so the diagram is laid out before sizes are
        // read.
        editor.TNotebook->setCurrentIndex(TFormQuery::pgTableLinks);
        QApplication::processEvents();
        const QSize start = editor.size();
        const QSize diagram = editor.LinkCtrl->size();
        editor.resize(start + more);
        QApplication::processEvents();
        // All the extra size goes to the diagram: 300 wider and 200 taller.
        EXPECT_EQ(editor.LinkCtrl->size(), diagram + more);
        editor.resize(100, 100);
        EXPECT_EQ(editor.size(), start) << "never smaller than it starts";
        editor.resize(start + more);
        // The size the first editor is left in, which the next one must open at.
        grown = editor.size();
        Click(editor.BBCancel);
    });
    QSize reopened;
    RunEditor([&](TFormQuery& editor) {
        reopened = editor.size();
        Click(editor.BBCancel);
    });
    EXPECT_EQ(reopened, grown);
}

// The diagram's table windows tell each field's whole name and kind, read
// with the names when the editor opened the table.
TEST_F(QueryEditorTest, TableWindowsTellEachFieldsKind)
{
    // Only CUSTOMER, from DBDEMOS.
    const auto customer = MakeTableRec("DBDEMOS", "CUSTOMER", "CUSTOMER");
    Query.OQTables().Add(&customer);
    QStringList tips;
    RunEditor([&](TFormQuery& editor) {
        for (TQueryField* window : editor.LinkCtrl->TableWindows()) {
            for (int i = 0; i < window->FieldList()->count(); ++i)
                tips.append(window->Caption() + u'.' + window->FieldList()->item(i)->toolTip());
        }
        Click(editor.BBCancel);
    });
    // The key field's tip ends with "(primary key)".
    EXPECT_TRUE(tips.contains("CUSTOMER.CustNo: Integer (primary key)")) << tips.join(", ").toStdString();
    // Company's length is not fixed by the test: any digits between the parentheses match, and
    // exactly one such tip must exist.
    EXPECT_TRUE(tips.filter(QRegularExpression("^CUSTOMER\\.Company: String\\(\\d+\\)$")).size() == 1)
        << tips.join(", ").toStdString();
}

TEST_F(QueryEditorTest, TablesAddedThroughTheDialogStayOpenForMore)
{
    RunEditor([&](TFormQuery& editor) {
        WhenShown([](QWidget* modal) {
            auto* dialog = dynamic_cast<TFormOQAddTable*>(modal);
            ASSERT_NE(dialog, nullptr);
            // The database box is visible while no table restricts the choice; the Access test
            // below sees it hidden.
            EXPECT_TRUE(dialog->CBDatabase->isVisible());
            for (const char* table : {"CUSTOMER", "ORDERS"}) {
                const auto found = dialog->LBTable->findItems(table, Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1);
                ClickLine(dialog->LBTable, dialog->LBTable->row(found.front()));
                Click(dialog->BBAdd);
                // The dialog stays open after each Add, so several tables can be added in one
                // visit.
                EXPECT_TRUE(dialog->isVisible());
            }
            // The same table under a name of the user's.
            dialog->EAlias->setText("C2");
            // Adds the table still selected a second time, under the alias typed.
            Click(dialog->BBAdd);
            Click(dialog->BBClose);
        });
        Click(editor.TablesPage->BBBDE);
        EXPECT_EQ(Lines(editor.TablesPage->LBTable), QStringList({"CUSTOMER", "ORDERS", "C2"}));
        EXPECT_EQ(TopNodes(editor.FieldsPage->FieldAllField), QStringList({"CUSTOMER", "ORDERS", "C2"}));
        // Criteria may test their fields at once.
        EXPECT_GE(editor.WherePage->CBField->findText("C2.CustNo"), 0);
        // One diagram window per alias, the second copy included.
        EXPECT_EQ(editor.LinkCtrl->TableWindows().size(), 3);
        // With DBDEMOS tables the database can still be chosen.
        EXPECT_TRUE(editor.CanChooseDatabase());
        Click(editor.BBCancel);
    });
}

TEST_F(QueryEditorTest, LinksDraggedInTheDiagramAreStoredAtOkInTheDiagramsOrder)
{
    BuildDemonstration(Query);
    InstallQueryEditor();
    WhenShown([](QWidget* modal) {
        auto* editor = dynamic_cast<TFormQuery*>(modal);
        ASSERT_NE(editor, nullptr);
        ClickTab(*editor, TFormQuery::pgTableLinks);
        TQueryField* customer = editor->LinkCtrl->TableWindow("CUSTOMER");
        TQueryField* orders = editor->LinkCtrl->TableWindow("ORDERS");
        ASSERT_NE(customer, nullptr);
        ASSERT_NE(orders, nullptr);
        // A second link after the demonstration's one.
        DiagramTest::DragField(orders, "OrderNo", customer, "Company");
        EXPECT_EQ(editor->LinkCtrl->LinkLineCount(), 2);
        Click(editor->BBOK);
    });
    Query.EditQuery(0);
    // Records follow the diagram's order: the existing link first, the new one after, both of join
    // kind 0.
    EXPECT_EQ(LinkTexts(Query.OQTableLinks()),
              QStringList({"CUSTOMER.CustNo-0>ORDERS.CustNo", "ORDERS.OrderNo-0>CUSTOMER.Company"}));
}

TEST_F(QueryEditorTest, DeleteLinkFollowsTheSelectionAndCancelKeepsTheLinkRecords)
{
    InstallQueryEditor();
    BuildDemonstration(Query);
    WhenShown([](QWidget* modal) {
        auto* editor = dynamic_cast<TFormQuery*>(modal);
        ASSERT_NE(editor, nullptr);
        ClickTab(*editor, TFormQuery::pgTableLinks);
        // Nothing is selected on entry, so Delete Link is off.
        EXPECT_FALSE(editor->BBDeleteLink->isEnabled());
        const QList<QPoint>& path = editor->LinkCtrl->Links().front()->Path;
        ASSERT_EQ(path.size(), 4);
        // The midpoint of points 1 and 2 lies on the middle segment of the four-point line.
        const QPoint onLine = (path.at(1) + path.at(2)) / 2;
        // Press and release on the line select it and turn Delete Link on.
        QTest::mousePress(editor->LinkCtrl->Canvas(), Qt::LeftButton, Qt::NoModifier, onLine);
        QTest::mouseRelease(editor->LinkCtrl->Canvas(), Qt::LeftButton, Qt::NoModifier, onLine);
        EXPECT_TRUE(editor->BBDeleteLink->isEnabled());
        Click(editor->BBDeleteLink);
        EXPECT_EQ(editor->LinkCtrl->LinkLineCount(), 0);
        // Deleting the line also drops the selection, so the button goes off.
        EXPECT_FALSE(editor->BBDeleteLink->isEnabled());
        Click(editor->BBCancel);
    });
    Query.EditQuery(0);
    // Cancel: the stored link record is still there.
    EXPECT_EQ(Query.OQTableLinks().Count(), 1);
}

TEST_F(QueryEditorTest, ViewSqlAndBrowseDataShowTheWorkingCopy)
{
    BuildDemonstration(Query);
    RunEditor([&](TFormQuery& editor) {
        QStringList shown;
        // The SQL viewer's memo is read, then closed with Escape.
        WhenShown([&shown](QWidget* modal) {
            auto* memo = modal->findChild<TMemo*>("Memo");
            ASSERT_NE(memo, nullptr);
            shown = memo->Lines().Lines();
            QTest::keyClick(memo, Qt::Key_Escape);
        });
        Click(editor.BBViewSQL);
        // The viewer shows the demonstration's SQL, built from the working copy.
        EXPECT_EQ(shown, DemonstrationSQL());

        int rows = 0;
        WhenShown([&rows](QWidget* modal) {
            auto* grid = modal->findChild<QTableView*>("DBGrid");
            ASSERT_NE(grid, nullptr);
            rows = grid->model()->rowCount();
            // The first column is CustNo, the first output field.
            EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "CustNo");
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        Click(editor.BBViewData);
        EXPECT_GT(rows, 0);
        // Browsing leaves the working copy closed.
        EXPECT_FALSE(editor.WorkQuery().Active());
        Click(editor.BBCancel);
    });
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(QueryEditorTest, ATableThatCannotBeOpenedIsReportedOnceAndLosesNothing)
{
    BuildDemonstration(Query);
    // ORDERS is gone from the folder today: a copy of the sample folder
    // without it, under an alias of its own.
    QDir().mkpath(Dir.filePath("data"));
    ASSERT_TRUE(QFile::copy(SampleFile("CUSTOMER.db"), Dir.filePath("data/CUSTOMER.db")));
    // In this session DBDEMOS now names the copy folder, where ORDERS is missing.
    Session.AddAlias("DBDEMOS", "STANDARD", {{"path", Dir.filePath("data")}});
    Query.SetDuplicate(false);

    InstallQueryEditor();
    QString warning;
    WhenShown([&warning](QWidget* modal) {
        auto* editor = dynamic_cast<TFormQuery*>(modal);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Lines(editor->TablesPage->LBTable), QStringList({"CUSTOMER", "ORDERS"}));
        // ORDERS is still listed on Tables but has no field node, since its fields cannot be read.
        EXPECT_EQ(TopNodes(editor->FieldsPage->FieldAllField), QStringList({"CUSTOMER"}));
        EXPECT_EQ(editor->LinkCtrl->LinkLineCount(), 1);
        EXPECT_FALSE(editor->TablesPage->CBRemove->isChecked());
        // All four output fields stay, ORDERS' included.
        EXPECT_EQ(Lines(editor->FieldsPage->ListBoxSelect).size(), 4);
        // OK cannot hand the query back: it names a table that is gone.
        editor->SetPageIndex(TFormQuery::pgFields);
        AnswerWarning(warning);
        Click(editor->BBOK);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->TNotebook->currentIndex(), TFormQuery::pgTables);
        EXPECT_EQ(editor->TablesPage->LBTable->currentRow(), 1);
        Click(editor->BBCancel);
    });
    // After Cancel EditQuery returns false.
    EXPECT_FALSE(Query.EditQuery(0));
    // Reported once at show, naming the table, over the shown window.
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors.front().contains("ORDERS")) << Errors.front().toStdString();
    EXPECT_TRUE(warning.startsWith("The query cannot run. The table \"ORDERS\" on the Tables page cannot be read."))
        << warning.toStdString();
    // Nothing of the definition is lost: the link, the duplicate flag and both tables.
    EXPECT_EQ(LinkTexts(Query.OQTableLinks()), QStringList({"CUSTOMER.CustNo-0>ORDERS.CustNo"}));
    EXPECT_FALSE(Query.Duplicate());
    EXPECT_EQ(Query.OQTables().Count(), 2);
}

TEST_F(QueryEditorTest, AFirstTableOnAnAccessAliasHidesTheDatabaseChoice)
{
    const QString file = QStringLiteral(OQ_TEST_ACCESS_DIR "/nwind.mdb");
    // Skipped when the Access test database file is not present.
    if (!QFile::exists(file))
        GTEST_SKIP() << "no Access test database at " << file.toStdString();
    Session.AddAlias("NWIND", "MSACCESS", {{"path", file}});
    const auto table = MakeTableRec("NWIND", "Customers", "Customers");
    Query.OQTables().Add(&table);
    RunEditor([&](TFormQuery& editor) {
        // With an Access table first, the database cannot be chosen.
        EXPECT_FALSE(editor.CanChooseDatabase());
        EXPECT_EQ(TopNodes(editor.FieldsPage->FieldAllField), QStringList({"Customers"}));
        bool hidden = false;
        WhenShown([&hidden](QWidget* modal) {
            auto* dialog = dynamic_cast<TFormOQAddTable*>(modal);
            ASSERT_NE(dialog, nullptr);
            // Both the database box and LDB must be hidden in the add-table dialog.
            hidden = dialog->CBDatabase->isHidden() && dialog->LDB->isHidden();
            Click(dialog->BBClose);
        });
        Click(editor.TablesPage->BBBDE);
        EXPECT_TRUE(hidden);
        // Removing the table does not bring the choice back.
        editor.RemoveQueryTable("Customers");
        EXPECT_FALSE(editor.CanChooseDatabase());
        Click(editor.BBCancel);
    });
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// A table file chosen with "With Database File" beside an Access table is
// not added: the statement would read the Access database's table of that
// name.
TEST_F(QueryEditorTest, ATableFileIsNotAddedBesideAnAccessTable)
{
    const QString file = QStringLiteral(OQ_TEST_ACCESS_DIR "/nwind.mdb");
    if (!QFile::exists(file))
        GTEST_SKIP() << "no Access test database at " << file.toStdString();
    Session.AddAlias("NWIND", "MSACCESS", {{"path", file}});
    const auto table = MakeTableRec("NWIND", "Orders", "Orders");
    Query.OQTables().Add(&table);
    // Every file dialog returns the sample ORDERS.db.
    ChooseFile(SampleFile("ORDERS.db"));
    QString warning;
    RunEditor([&](TFormQuery& editor) {
        AnswerWarning(warning);
        Click(editor.TablesPage->BBTable);
        // The file's table is refused and the Access table stays alone.
        EXPECT_EQ(editor.WorkQuery().OQTables().Count(), 1);
        EXPECT_EQ(Lines(editor.TablesPage->LBTable), QStringList({"Orders"}));
        EXPECT_EQ(TopNodes(editor.FieldsPage->FieldAllField), QStringList({"Orders"}));
        Click(editor.BBCancel);
    });
    // The warning names the file, its folder and the Access alias.
    EXPECT_EQ(warning, "The table ORDERS.db of the folder " + SampleFolder() +
                           " cannot be joined with tables of the Access database NWIND in one query: a query on an "
                           "Access database reads that database alone.");
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// A criterion on a field of an Access table that the result does not show
// is written in bracket mode and runs there; a field whose name, with its
// table's alias, is longer than a criterion keeps is refused with a word.
TEST_F(QueryEditorTest, CriteriaOnTableFieldsInBracketModeAndTooLongNames)
{
    const QString file = QStringLiteral(OQ_TEST_ACCESS_DIR "/nwind.mdb");
    if (!QFile::exists(file))
        GTEST_SKIP() << "no Access test database at " << file.toStdString();
    Session.AddAlias("NWIND", "MSACCESS", {{"path", file}});
    // An alias of 44 Cs: with ".Country" its field name is 44 + 8 = 52 characters, over the 50 the
    // warning names.
    const QString longAlias = QString(44, u'C');
    // Customers twice, under the short and the long alias.
    for (const QString& alias : {QStringLiteral("Customers"), longAlias}) {
        const auto table = MakeTableRec("NWIND", "Customers", alias);
        Query.OQTables().Add(&table);
    }
    // The result shows only CompanyName, so Country is a table field the result does not show.
    const auto field = MakeFieldRec("Customers.'CompanyName'", "CompanyName");
    Query.OQFields().Add(&field);
    QString warning;
    QStringList sql;
    int rows = 0;
    const TModalResult result = RunEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgWhere);
        TWherePage& where = *editor.WherePage;
        // The criterion field is chosen by its alias-qualified text.
        ChooseItem(where.CBField, where.CBField->findText("Customers.Country"));
        // The first command, which the SQL check below expects to be written as "=".
        ChooseItem(where.CBCommand, 0);
        where.CBValue1->setText("UK");
        Click(where.BBAdd);
        ChooseItem(where.CBField, where.CBField->findText(longAlias + ".Country"));
        ChooseItem(where.CBCommand, 0);
        where.CBValue1->setText("UK");
        AnswerWarning(warning);
        Click(where.BBAdd);
        // Only the first criterion is added; the long-named one is refused with the warning.
        EXPECT_EQ(where.LBSelect->count(), 1);
        TOrvoQuery& work = editor.WorkQuery();
        // The SQL is built and run on the working copy inside the editor, and rows are counted one
        // by one.
        work.UpdateSQL();
        sql = work.SQL().Lines();
        work.Open();
        for (; !work.Eof(); work.Next())
            ++rows;
        work.Close();
        Click(editor.BBOK);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(warning.startsWith("The field " + longAlias + ".Country is named by more than the 50 characters"))
        << warning.toStdString();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    // Bracket mode writes the field as Customers.[Country], with the value quoted.
    EXPECT_TRUE(sql.contains("\t(Customers.[Country] = 'UK')")) << sql.join('\n').toStdString();
    EXPECT_GT(rows, 0);
}

TEST_F(QueryEditorTest, ABrowseThatRunsLongCanBeCancelledAndTheEditorKeepsItsWork)
{
    // Three tables without links, sorted: every combination of their rows
    // is sorted before the first row can be shown.
    for (const char* name : {"ITEMS", "ORDERS", "CUSTOMER"}) {
        const auto table = MakeTableRec("DBDEMOS", name, name);
        Query.OQTables().Add(&table);
    }
    const auto field = MakeFieldRec("ITEMS.'Qty'", "Qty");
    Query.OQFields().Add(&field);
    const auto sort = MakeSortRec(sdAscending, "Qty");
    Query.OQSorts().Add(&sort);
    bool progressShown = false;
    bool viewerShown = false;
    RunEditor([&](TFormQuery& editor) {
        QTimer watch;
        watch.setInterval(20);
        // Polls every 20 ms: the first time the progress window shows, its Cancel is pressed, and
        // viewerShown records whether the data viewer ever came up.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            viewerShown |= modal && modal->objectName() == "FormOQViewData";
            if (modal && modal->objectName() == "ProgressWindow" && !progressShown) {
                progressShown = true;
                Click(modal->findChild<QPushButton*>("BBCancel"));
            }
        });
        watch.start();
        Click(editor.BBViewData);
        watch.stop();
        // Back in the editor, with all it held.
        EXPECT_EQ(QApplication::activeModalWidget(), &editor);
        EXPECT_EQ(editor.WorkQuery().OQFields().Count(), 1);
        EXPECT_EQ(editor.WorkQuery().OQSorts().Count(), 1);
        Click(editor.BBCancel);
    });
    EXPECT_TRUE(progressShown);
    // Cancelled before any row, so the viewer never shows.
    EXPECT_FALSE(viewerShown);
    // The user's own Cancel needs no message.
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// Pictures of the editor's pages for people to look at (and for the
// README): written only when OQ_SCREENSHOT_DIR names a folder.
TEST_F(QueryEditorTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("OQ_SCREENSHOT_DIR");
    // The test writes nothing unless the variable names a folder.
    if (folder.isEmpty())
        GTEST_SKIP() << "set OQ_SCREENSHOT_DIR to write screenshots";
    BuildDemonstration(Query);
    const auto group = MakeGroupRec("Company");
    Query.OQGroups().Add(&group);
    const auto criteria = MakeCriteriaRec("CustNo", cmEqual, "1221");
    Query.OQCriterias().Add(&criteria);
    RunEditor([&](TFormQuery& editor) {
        // names[page] is used for notebook page page, so the array holds one name per page in
        // notebook order.
        const char* names[] = {"tables", "table-links", "fields", "where", "groups", "sorts"};
        for (int page = 0; page < editor.TNotebook->count(); ++page) {
            ClickTab(editor, page);
            // A short wait lets the page paint before it is grabbed.
            QTest::qWait(50);
            EXPECT_TRUE(editor.grab().save(folder + "/editor-" + names[page] + ".png"));
        }
        Click(editor.BBCancel);
    });
}

TEST_F(QueryEditorTest, ImportSqlRefusesWithTheCursorAtTheFaultKeepsTheTextAndReplacesTheQueryAsOneStep)
{
    BuildDemonstration(Query);
    // COPY names the same sample folder, so ORDERS is found in two aliases and the import must ask
    // which.
    Session.AddAlias("COPY", "STANDARD", {{"path", SampleFolder()}});
    // ORDERS is in two aliases: the user is asked, and picks COPY.
    QStringList asked;
    // Answers the alias question with COPY, recording its label, then runs then, which sets up the
    // handler for the next modal; it must be called before the import click.
    const auto pickCopy = [&asked](const std::function<void()>& then) {
        WhenShown([&asked, then](QWidget* choice) {
            auto* input = qobject_cast<QInputDialog*>(choice);
            ASSERT_NE(input, nullptr);
            asked.append(input->labelText());
            input->setTextValue("COPY");
            input->accept();
            then();
        });
    };
    RunEditor([&](TFormQuery& editor) {
        // Two lines; UNION on the second makes the import refuse.
        const QString wrong = "SELECT o.OrderNo FROM orders o\nWHERE o.OrderNo > 1 UNION SELECT 2";
        QString warning;
        // Typed, imported, refused: the text stays with the cursor at UNION;
        // Escape closes, and the next visit offers the text again.
        WhenShown([&](QWidget* modal) {
            auto* dialog = dynamic_cast<TFormOQImportSQL*>(modal);
            ASSERT_NE(dialog, nullptr);
            const QStringList lines = wrong.split(u'\n');
            // Typed line by line with Return between, as a user would.
            QTest::keyClicks(dialog->MemoSQL, lines.at(0));
            QTest::keyClick(dialog->MemoSQL, Qt::Key_Return);
            QTest::keyClicks(dialog->MemoSQL, lines.at(1));
            // After COPY is picked, the next modal is the refusal warning.
            pickCopy([&warning] { AnswerWarning(warning); });
            Click(dialog->BBImport);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->MemoSQL->toPlainText(), wrong);
            // The cursor is put at the start of UNION.
            EXPECT_EQ(dialog->MemoSQL->textCursor().position(), wrong.indexOf("UNION"));
            QTest::keyClick(dialog->MemoSQL, Qt::Key_Escape);
        });
        Click(editor.BBImportSQL);
        EXPECT_EQ(warning, "Line 2, column 21: UNION cannot be kept in a query definition: import one SELECT at a "
                           "time.");

        WhenShown([&](QWidget* modal) {
            auto* dialog = dynamic_cast<TFormOQImportSQL*>(modal);
            ASSERT_NE(dialog, nullptr);
            // The refused text is offered again on the next visit.
            EXPECT_EQ(dialog->MemoSQL->toPlainText(), wrong);
            QTextCursor cursor = dialog->MemoSQL->textCursor();
            // Selects from the space before UNION to the end and deletes it, leaving one SELECT.
            cursor.setPosition(int(wrong.indexOf(" UNION")));
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            dialog->MemoSQL->setTextCursor(cursor);
            QTest::keyClick(dialog->MemoSQL, Qt::Key_Delete);
            pickCopy([] {});
            Click(dialog->BBImport);
        });
        Click(editor.BBImportSQL);
        // The question is asked once per import, twice in all.
        EXPECT_EQ(asked, QStringList(2, "The table orders is in several aliases. Which one does the statement mean?"));
        // The imported table takes its alias o.
        EXPECT_EQ(Lines(editor.TablesPage->LBTable), QStringList({"o"}));
        // The table comes from the alias the user picked.
        EXPECT_EQ(editor.WorkQuery().OQTables().Read<TOQTableRec>(0).Database.Text(), "COPY");
        EXPECT_EQ(Lines(editor.FieldsPage->ListBoxSelect), QStringList({"OrderNo"}));
        // The criterion names its field by alias and quoted name.
        EXPECT_EQ(Lines(editor.WherePage->LBSelect), QStringList({"o.'OrderNo' > 1"}));
        EXPECT_EQ(editor.LinkCtrl->TableWindows().size(), 1);

        // Undo brings the query back whole.
        QApplication::setActiveWindow(&editor);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        // Ctrl+Z takes back the whole import as one step.
        QTest::keyClick(editor.TNotebook->tabBar(), Qt::Key_Z, Qt::ControlModifier);
        // The demonstration's tables and link are back.
        EXPECT_EQ(Lines(editor.TablesPage->LBTable), QStringList({"CUSTOMER", "ORDERS"}));
        EXPECT_EQ(editor.LinkCtrl->LinkLineCount(), 1);
        Click(editor.BBCancel);
    });
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(QueryEditorTest, TableWindowsOpenWhereTheQueryKeptThemAndOkKeepsWhereTheyAre)
{
    BuildDemonstration(Query);
    // ORDERS has a place; CUSTOMER none; GONE names no table of the query,
    // and a place no diagram makes is passed over.
    Query.SetTablePlaces({{"ORDERS", QRect(300, 60, 140, 160)},
                          {"GONE", QRect(10, 10, 100, 100)},
                          {"CUSTOMER", QRect(-5, 2000000, 100, 100)}});
    InstallQueryEditor();
    QRect customer;
    WhenShown([&](QWidget* modal) {
        auto* editor = dynamic_cast<TFormQuery*>(modal);
        ASSERT_NE(editor, nullptr);
        // ORDERS opens exactly at its kept place.
        EXPECT_EQ(editor->LinkCtrl->TableWindow("ORDERS")->geometry(), QRect(300, 60, 140, 160));
        customer = editor->LinkCtrl->TableWindow("CUSTOMER")->geometry();
        // CUSTOMER's window is not put at y 2000000; it lands near the top.
        EXPECT_LT(customer.top(), 1000);
        // Moving ORDERS before OK changes the place stored.
        editor->LinkCtrl->TableWindow("ORDERS")->setGeometry(QRect(320, 80, 150, 170));
        Click(editor->BBOK);
    });
    ASSERT_TRUE(Query.EditQuery(0));
    // Stored at OK: only tables of the query, at their current geometry; GONE is dropped.
    EXPECT_EQ(Query.TablePlaces(),
              QList<TOQTablePlace>({{"CUSTOMER", customer}, {"ORDERS", QRect(320, 80, 150, 170)}}));
}

// ORDERS added beside CUSTOMER is joined on CustNo, CUSTOMER's key, and the
// join is marked as one that repeats CUSTOMER's rows (CustNo is no key of
// ORDERS); ORDERS shows its key OrderNo in bold. The demo's keyed Paradox
// tables declare no foreign key, so the name of CUSTOMER's key makes the
// link; MariaDB's catalog declares one.
TEST_F(QueryEditorTest, OrdersAddedBesideCustomerIsLinkedOnCustNo)
{
    const struct {
        const char* Database;
        const char* Customer;
        const char* Orders;
    } cases[] = {
        {"DBDEMOS", "CUSTOMER", "ORDERS"},
        {"MDB", "customer", "orders"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Database);
        // The MariaDB case runs only when test server parameters are set; it then makes the data
        // and adds the alias MDB.
        if (c.Database == QLatin1String("MDB")) {
            if (MariaDBParams().isEmpty())
                continue;
            MakeMariaDBTestData();
            Session.AddAlias("MDB", "MARIADB", MariaDBParams());
        }
        RunEditor([&](TFormQuery& editor) {
            ClickTab(editor, TFormQuery::pgTableLinks);
            // Proposals from keys and names.
            ChooseProposals(editor, TOQLinkProposals::KeysAndNames);
            // The aliases C and O, which the link text and window lookup use.
            editor.AddQueryTable(c.Database, c.Customer, "C");
            editor.AddQueryTable(c.Database, c.Orders, "O");
            // One link is proposed.
            ASSERT_EQ(editor.LinkCtrl->LinkLineCount(), 1);
            const TOQLinkLine& line = *editor.LinkCtrl->Links().front();
            EXPECT_EQ(LinkText(line.JoinKind, line.FromAlias, line.FromField, line.ToAlias, line.ToField),
                      "C.CustNo = O.CustNo");
            EXPECT_TRUE(editor.LinkCtrl->MultipliesRows(line));
            const TOQFieldListBox* orders = editor.LinkCtrl->TableWindow("O")->FieldList();
            for (int row = 0; row < orders->count(); ++row)
                EXPECT_EQ(orders->item(row)->font().bold(), orders->item(row)->text() == "OrderNo");
            Click(editor.BBCancel);
        });
    }
}

// The value picker lists a MariaDB column's values, read on the server.
TEST_F(QueryEditorTest, ValuesArePickedFromAMariaDBServer)
{
    if (MariaDBParams().isEmpty())
        GTEST_SKIP() << "no MariaDB test server";
    MakeMariaDBTestData();
    Session.AddAlias("MDB", "MARIADB", MariaDBParams());
    TFormOQSelectValue picker;
    // Loads the values of C.'Country' from table customer through the alias MDB.
    picker.LoadValues("MDB", "customer", "C", "C.'Country'", &Session);
    QStringList values;
    for (int i = 0; i < picker.LBValue->count(); ++i)
        values.append(picker.LBValue->item(i)->text());
    // UK and US, in that order.
    EXPECT_EQ(values, QStringList({"UK", "US"}));
}

TEST_F(QueryEditorTest, AddedTablesAreLinkedByTheirKeysAndKeyFieldsShowInBold)
{
    const QString path = Dir.filePath("shop.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // Keys declared in several ways: a one-field primary key, REFERENCES with and without a
    // column, and a two-field primary key on Items.
    ASSERT_EQ(sqlite3_exec(db, R"(
        CREATE TABLE Customer (CustNo INTEGER PRIMARY KEY, Company TEXT);
        CREATE TABLE Orders (OrderNo INTEGER PRIMARY KEY, CustNo INTEGER REFERENCES Customer(CustNo));
        CREATE TABLE Items (OrderNo INTEGER REFERENCES Orders, PartNo INTEGER, Qty INTEGER,
                            PRIMARY KEY (OrderNo, PartNo));
        CREATE TABLE Parts (PartNo INTEGER PRIMARY KEY, Name TEXT);
        CREATE TABLE Labels (PartNo TEXT, Text TEXT);
        CREATE TABLE OrderLines2024archive (id INTEGER PRIMARY KEY, Text TEXT);
        CREATE TABLE wide200 (id INTEGER PRIMARY KEY, Code TEXT);)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // The scratch database becomes the alias SHOP.
    Session.AddAlias("SHOP", "SQLITE", {{"path", path}});

    const struct {
        TOQLinkProposals Choice;
        QStringList Links;
    } cases[] = {
        // A declared key either way, a field named like a one-field primary
        // key; none for a name whose kind does not match (Labels.PartNo is
        // text), nor between two tables keyed by fields of one name (id).
        {TOQLinkProposals::KeysAndNames,
         {"Customer.CustNo = Orders.CustNo", "Parts.PartNo = Items.PartNo", "Orders.OrderNo = Items.OrderNo"}},
        // Keys only: the declared ones stay.
        {TOQLinkProposals::DeclaredKeys, {"Customer.CustNo = Orders.CustNo", "Orders.OrderNo = Items.OrderNo"}},
        {TOQLinkProposals::None, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Choice));
        RunEditor([&](TFormQuery& editor) {
            ClickTab(editor, TFormQuery::pgTableLinks);
            ChooseProposals(editor, c.Choice);
            // All seven tables added in this order, each under its own name as alias.
            for (const char* table :
                 {"Customer", "Parts", "Orders", "Items", "Labels", "OrderLines2024archive", "wide200"})
                editor.AddQueryTable("SHOP", table, table);
            QStringList links;
            for (int i = 0; i < editor.LinkCtrl->LinkLineCount(); ++i) {
                TOQLinkLine line;
                editor.LinkCtrl->GetLinkLine(i, line);
                links.append(LinkText(line.JoinKind, line.FromAlias, line.FromField, line.ToAlias, line.ToField));
            }
            // The links are compared in the diagram's order, so that order is part of what is
            // checked.
            EXPECT_EQ(links, c.Links);
            const TOQFieldListBox* items = editor.LinkCtrl->TableWindow("Items")->FieldList();
            for (int row = 0; row < items->count(); ++row) {
                // Every Items field but Qty is part of its two-field primary key (OrderNo,
                // PartNo), so it is bold and its tip ends with "(primary key)".
                const bool key = items->item(row)->text() != "Qty";
                EXPECT_EQ(items->item(row)->font().bold(), key) << items->item(row)->text().toStdString();
                EXPECT_EQ(items->item(row)->toolTip().endsWith("(primary key)"), key);
            }
            Click(editor.BBCancel);
        });
    }
}

// The choice is kept for the next editor, and a choice kept by a build
// that only turned proposals on or off still holds: off stays off.
TEST_F(QueryEditorTest, TheChoiceOfProposalsIsKeptPerProgram)
{
    const auto settings = [] { return ProgramSettings(); };
    const struct {
        QVariant Stored;    // the choice kept today
        QVariant OnOrOff;   // what older builds kept
        TOQLinkProposals Shown;
    } cases[] = {
        {QVariant(), QVariant(), TOQLinkProposals::KeysAndNames},
        {QVariant(), true, TOQLinkProposals::KeysAndNames},
        {QVariant(), false, TOQLinkProposals::None},
        {"keys", true, TOQLinkProposals::DeclaredKeys},
        {"none", true, TOQLinkProposals::None},
        {"names", false, TOQLinkProposals::KeysAndNames},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored.toString().toStdString() + " " + c.OnOrOff.toString().toStdString());
        // Both keys are removed so each case starts from only what it sets.
        settings()->remove("QueryEditor/LinkProposals");
        settings()->remove("QueryEditor/ProposeLinks");
        // An invalid QVariant leaves that key unset.
        if (c.Stored.isValid())
            settings()->setValue("QueryEditor/LinkProposals", c.Stored);
        if (c.OnOrOff.isValid())
            settings()->setValue("QueryEditor/ProposeLinks", c.OnOrOff);
        RunEditor([&](TFormQuery& editor) {
            // With no LinkProposals value the old ProposeLinks picks KeysAndNames or None; a
            // stored LinkProposals wins, e.g. "names" with the old value false still shows
            // KeysAndNames.
            EXPECT_EQ(editor.CBProposeLinks->currentData().toInt(), int(c.Shown));
            Click(editor.BBCancel);
        });
    }
    const struct {
        TOQLinkProposals Choice;
        bool OnOrOff;
    } chosen[] = {
        {TOQLinkProposals::DeclaredKeys, true},
        {TOQLinkProposals::None, false},
        {TOQLinkProposals::KeysAndNames, true},
    };
    // A choice made in one editor is shown in the next, and the old key is written as on unless
    // the choice is None.
    for (const auto& c : chosen) {
        SCOPED_TRACE(int(c.Choice));
        RunEditor([&](TFormQuery& editor) {
            ClickTab(editor, TFormQuery::pgTableLinks);
            ChooseProposals(editor, c.Choice);
            Click(editor.BBCancel);
        });
        RunEditor([&](TFormQuery& editor) {
            EXPECT_EQ(editor.CBProposeLinks->currentData().toInt(), int(c.Choice));
            Click(editor.BBCancel);
        });
        // The old key is kept in step, so a choice of None reads as off.
        EXPECT_EQ(settings()->value("QueryEditor/ProposeLinks").toBool(), c.OnOrOff);
    }
}
