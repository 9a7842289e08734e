#include "QtPrinters.h"

#include "About.h"
#include "Application.h"
#include "DBGrid.h"
#include "DataSetModel.h"
#include "FileDialogs.h"
#include "Main.h"
#include "Memo.h"
#include "OQImportSQL.h"
#include "OQViewData.h"
#include "OQViewText.h"
#include "OrvoQuery.h"
#include "PropertyText.h"
#include "Query.h"
#include "QueryEditor.h"
#include "DragListBox.h"
#include "FieldsPage.h"
#include "GroupsPage.h"
#include "OQSelectV.h"
#include "SortsPage.h"
#include "TablesPage.h"
#include "WherePage.h"
#include "editor/EditorTestSupport.h"
#include "RadioGroup.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvoquery;

namespace {

using namespace EditorTest;

// The demo started as its README command starts it: in a folder holding
// the three query files, over the generated sample data, with no alias file
// of the user's.
class DemoTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        qputenv("XDG_CONFIG_HOME", Dir.filePath("config").toUtf8());
        for (const char* name : {"OrderList.oqf", "OrderUS.oqf", "OrderUS5000.oqf"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(OQ_DEMO_DIR "/") + name, Dir.filePath(name)));
        Previous = QDir::currentPath();
        QDir::setCurrent(Dir.path());
        TApplication::Instance()->OnException = [this](const QString& message) { Errors.append(message); };
        InstallQueryEditor();
        Form = std::make_unique<TFormMain>();
    }

    void TearDown() override
    {
        Form.reset();
        SetFileDialogHandler(nullptr);
        SetQueryEditorFactory(nullptr);
        QDir::setCurrent(Previous);
    }

    // Every row of the grid, as "CustNo/OrderNo".
    QStringList GridRows()
    {
        TDataSetModel& model = Form->DBGrid1->DataSource();
        while (model.canFetchMore({}))
            model.fetchMore({});
        QStringList rows;
        for (int r = 0; r < model.rowCount(); ++r)
            rows.append(model.DisplayText(model.index(r, 0)) + u'/' + model.DisplayText(model.index(r, 1)));
        return rows;
    }

    // Chooses a Query Type item as the user does, with the keyboard.
    // Moves the Query Type box to Index with the arrow keys, one item at
    // a time, each acted upon as the user's.
    void ChooseType(int index)
    {
        QComboBox* box = Form->CBType;
        const int steps = index - box->currentIndex();
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::keyClick(box, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    }

    QTemporaryDir Dir;
    QString Previous;
    QStringList Errors;
    std::unique_ptr<TFormMain> Form;
};

} // namespace

TEST_F(DemoTest, StartsWithTheStoredQueryOpenAndItsRowsInOrder)
{
    EXPECT_TRUE(Form->OrvoQuery->Active());
    EXPECT_EQ(Form->CBType->currentIndex(), 0);
    EXPECT_EQ(Form->TypeIndex, 0);
    EXPECT_EQ(Form->DBGrid1->DataSource().headerData(2, Qt::Horizontal), QVariant("Company"));

    // The stored text is the one its stored definition generates.
    TOrvoQuery regenerated;
    ReadComponentText(TFormMain::StoredQueryText().replace("Active = true", ""), regenerated);
    const QStringList stored = regenerated.SQL().Lines();
    regenerated.UpdateSQL();
    EXPECT_EQ(regenerated.SQL().Lines(), stored);
    EXPECT_EQ(Form->OrvoQuery->SQL().Lines(), stored);

    const QStringList rows = GridRows();
    ASSERT_GE(rows.size(), 1000) << "customers joined to their orders";
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList a = rows.at(i - 1).split('/'), b = rows.at(i).split('/');
        ASSERT_TRUE(a[0].toInt() < b[0].toInt() || (a[0] == b[0] && a[1].toInt() < b[1].toInt()))
            << "rows out of order at " << i;
    }
}

TEST_F(DemoTest, QueryTypeLoadsEachFileOnceChosen)
{
    const QStringList all = GridRows();
    ChooseType(1);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    EXPECT_EQ(Form->TypeIndex, 1);
    EXPECT_TRUE(Form->OrvoQuery->Active());
    EXPECT_TRUE(Form->OrvoQuery->SQL().Lines().contains("\t(Country = 'US')"));
    const QStringList us = GridRows();
    EXPECT_LT(us.size(), all.size());
    EXPECT_GT(us.size(), 0);

    ChooseType(2);
    const QStringList us5000 = GridRows();
    EXPECT_LT(us5000.size(), us.size());
    EXPECT_GT(us5000.size(), 0);

    // Item 0 was shown at start without its file; choosing it now loads it.
    ChooseType(0);
    EXPECT_EQ(GridRows(), all);
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(DemoTest, MissingQueryFileKeepsThePreviousResult)
{
    const QStringList sql = Form->OrvoQuery->SQL().Lines();
    const QStringList rows = GridRows();
    QFile::remove("OrderUS.oqf");

    ChooseType(1);
    EXPECT_EQ(Errors, QStringList{"Can't open file OrderUS.oqf."});
    // The box names the query still shown, and offers the file again.
    EXPECT_EQ(Form->CBType->currentIndex(), 0);
    EXPECT_EQ(Form->TypeIndex, 0);
    EXPECT_TRUE(Form->OrvoQuery->Active());
    EXPECT_EQ(Form->OrvoQuery->SQL().Lines(), sql);
    EXPECT_EQ(GridRows(), rows);

    ChooseType(1);
    EXPECT_EQ(Errors.size(), 2);
}

TEST_F(DemoTest, OpenCancelledChangesNothing)
{
    const QStringList sql = Form->OrvoQuery->SQL().Lines();
    bool asked = false;
    SetFileDialogHandler([&](TFileDialogRequest& request) {
        asked = true;
        EXPECT_FALSE(request.Save);
        EXPECT_EQ(request.DefaultExt, "oqf");
        EXPECT_EQ(request.Filter, "Orvo Query (*.oqf)|*.oqf|All File (*.*)|*.*");
        return false;
    });
    QTest::mouseClick(Form->SBOpen, Qt::LeftButton);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_TRUE(Form->OrvoQuery->Active());
    EXPECT_EQ(Form->OrvoQuery->SQL().Lines(), sql);
}

TEST_F(DemoTest, SaveThenOpenGivesTheSameRows)
{
    ChooseType(2);
    const QStringList rows = GridRows();
    const QString path = Dir.filePath("mine.oqf");
    SetFileDialogHandler([&](TFileDialogRequest& request) {
        request.FileName = path;
        return true;
    });
    QTest::mouseClick(Form->SBSave, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(path));

    ChooseType(0);
    ASSERT_NE(GridRows(), rows);
    QTest::mouseClick(Form->SBOpen, Qt::LeftButton);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    EXPECT_EQ(GridRows(), rows);
    // The box names the file opened, not the item chosen before.
    EXPECT_EQ(Form->CBType->currentText(), "mine.oqf");
    EXPECT_EQ(Form->CBType->currentIndex(), 3);
}

TEST_F(DemoTest, EditThenCancelLeavesTheGridAsItWas)
{
    ChooseType(1);
    const QStringList rows = GridRows();
    const QStringList sql = Form->OrvoQuery->SQL().Lines();
    InEditor([](TFormQuery& editor) {
        QListWidget* tables = editor.TablesPage->LBTable;
        QTest::mouseClick(tables->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tables->visualItemRect(tables->item(1)).center());
        AnswerQuestion(true);
        QTest::mouseClick(editor.TablesPage->BBRemoveTable, Qt::LeftButton);
        QTest::mouseClick(editor.BBCancel, Qt::LeftButton);
    });
    QTest::mouseClick(Form->SBEdit, Qt::LeftButton);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    EXPECT_TRUE(Form->OrvoQuery->Active());
    EXPECT_EQ(Form->OrvoQuery->SQL().Lines(), sql);
    EXPECT_EQ(GridRows(), rows);
}

TEST_F(DemoTest, AQueryFileThatCannotRunIsReportedOnceAndCancelDoesNotRepeatIt)
{
    // A file whose criterion names a column no table has.
    TOrvoQuery broken;
    broken.LoadFromFile("OrderList.oqf");
    const auto criteria = MakeCriteriaRec("Gone", cmEqual, "1");
    broken.OQCriterias().Add(&criteria);
    ASSERT_TRUE(broken.SaveToFile("Broken.oqf"));

    SetFileDialogHandler([](TFileDialogRequest& request) {
        request.FileName = QDir::current().filePath("Broken.oqf");
        return true;
    });
    QTest::mouseClick(Form->SBOpen, Qt::LeftButton);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors.front().contains("Gone")) << Errors.front().toStdString();
    EXPECT_FALSE(Form->OrvoQuery->Active());

    // Edit, then Cancel: the old error is not shown again.
    InEditor([](TFormQuery& editor) { QTest::mouseClick(editor.BBCancel, Qt::LeftButton); });
    QTest::mouseClick(Form->SBEdit, Qt::LeftButton);
    // Open, then Cancel in the file dialog: neither.
    SetFileDialogHandler([](TFileDialogRequest&) { return false; });
    QTest::mouseClick(Form->SBOpen, Qt::LeftButton);
    EXPECT_EQ(Errors.size(), 1) << Errors.join('\n').toStdString();
    EXPECT_FALSE(Form->OrvoQuery->Active());

    // Edit, mend it on the Where page, OK: the grid shows the rows again.
    InEditor([](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgWhere);
        ClickLine(editor.WherePage->LBSelect, 0);
        Click(editor.WherePage->BBRemove);
        QTest::mouseClick(editor.BBOK, Qt::LeftButton);
    });
    QTest::mouseClick(Form->SBEdit, Qt::LeftButton);
    EXPECT_EQ(Errors.size(), 1) << Errors.join('\n').toStdString();
    EXPECT_TRUE(Form->OrvoQuery->Active());
    EXPECT_FALSE(GridRows().isEmpty());
}

TEST_F(DemoTest, EditThenOkShowsTheEditedResult)
{
    // Taking ORDERS out leaves the customers: the grid shows the same rows
    // as that query written by hand.
    InEditor([](TFormQuery& editor) {
        QListWidget* tables = editor.TablesPage->LBTable;
        ASSERT_EQ(tables->item(1)->text(), "ORDERS");
        QTest::mouseClick(tables->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tables->visualItemRect(tables->item(1)).center());
        AnswerQuestion(true);
        QTest::mouseClick(editor.TablesPage->BBRemoveTable, Qt::LeftButton);
        QTest::mouseClick(editor.BBOK, Qt::LeftButton);
    });
    QTest::mouseClick(Form->SBEdit, Qt::LeftButton);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    ASSERT_TRUE(Form->OrvoQuery->Active());

    TQuery byHand;
    byHand.SQL().Assign({"SELECT DISTINCT C.'CustNo', C.'Company' FROM ':DBDEMOS:CUSTOMER' C ORDER BY 1"});
    byHand.Open();
    QStringList expected;
    for (; !byHand.Eof(); byHand.Next())
        expected.append(byHand.Fields(0)->AsString() + u'/' + byHand.Fields(1)->AsString());
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(GridRows(), expected);
}

// Every row of the grid with all its columns as the grid shows them, as
// "a/b/c".
static QStringList AllColumns(TDataSetModel& model)
{
    while (model.canFetchMore({}))
        model.fetchMore({});
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList values;
        for (int c = 0; c < model.columnCount(); ++c)
            values.append(model.DisplayText(model.index(r, c)));
        rows.append(values.join(u'/'));
    }
    return rows;
}

// Every row of a query opened here, its values as the grid shows them.
static QStringList ShownRows(TQuery& query)
{
    query.Open();
    QStringList rows;
    for (; !query.Eof(); query.Next()) {
        QStringList values;
        for (int i = 0; i < query.FieldCount(); ++i)
            values.append(query.Fields(i)->DisplayText());
        rows.append(values.join(u'/'));
    }
    return rows;
}

// The query a user builds with clicks and keys only: companies and
// countries with the sum of their orders, US customers only (the value
// picked from the data), grouped by both, the largest sum first.
// Adds the criterion Field = 'US' on the Where page, its value picked from
// the data with the picker.
static void AddCriterionOnUS(TWherePage& where, const QString& field)
{
    ChooseItem(where.CBField, where.CBField->findText(field));
    ChooseItem(where.CBCommand, 0); // "= (Equal To)"
    QTimer::singleShot(0, [] {
        auto* picker = dynamic_cast<TFormOQSelectValue*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        ClickLine(picker->LBValue, "US");
        QTest::mouseClick(picker->BBOK, Qt::LeftButton);
    });
    QTest::mouseClick(where.SBValue1, Qt::LeftButton);
    EXPECT_EQ(where.CBValue1->text(), "'US'");
    QTest::mouseClick(where.BBAdd, Qt::LeftButton);
}

static void BuildUsTotals(TFormQuery& editor)
{
    ClickTab(editor, TFormQuery::pgFields);
    TFieldsPage& fields = *editor.FieldsPage;
    QTest::mouseClick(fields.BBRemoveShowAll, Qt::LeftButton);
    ClickField(editor, "CUSTOMER", "Company");
    QTest::mouseClick(fields.BBFieldsAdd, Qt::LeftButton);
    ClickField(editor, "CUSTOMER", "Country");
    QTest::mouseClick(fields.BBFieldsAdd, Qt::LeftButton);
    ChooseItem(fields.CBFunction, fields.CBFunction->findText("SUM"));
    ClickField(editor, "ORDERS", "ItemsTotal");
    QTest::mouseClick(fields.BBFieldsAdd, Qt::LeftButton);

    ClickTab(editor, TFormQuery::pgWhere);
    AddCriterionOnUS(*editor.WherePage, "Country");

    ClickTab(editor, TFormQuery::pgGroups);
    for (const char* column : {"Company", "Country"}) {
        ClickLine(editor.GroupsPage->LBGroupsAll, column);
        QTest::mouseClick(editor.GroupsPage->BBGroupAdd, Qt::LeftButton);
    }
    ClickTab(editor, TFormQuery::pgSorts);
    TSortsPage& sorts = *editor.SortsPage;
    // The demo's sorts name columns that are gone now: they go too.
    for (const char* line : {"A - CustNo", "A - OrderNo"}) {
        ClickLine(sorts.LBSort, line);
        QTest::mouseClick(sorts.BBSortRemove, Qt::LeftButton);
    }
    ClickLine(sorts.LBSortAll, "SUMItemsTotal");
    QTest::mouseClick(sorts.BBSortAdd, Qt::LeftButton);
    ClickLine(sorts.LBSort, "A - SUMItemsTotal");
    ChooseRadio(sorts.RGSort, 1);
    QTest::mouseClick(editor.BBOK, Qt::LeftButton);
}

TEST_F(DemoTest, AQueryBuiltWithClicksOnlyShowsTheRightRowsAndSurvivesSaveAndOpen)
{
    InEditor(BuildUsTotals);
    QTest::mouseClick(Form->SBEdit, Qt::LeftButton);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    ASSERT_TRUE(Form->OrvoQuery->Active());
    const QStringList rows = AllColumns(Form->DBGrid1->DataSource());

    TQuery byHand;
    byHand.SQL().Assign({"SELECT C.'Company', C.'Country', SUM(O.'ItemsTotal')",
                         "FROM ':DBDEMOS:CUSTOMER' C, ':DBDEMOS:ORDERS' O",
                         "WHERE C.'CustNo' = O.'CustNo' AND C.'Country' = 'US'",
                         "GROUP BY C.'Company', C.'Country' ORDER BY 3 DESC"});
    const QStringList expected = ShownRows(byHand);
    ASSERT_GT(expected.size(), 1);
    EXPECT_EQ(rows, expected);

    const QString path = Dir.filePath("ustotals.oqf");
    SetFileDialogHandler([&](TFileDialogRequest& request) {
        request.FileName = path;
        return true;
    });
    QTest::mouseClick(Form->SBSave, Qt::LeftButton);
    ChooseType(1);
    ASSERT_NE(AllColumns(Form->DBGrid1->DataSource()), rows);
    QTest::mouseClick(Form->SBOpen, Qt::LeftButton);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    EXPECT_EQ(AllColumns(Form->DBGrid1->DataSource()), rows);
}

// A statement from another tool, pasted into Import SQL: a JOIN, a
// criterion before grouping and one on a total after it.
TEST_F(DemoTest, AStatementPastedIntoImportSqlShowsTheRowsTheStatementGives)
{
    const QString statement = "SELECT c.Company, c.Country, SUM(o.ItemsTotal) AS Total\n"
                              "FROM customer c INNER JOIN orders o ON o.CustNo = c.CustNo\n"
                              "WHERE c.Country = 'US'\n"
                              "GROUP BY c.Company, c.Country\n"
                              "HAVING SUM(o.ItemsTotal) > 100000\n"
                              "ORDER BY Total DESC";
    InEditor([&](TFormQuery& editor) {
        WhenShown([&](QWidget* modal) {
            auto* dialog = dynamic_cast<TFormOQImportSQL*>(modal);
            ASSERT_NE(dialog, nullptr);
            QApplication::clipboard()->setText(statement);
            // Its keys go to the active window's shortcuts.
            QApplication::setActiveWindow(dialog);
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            dialog->MemoSQL->setFocus();
            QTest::keyClick(dialog->MemoSQL, Qt::Key_V, Qt::ControlModifier);
            ASSERT_EQ(dialog->MemoSQL->toPlainText(), statement);
            QTest::keyClick(dialog->MemoSQL, Qt::Key_Return, Qt::ControlModifier);
        });
        Click(editor.BBImportSQL);
        EXPECT_EQ(Lines(editor.TablesPage->LBTable), QStringList({"c", "o"}));
        Click(editor.BBOK);
    });
    QTest::mouseClick(Form->SBEdit, Qt::LeftButton);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    ASSERT_TRUE(Form->OrvoQuery->Active());

    // The same statement run as it stands, its tables named by alias.
    TQuery byHand;
    byHand.SQL().Assign({QString(statement)
                             .replace("customer c", "':DBDEMOS:CUSTOMER' c")
                             .replace("orders o", "':DBDEMOS:ORDERS' o")});
    const QStringList expected = ShownRows(byHand);
    ASSERT_GT(expected.size(), 1);
    EXPECT_EQ(AllColumns(Form->DBGrid1->DataSource()), expected);
}

TEST_F(DemoTest, ShortcutsDoWhatTheButtonsDo)
{
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QStringList asked;
    SetFileDialogHandler([&](TFileDialogRequest& request) {
        asked.append(request.Save ? "save" : "open");
        return false;
    });
    QTest::keyClick(Form.get(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(Form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(asked, (QStringList{"open", "save"}));

    bool edited = false;
    InEditor([&](TFormQuery& editor) {
        edited = true;
        QTest::mouseClick(editor.BBCancel, Qt::LeftButton);
    });
    QTest::keyClick(Form.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(edited);

    // New: an empty definition, nothing in the grid, and the editor starts
    // from no table.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::keyClick(Form.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(Form->OrvoQuery->Active());
    EXPECT_EQ(Form->OrvoQuery->OQTables().Count(), 0);
    EXPECT_EQ(Form->OrvoQuery->OQFields().Count(), 0);
    EXPECT_TRUE(Form->OrvoQuery->SQL().Text().trimmed().isEmpty());
    EXPECT_EQ(Form->DBGrid1->DataSource().rowCount(), 0);
    EXPECT_EQ(Form->CBType->currentText(), "New query");
    int tablesInEditor = -1;
    InEditor([&](TFormQuery& editor) {
        tablesInEditor = editor.TablesPage->LBTable->count();
        QTest::mouseClick(editor.BBCancel, Qt::LeftButton);
    });
    QTest::mouseClick(Form->SBEdit, Qt::LeftButton);
    EXPECT_EQ(tablesInEditor, 0);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    EXPECT_EQ(Form->CBType->currentText(), "New query");
}

TEST_F(DemoTest, QueryTypeTellsAnEditedQueryAndAsksBeforeDroppingIt)
{
    ChooseType(1);
    InEditor([](TFormQuery& editor) { QTest::mouseClick(editor.BBOK, Qt::LeftButton); });
    QTest::mouseClick(Form->SBEdit, Qt::LeftButton);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    EXPECT_EQ(Form->CBType->currentText(), "OrderUS.oqf (changed)");
    EXPECT_TRUE(Form->Changed());
    const QStringList rows = GridRows();

    // Another file would drop the changes: asked first, and No keeps them.
    QString question;
    AnswerQuestion(false, &question);
    Form->CBType->setCurrentIndex(0);
    EXPECT_EQ(question, "The query has changes that are not saved. Discard them?");
    EXPECT_EQ(Form->CBType->currentText(), "OrderUS.oqf (changed)");
    EXPECT_EQ(GridRows(), rows);

    AnswerQuestion(true);
    Form->CBType->setCurrentIndex(0);
    EXPECT_EQ(Form->CBType->currentIndex(), 0);
    EXPECT_EQ(Form->CBType->count(), 3) << "the item of the changed query goes";
    EXPECT_FALSE(Form->Changed());
    EXPECT_NE(GridRows(), rows);

    // Saved, the query is no longer changed: the box names its new file.
    InEditor([](TFormQuery& editor) { QTest::mouseClick(editor.BBOK, Qt::LeftButton); });
    QTest::mouseClick(Form->SBEdit, Qt::LeftButton);
    SetFileDialogHandler([&](TFileDialogRequest& request) {
        request.FileName = Dir.filePath("kept.oqf");
        return true;
    });
    QTest::mouseClick(Form->SBSave, Qt::LeftButton);
    EXPECT_FALSE(Form->Changed());
    EXPECT_EQ(Form->CBType->currentText(), "kept.oqf");
}

TEST_F(DemoTest, EveryButtonStaysInSightAtTheSmallestSize)
{
    Form->setWindowState(Qt::WindowNoState);
    Form->show();
    Form->resize(1, 1);
    QApplication::processEvents();
    for (const QToolButton* button : {Form->SBAbout, Form->SBNew, Form->SBOpen, Form->SBSave, Form->SBEdit})
        EXPECT_LE(button->geometry().right(), Form->width()) << button->objectName().toStdString();
    EXPECT_GT(Form->DBGrid1->height(), 0);
}

// A criterion on a field of a table that the result does not show: the
// demo's order list filtered on CUSTOMER.Country, its value picked from the
// data, gives the rows of the stored query that shows Country and filters
// on it; the line loads back into the same field.
TEST_F(DemoTest, ACriterionOnAFieldTheResultDoesNotShow)
{
    ChooseType(1);
    const QStringList us = GridRows();
    ChooseType(0);
    ASSERT_GT(GridRows().size(), us.size());
    QString reloaded;
    QStringList items;
    InEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgWhere);
        TWherePage& where = *editor.WherePage;
        for (int i = 0; i < where.CBField->count(); ++i)
            items.append(where.CBField->itemText(i));
        AddCriterionOnUS(where, "CUSTOMER.Country");
        EXPECT_EQ(where.LBSelect->item(0)->text(), "CUSTOMER.'Country' = 'US'");
        ClickLine(where.LBSelect, 0);
        reloaded = where.CBField->currentText();
        QTest::mouseClick(editor.BBOK, Qt::LeftButton);
    });
    QTest::mouseClick(Form->SBEdit, Qt::LeftButton);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    // The output columns first, then every field of the tables.
    EXPECT_EQ(items.mid(0, 4), (QStringList{"CustNo", "OrderNo", "Company", "ItemsTotal"}));
    EXPECT_GT(items.indexOf("CUSTOMER.Country"), 4) << items.join(", ").toStdString();
    EXPECT_GT(items.indexOf("ORDERS.ItemsTotal"), items.indexOf("CUSTOMER.Country"));
    EXPECT_EQ(reloaded, "CUSTOMER.Country");
    EXPECT_TRUE(Form->OrvoQuery->SQL().Lines().contains("\t(CUSTOMER.'Country' = 'US')"));
    EXPECT_EQ(GridRows(), us);
}

// Pictures of the demo's windows for people to look at (and for the
// README): written only when OQ_SCREENSHOT_DIR names a folder.
TEST_F(DemoTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("OQ_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set OQ_SCREENSHOT_DIR to write screenshots";
    Form->setWindowState(Qt::WindowNoState);
    Form->resize(900, 560);
    Form->show();
    ChooseType(2);
    QTest::qWait(50);
    EXPECT_TRUE(Form->grab().save(folder + "/demo-main.png"));
    TFormAbout about(Form.get());
    about.show();
    QTest::qWait(50);
    EXPECT_TRUE(about.grab().save(folder + "/demo-about.png"));

    TFormOQViewData data(Form.get());
    data.DataSource().SetDataSet(Form->OrvoQuery);
    data.setWindowState(Qt::WindowNoState);
    data.resize(700, 400);
    data.show();
    QTest::qWait(50);
    EXPECT_TRUE(data.grab().save(folder + "/view-data.png"));
    data.close();
    TFormOQViewText text(Form.get());
    Form->OrvoQuery->WriteSQL(text.Memo->Lines());
    text.show();
    QTest::qWait(50);
    EXPECT_TRUE(text.grab().save(folder + "/view-sql.png"));
}
