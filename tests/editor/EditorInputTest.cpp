/*
 * Exercises the query editor through simulated clicks and key presses, covering Enter in edit
 * boxes, quoting, missing or malformed values, over-long names, unusual file names, page switching
 * by keyboard and link deletion. The fixture ties a fresh query to a fresh session and routes
 * application exceptions into Errors. It also resets the global file-dialog handler and
 * query-editor factory after each test. Some tests run the editor on a working copy and inspect
 * WorkQuery; others call InstallQueryEditor and InEditor, then check Query itself once the editor
 * has closed. Warnings and modal dialogs are answered by handlers armed before the click that
 * raises them.
 */
#include "QtPrinters.h"

// The editor as a new user meets it: Enter pressed in a box, a value typed
// with an apostrophe, a value left out, names too long for a query to keep,
// file names that are no SQL names, a table removed with what depends on
// it, links deleted. Every gesture is a real click or key press.

#include "Application.h"
#include "DragListBox.h"
#include "Field.h"
#include "FieldsPage.h"
#include "FileDialogs.h"
#include "GroupsPage.h"
#include "OQAddTable.h"
#include "OQEditing.h"
#include "OQLinkCtrl.h"
#include "OQLinkOp.h"
#include "OQSelectV.h"
#include "OQViewData.h"
#include "OQViewText.h"
#include "OrvoQuery.h"
#include "QueryEditor.h"
#include "Session.h"
#include "TablesPage.h"
#include "WherePage.h"
#include "editor/EditorTestSupport.h"
#include "model/DemoDefinition.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

using namespace orvoquery;

namespace {

using namespace EditorTest;

// Each test gets its own temporary folder, session, query and error list, so no state is shared
// between tests.
class EditorInputTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Every copied or written file lives in Dir, so a folder that could not be created would
        // make all later paths meaningless; the test stops here.
        ASSERT_TRUE(Dir.isValid());
        // The query is bound to the session before any editing, so that tables can be read and
        // Open can run the SQL.
        Query.SetDBSession(&Session);
        // Exceptions the application would report are collected instead of shown, so tests can
        // assert that none occurred or that exactly one did.
        TApplication::Instance()->OnException = [this](const QString& message) { Errors.append(message); };
    }

    void TearDown() override
    {
        // Both hooks are process-wide; resetting them keeps a handler or factory set in one test
        // from answering another test's dialogs.
        SetFileDialogHandler(nullptr);
        SetQueryEditorFactory(nullptr);
    }

    // The editor on a working copy of Query, driven by Act; cancelled
    // should Act leave it open, so that a failed check cannot hang.
    TModalResult RunEditor(const std::function<void(TFormQuery&)>& act) { return RunEditorOn(Query, Session, act); }

    // The next file dialog chooses Path.
    void ChooseFile(const QString& path)
    {
        // Returning true stands for the user accepting the dialog with path as the chosen file.
        SetFileDialogHandler([path](TFileDialogRequest& request) {
            request.FileName = path;
            return true;
        });
    }

    // A copy of a sample table under another name, in a folder of the test.
    QString CopySample(const QString& sample, const QString& relativePath)
    {
        // For example, "files/orders.backup.db" becomes a path under Dir; mkpath creates "files"
        // first because QFile::copy does not create folders.
        const QString path = Dir.filePath(relativePath);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        // EXPECT rather than ASSERT because the function returns a value; a failed copy is
        // reported with its path, and the path is still returned.
        EXPECT_TRUE(QFile::copy(QDir(SampleDataPath()).filePath(sample), path)) << path.toStdString();
        return path;
    }

    // Chooses a field and an operator on the Where page as the user does.
    static void ChooseCriterion(TWherePage& page, const QString& field, int command)
    {
        ChooseText(page.CBField, field);
        // Operator constants count from 1 while combo rows count from 0, so cmEqual selects row
        // cmEqual - 1; the pick test reads the operator back as currentIndex() + 1.
        ChooseItem(page.CBCommand, command - 1);
    }

    // Removed together with its contents when the fixture is destroyed, taking every copied sample
    // with it.
    QTemporaryDir Dir;
    TSession Session;
    TOrvoQuery Query;
    // Filled only by the OnException handler installed in SetUp.
    QStringList Errors;
};

} // namespace

TEST_F(EditorInputTest, EnterInAValueBoxAddsOrSavesTheCriterionAndNeverClosesTheEditor)
{
    // The demonstration definition supplies the tables and fields (Company, OrderNo) that the
    // Where page offers.
    BuildDemonstration(Query);
    const TModalResult result = RunEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgWhere);
        TWherePage& page = *editor.WherePage;
        ChooseCriterion(page, "Company", cmEqual);
        QTest::keyClicks(page.CBValue1, "O'Brien");
        // Return in the value box must add the criterion instead of firing the dialog's default OK
        // button.
        QTest::keyClick(page.CBValue1, Qt::Key_Return);
        ASSERT_TRUE(editor.isVisible());
        // Written as the SQL needs it, and shown so.
        EXPECT_EQ(Lines(page.LBSelect), QStringList({"Company = 'O''Brien'"}));
        // The stored value carries the SQL quoting: O'Brien becomes 'O''Brien', with its
        // apostrophe doubled and the whole value enclosed in quotes.
        EXPECT_EQ(editor.WorkQuery().OQCriterias().At<TOQCriteriaRec>(0)->Value1.Text(), "'O''Brien'");
        // A successful add empties the value box, ready for the next criterion.
        EXPECT_TRUE(page.CBValue1->text().isEmpty());

        // A line loaded from the list is saved by Enter, not added again.
        ClickLine(page.LBSelect, 0);
        // The loaded value is shown with its quotes, exactly as it is stored.
        EXPECT_EQ(page.CBValue1->text(), "'O''Brien'");
        // selectAll makes the typed text replace the loaded value; keypad Enter is checked here as
        // well as Return.
        page.CBValue1->selectAll();
        QTest::keyClicks(page.CBValue1, "Kauai Dive Shoppe");
        QTest::keyClick(page.CBValue1, Qt::Key_Enter, Qt::KeypadModifier);
        ASSERT_TRUE(editor.isVisible());
        // Still one line: the loaded criterion was replaced rather than a second one added, and
        // the unquoted typed text was quoted on saving.
        EXPECT_EQ(Lines(page.LBSelect), QStringList({"Company = 'Kauai Dive Shoppe'"}));

        // After Clear, Enter adds again; the second value of a between too.
        Click(page.BBClear);
        ChooseCriterion(page, "OrderNo", cmBetweenOrEqual);
        QTest::keyClicks(page.CBValue1, "1000");
        QTest::keyClicks(page.CBValue2, "2000");
        QTest::keyClick(page.CBValue2, Qt::Key_Return);
        ASSERT_TRUE(editor.isVisible());
        // A second criterion is joined with AND, and between-or-equal is shown as a pair of
        // bounds, >= 1000 and <= 2000.
        EXPECT_EQ(Lines(page.LBSelect),
                  QStringList({"Company = 'Kauai Dive Shoppe'", "AND OrderNo >= 1000 AND <= 2000"}));

        // Enter anywhere else is the default button: OK, checked first.
        ClickTab(editor, TFormQuery::pgTables);
        editor.TablesPage->LBTable->setFocus();
        // Outside the value boxes, Return reaches the default button, so the editor closes and
        // RunEditor returns mrOk.
        QTest::keyClick(editor.TablesPage->LBTable, Qt::Key_Return);
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// Ctrl+Tab and Ctrl+Shift+Tab go to the next and the previous page from
// any control, a combo box too (one takes the keys for itself), round
// from the last page to the first. The keys go to the window, as the
// keyboard's do, to the control with the focus.
TEST_F(EditorInputTest, CtrlTabTurnsThePageWhereverTheFocusIs)
{
    BuildDemonstration(Query);
    RunEditor([&](TFormQuery& editor) {
        // Keys are sent to the window so that Qt delivers them to the focused widget, as real
        // keyboard input would be.
        QWindow* window = editor.windowHandle();
        ASSERT_NE(window, nullptr);
        ClickTab(editor, TFormQuery::pgTableLinks);
        editor.CBProposeLinks->setFocus();
        // The current choice is recorded to prove that the combo box did not consume Ctrl+Tab as a
        // change of selection.
        const int choice = editor.CBProposeLinks->currentIndex();
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        // The Fields page follows the Table Links page in the notebook.
        EXPECT_EQ(editor.TNotebook->currentIndex(), int(TFormQuery::pgFields));
        EXPECT_EQ(editor.CBProposeLinks->currentIndex(), choice);

        ClickTab(editor, TFormQuery::pgWhere);
        editor.WherePage->CBField->setFocus();
        // Qt reports Shift+Tab as Key_Backtab, so that key with Ctrl and Shift turns back one
        // page, from Where to Fields.
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(editor.TNotebook->currentIndex(), int(TFormQuery::pgFields));

        // From the last page, Ctrl+Tab wraps round to the first page, Tables.
        ClickTab(editor, editor.TNotebook->count() - 1);
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(editor.TNotebook->currentIndex(), int(TFormQuery::pgTables));
        Click(editor.BBCancel);
    });
}

TEST_F(EditorInputTest, EnterInTheFieldBoxesAddsTheFieldAndATypedFunctionStaysOutOfItsList)
{
    BuildDemonstration(Query);
    RunEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgFields);
        TFieldsPage& page = *editor.FieldsPage;
        const QStringList before = Lines(page.ListBoxSelect);
        // An editable combo box can insert what is typed into its list on Return; this count
        // proves that "sum" was not added.
        const int functions = page.CBFunction->count();

        ClickField(editor, "ORDERS", "ItemsTotal");
        page.CBFunction->setFocus();
        QTest::keyClicks(page.CBFunction, "sum");
        QTest::keyClick(page.CBFunction, Qt::Key_Return);
        ASSERT_TRUE(editor.isVisible());
        // The new line's name is the uppercased function followed by the field name: sum on
        // ItemsTotal gives SUMItemsTotal.
        EXPECT_EQ(Lines(page.ListBoxSelect), before + QStringList({"SUMItemsTotal"}));
        // The record appended at index before.size() holds the function call, with the table alias
        // and the quoted field name.
        EXPECT_EQ(editor.WorkQuery().OQFields().At<TOQFieldRec>(before.size())->SelectExpr.Text(),
                  "SUM (ORDERS.'ItemsTotal')");
        EXPECT_EQ(page.CBFunction->count(), functions);

        // Leaving "Function" for "Column Name" fills the edits again.
        Click(page.EColumnName);
        page.EColumnName->setFocus();
        page.EColumnName->selectAll();
        QTest::keyClicks(page.EColumnName, "Total");
        QTest::keyClick(page.EColumnName, Qt::Key_Return);
        ASSERT_TRUE(editor.isVisible());
        EXPECT_EQ(Lines(page.ListBoxSelect).last(), "Total");

        // Return in the field edit adds the field again; the name Total is already taken, so the
        // new line is named Total1.
        QTest::keyClick(page.ESelectField, Qt::Key_Return);
        ASSERT_TRUE(editor.isVisible());
        EXPECT_EQ(Lines(page.ListBoxSelect).last(), "Total1");
        EXPECT_EQ(page.CBFunction->count(), functions);

        // A column name longer than a record keeps is refused, not cut.
        page.EColumnName->selectAll();
        // 51 characters, one more than the limit the warning states.
        QTest::keyClicks(page.EColumnName, QString(51, u'C'));
        QString warning;
        // AnswerWarning is armed before the click and receives the text of the warning that the
        // click raises.
        AnswerWarning(warning);
        QTest::keyClick(page.EColumnName, Qt::Key_Return);
        EXPECT_EQ(warning, "The column name " + QString(51, u'C') +
                               " is longer than the 50 characters a column name can have.");
        // Nothing was added, and the refused name stays in the edit so the user can shorten it.
        EXPECT_EQ(Lines(page.ListBoxSelect).last(), "Total1");
        EXPECT_EQ(page.EColumnName->text(), QString(51, u'C'));
        Click(editor.BBCancel);
    });
}

TEST_F(EditorInputTest, AddRefusesACriterionWithoutItsValueAndKeepsWhatWasTyped)
{
    BuildDemonstration(Query);
    RunEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgWhere);
        TWherePage& page = *editor.WherePage;
        // One hundred repeats of "O'" make 200 characters; doubling the 100 apostrophes gives 300,
        // and the enclosing quotes bring the total to 302, over 255.
        const QByteArray quotes = QByteArray("O'").repeated(100);
        const struct {
            int command;
            const char* value1;
            const char* value2;
            QString warning;
        } cases[] = {
            {cmEqual, "", "", "Type the value the field is compared with, or pick one from the data with the "
                              "button beside it."},
            {cmEqual, "   ", "", "Type the value the field is compared with, or pick one from the data with the "
                                 "button beside it."},
            {cmBetween, "1000", "", "Type the upper bound, or pick a value from the data with the button beside it."},
            {cmBetween, "", "2000", "Type the lower bound, or pick a value from the data with the button beside it."},
            {cmIn, " , ", "", "Type the value the field is compared with, or pick one from the data with the "
                              "button beside it."},
            // Each apostrophe is written twice: 200 characters need 302.
            {cmEqual, quotes.constData(), "", "The value is longer than the 255 characters a criterion can keep"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.warning.toStdString());
            ChooseCriterion(page, "OrderNo", c.command);
            QTest::keyClicks(page.CBValue1, c.value1);
            // The second value box is visible only for between operators, so text for it is typed
            // only then.
            if (page.CBValue2->isVisible())
                QTest::keyClicks(page.CBValue2, c.value2);
            QString warning;
            AnswerWarning(warning);
            Click(page.BBAdd);
            // startsWith is used because a warning may carry further text after the part being
            // checked.
            EXPECT_TRUE(warning.startsWith(c.warning)) << warning.toStdString();
            EXPECT_EQ(page.LBSelect->count(), 0);
            // The refused value stays in the box, and the chosen field stays selected, so the user
            // can correct the value.
            EXPECT_EQ(page.CBValue1->text(), c.value1);
            EXPECT_EQ(page.CBField->currentText(), "OrderNo");
            // Clear also empties the field and operator, which the two checks after the loop rely
            // on.
            Click(page.BBClear);
        }
        // No field, then no operator.
        QString warning;
        AnswerWarning(warning);
        Click(page.BBAdd);
        EXPECT_EQ(warning, "Choose the field that the criterion tests.");
        // With a field chosen, Clear has still left the operator empty, so the second warning
        // names the operator.
        ChooseText(page.CBField, "OrderNo");
        AnswerWarning(warning);
        Click(page.BBAdd);
        EXPECT_EQ(warning, "Choose how the criterion compares the field.");
        EXPECT_EQ(page.LBSelect->count(), 0);
        Click(editor.BBCancel);
    });
}

// A date on a date field as the program's locale writes it is kept in ISO
// form; one that is no date is refused at Add, saying which forms are.
TEST_F(EditorInputTest, ADateTypedInTheLocaleIsKeptAsISOAndANonDateIsRefused)
{
    BuildDemonstration(Query);
    InstallQueryEditor();
    // A fixed US English locale makes the accepted short date form predictable; the scope guard
    // restores the C locale even if an ASSERT ends the test early.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    RunEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgWhere);
        TWherePage& page = *editor.WherePage;
        ChooseCriterion(page, "ORDERS.SaleDate", cmLessOrEqual);
        // A two-digit year does not match any accepted form, so the value is refused; the message
        // lists the ISO form, the locale's form with a four-digit year, and a date with a time.
        QTest::keyClicks(page.CBValue1, "1/1/95");
        QString warning;
        AnswerWarning(warning);
        Click(page.BBAdd);
        EXPECT_EQ(warning, "1/1/95 is no date. Type a date as 1995-12-29 or 12/29/1995, or a moment as "
                           "1995-12-29 14:30.");
        EXPECT_EQ(page.LBSelect->count(), 0);
        EXPECT_EQ(page.CBValue1->text(), "1/1/95");
        page.CBValue1->selectAll();
        QTest::keyClicks(page.CBValue1, "5/11/1988");
        Click(page.BBAdd);
        ASSERT_EQ(page.LBSelect->count(), 1);
        // Read month first in this locale, 5/11/1988 is stored quoted in ISO form as '1988-05-11'.
        EXPECT_EQ(editor.WorkQuery().OQCriterias().Read<TOQCriteriaRec>(0).Value1.Text(), "'1988-05-11'");
        Click(editor.BBCancel);
    });
}

// A text typed for a number would be written as a text and find nothing:
// it is refused, naming the field's kind and the value, item by item for
// a list and bound by bound for a between.
TEST_F(EditorInputTest, AddRefusesAValueThatIsNoNumberForANumberField)
{
    BuildDemonstration(Query);
    RunEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgWhere);
        TWherePage& page = *editor.WherePage;
        const struct {
            const char* field;
            int command;
            const char* value1;
            const char* value2;
            const char* misfit; // empty: added
        } cases[] = {
            {"OrderNo", cmEqual, "abc", "", "abc"},
            {"OrderNo", cmNotEqual, "1,5", "", "1,5"},
            {"OrderNo", cmIn, "1001, abc , 1003", "", "abc"},
            {"OrderNo", cmBetween, "1000", "lots", "lots"},
            {"OrderNo", cmBetweenOrEqual, "few", "2000", "few"},
            {"OrderNo", cmEqual, " 1001 ", "", ""},
            {"OrderNo", cmIn, "1001, 1002", "", ""},
            {"OrderNo", cmIn, "(SELECT O.'OrderNo' FROM ORDERS O)", "", ""},
            {"OrderNo", cmGreater, "(SELECT MIN(O.'OrderNo') FROM ORDERS O)", "", ""},
            {"OrderNo", cmLess, "NULL", "", ""},
            {"OrderNo", cmLike, "10%", "", ""},
            {"Company", cmEqual, "abc", "", ""},
        };
        // Counts the cases expected to be accepted; the list must grow by exactly one for each of
        // them and stay unchanged for each refusal.
        int added = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.value1);
            ChooseCriterion(page, c.field, c.command);
            QTest::keyClicks(page.CBValue1, c.value1);
            if (page.CBValue2->isVisible())
                QTest::keyClicks(page.CBValue2, c.value2);
            QString warning;
            // Only a refused case arms the warning handler; an accepted case expects warning to
            // stay empty.
            if (*c.misfit)
                AnswerWarning(warning);
            Click(page.BBAdd);
            if (*c.misfit) {
                // The warning names only the item at fault, so for the list "1001, abc , 1003" it
                // names abc, and for a between it names the failing bound.
                EXPECT_TRUE(warning.startsWith(QStringLiteral("%1 is no number, and the field holds numbers (")
                                                   .arg(QLatin1String(c.misfit))))
                    << warning.toStdString();
                EXPECT_EQ(page.CBValue1->text(), c.value1);
            } else {
                EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
                ++added;
            }
            EXPECT_EQ(page.LBSelect->count(), added);
            // Clear empties the edits but keeps the lines already added, which is why added
            // accumulates across cases.
            Click(page.BBClear);
        }
        Click(editor.BBCancel);
    });
}


TEST_F(EditorInputTest, OkViewSqlAndBrowseDataRefuseAQueryThatCannotRunAndSayWhatIsAtFault)
{
    BuildDemonstration(Query);
    Query.UpdateSQL();
    // The SQL is recorded before editing, to show afterwards that the cancelled session left it
    // unchanged.
    const QStringList sql = Query.SQL().Lines();
    InstallQueryEditor();
    QStringList warnings;
    InEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgWhere);
        TWherePage& page = *editor.WherePage;
        ChooseCriterion(page, "CustNo", cmEqual);
        QTest::keyClicks(page.CBValue1, "1221");
        Click(page.BBAdd);
        // The column the criterion names goes from the output fields: the
        // name is then a field of both tables.
        ClickTab(editor, TFormQuery::pgFields);
        // After this removal the criterion's CustNo no longer refers to an output column.
        ClickLine(editor.FieldsPage->ListBoxSelect, "CustNo");
        Click(editor.FieldsPage->BBFieldsRemove);
        // Starting from another page proves that each check moves the editor to the page at fault.
        ClickTab(editor, TFormQuery::pgGroups);

        // OK, View SQL and Browse Data each run the same check and must each refuse while keeping
        // the editor open.
        for (QPushButton* button : {editor.BBOK, editor.BBViewSQL, editor.BBViewData}) {
            QString warning;
            AnswerWarning(warning);
            Click(button);
            warnings.append(warning);
            ASSERT_TRUE(editor.isVisible());
            // On the page at fault, with its line loaded to be mended.
            EXPECT_EQ(editor.TNotebook->currentIndex(), TFormQuery::pgWhere);
            EXPECT_EQ(page.LBSelect->currentRow(), 0);
            EXPECT_EQ(page.CBValue1->text(), "1221");
            // Moving away again means the next button must bring the Where page back once more.
            ClickTab(editor, TFormQuery::pgSorts);
        }
        Click(editor.BBCancel);
    });
    EXPECT_FALSE(Query.EditQuery(0));
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_TRUE(warnings.front().startsWith(
        "The query cannot run. The criterion \"CustNo = 1221\" on the Where page is at fault.\n\n"
        "ambiguous column name: CustNo"))
        << warnings.front().toStdString();
    // All three buttons produce the same warning text.
    EXPECT_EQ(warnings.at(1), warnings.front());
    EXPECT_EQ(warnings.at(2), warnings.front());
    // The component keeps the definition it had, and nothing was reported
    // through the error handler.
    EXPECT_EQ(Query.OQCriterias().Count(), 0);
    EXPECT_EQ(Query.SQL().Lines(), sql);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(EditorInputTest, ATypedTextWithAnApostropheRunsAfterOk)
{
    BuildDemonstration(Query);
    InstallQueryEditor();
    InEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgWhere);
        TWherePage& page = *editor.WherePage;
        ChooseCriterion(page, "Company", cmNotEqual);
        QTest::keyClicks(page.CBValue1, "O'Brien");
        QTest::keyClick(page.CBValue1, Qt::Key_Return);
        Click(editor.BBOK);
    });
    ASSERT_TRUE(Query.EditQuery(0));
    // The apostrophe is doubled in the generated SQL, so the statement runs as typed.
    EXPECT_TRUE(Query.SQL().Text().contains("(Company <> 'O''Brien')")) << Query.SQL().Text().toStdString();
    ASSERT_NO_THROW(Query.Open());
    // At least one company differs from O'Brien, so the opened result has rows.
    EXPECT_FALSE(Query.IsEmpty());
}

TEST_F(EditorInputTest, NamesAQueryCannotKeepAreRefusedWhenTheTableIsAdded)
{
    // A folder whose path is longer than the 255 characters a table
    // record keeps of it, made of names of 60 characters.
    QString deep = QStringLiteral("deep");
    // Appends 61-character segments until the absolute path exceeds 260 characters, so the folder
    // part alone is over 255; with a 20-character Dir path, four segments are needed (about 86,
    // 147, 208, then 269 characters).
    while (QDir(Dir.path()).absoluteFilePath(deep).size() <= 260)
        deep += u'/' + QString(60, u'd');
    const struct {
        QString file;
        QString warning;
    } cases[] = {
        {CopySample("PARTS.db", QString(51, u'p') + ".db"),
         "The table name " + QString(51, u'p') + ".db is longer than the 50 characters"},
        {CopySample("PARTS.db", deep + "/PARTS.db"), "is longer than the 255 characters a query can keep of a folder"},
    };
    RunEditor([&](TFormQuery& editor) {
        for (const auto& c : cases) {
            ChooseFile(c.file);
            QString warning;
            AnswerWarning(warning);
            Click(editor.TablesPage->BBTable);
            EXPECT_TRUE(warning.contains(c.warning)) << warning.toStdString();
            // A refused table leaves no trace: no list line, no table record and no window in the
            // link diagram.
            EXPECT_EQ(editor.TablesPage->LBTable->count(), 0);
            EXPECT_EQ(editor.WorkQuery().OQTables().Count(), 0);
            EXPECT_EQ(editor.LinkCtrl->TableWindows().size(), 0);
        }

        // An alias typed in the add-table dialog that SQL cannot take.
        QStringList warnings;
        // The handler is registered before the click that opens the add-table dialog and then
        // drives that dialog while it is modal.
        WhenShown([&](QWidget* modal) {
            auto* dialog = dynamic_cast<TFormOQAddTable*>(modal);
            ASSERT_NE(dialog, nullptr);
            // The database whose name starts with DBDEMOS must be listed before it can be chosen.
            ASSERT_GE(dialog->CBDatabase->findText("DBDEMOS", Qt::MatchStartsWith), 0);
            ChooseItem(dialog->CBDatabase, dialog->CBDatabase->findText("DBDEMOS", Qt::MatchStartsWith));
            ClickLine(dialog->LBTable, "CUSTOMER");
            // These aliases contain a blank, are a reserved SQL word, and begin with a digit; each
            // is refused and the dialog stays open.
            for (const char* alias : {"my customers", "order", "2024"}) {
                dialog->EAlias->selectAll();
                QTest::keyClicks(dialog->EAlias, alias);
                QString warning;
                AnswerWarning(warning);
                Click(dialog->BBAdd);
                warnings.append(warning);
                EXPECT_TRUE(dialog->isVisible());
            }
            Click(dialog->BBClose);
        });
        Click(editor.TablesPage->BBBDE);
        ASSERT_EQ(warnings.size(), 3);
        EXPECT_EQ(warnings.at(0), "The alias my customers cannot name a table in SQL. An alias has only letters, "
                                  "digits and underscores, and does not begin with a digit (for example mycustomers).");
        EXPECT_EQ(warnings.at(1), "The alias order is a word of SQL and cannot name a table. Choose another alias "
                                  "(for example order_).");
        // For an alias that begins with a digit, the suggestion puts an underscore in front of it.
        EXPECT_TRUE(warnings.at(2).contains("(for example _2024)")) << warnings.at(2).toStdString();
        EXPECT_EQ(editor.WorkQuery().OQTables().Count(), 0);
        Click(editor.BBCancel);
    });
}

TEST_F(EditorInputTest, TableFilesNamedWithDotsOrBlanksGetAnAliasTheQueryRunsWith)
{
    const QString backup = CopySample("ORDERS.db", "files/orders.backup.db");
    // The file names contain a dot and a blank, neither of which SQL accepts in a name.
    const QString blanks = CopySample("CUSTOMER.db", "files/my customers.db");
    InstallQueryEditor();
    InEditor([&](TFormQuery& editor) {
        ChooseFile(backup);
        Click(editor.TablesPage->BBTable);
        // The add-table dialog's own "Database File..." makes the same alias.
        ChooseFile(blanks);
        WhenShown([](QWidget* modal) {
            auto* dialog = dynamic_cast<TFormOQAddTable*>(modal);
            ASSERT_NE(dialog, nullptr);
            Click(dialog->BBDataBaseFile);
        });
        Click(editor.TablesPage->BBBDE);
        // The aliases drop the dot and the blank: orders.backup gives ordersbackup and my
        // customers gives mycustomers.
        EXPECT_EQ(Lines(editor.TablesPage->LBTable), QStringList({"ordersbackup", "mycustomers"}));
        ClickTab(editor, TFormQuery::pgFields);
        // Adding all fields gives the query output columns, so Open has something to select.
        Click(editor.FieldsPage->BBAddFields);
        Click(editor.BBOK);
    });
    ASSERT_TRUE(Query.EditQuery(0));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    ASSERT_NO_THROW(Query.Open());
    EXPECT_FALSE(Query.IsEmpty());
}

TEST_F(EditorInputTest, DeleteIsEnabledExactlyWhenALinkIsSelectedAndTheDeleteKeyDeletesIt)
{
    BuildDemonstration(Query);
    RunEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgTableLinks);
        TOQLinkCtrl* diagram = editor.LinkCtrl;
        // A link is drawn as four points; the midpoint of the middle segment lies on the line, so
        // for example (100,40) and (160,40) give a click at (130,40).
        const auto clickLink = [diagram] {
            const QList<QPoint>& path = diagram->Links().front()->Path;
            ASSERT_EQ(path.size(), 4);
            const QPoint onLine = (path.at(1) + path.at(2)) / 2;
            QTest::mouseClick(diagram->Canvas(), Qt::LeftButton, Qt::NoModifier, onLine);
        };
        EXPECT_FALSE(editor.BBDeleteLink->isEnabled());

        // "&Option" with no line selected leaves "&Delete" off.
        WhenShown([](QWidget* modal) { ASSERT_NE(qobject_cast<TFormOQLinkOption*>(modal), nullptr); });
        Click(editor.BBOptionLine);
        EXPECT_FALSE(editor.BBDeleteLink->isEnabled());

        // The Delete key deletes the selected link.
        clickLink();
        EXPECT_TRUE(editor.BBDeleteLink->isEnabled());
        QTest::keyClick(diagram, Qt::Key_Delete);
        EXPECT_EQ(diagram->LinkLineCount(), 0);
        EXPECT_FALSE(editor.BBDeleteLink->isEnabled());

        // A selected link that goes with its table turns "&Delete" off.
        TOQLinkLine line;
        // A CustNo link between CUSTOMER and ORDERS is restored directly; RefreshLinks computes
        // its path before clickLink reads it.
        line.FromAlias = "CUSTOMER";
        line.FromField = "CustNo";
        line.ToAlias = "ORDERS";
        line.ToField = "CustNo";
        diagram->AddLinkLine(line);
        diagram->RefreshLinks();
        clickLink();
        EXPECT_TRUE(editor.BBDeleteLink->isEnabled());
        ClickTab(editor, TFormQuery::pgTables);
        ClickLine(editor.TablesPage->LBTable, "ORDERS");
        // Confirms the question asked before the table is removed.
        AnswerQuestion(true);
        Click(editor.TablesPage->BBRemoveTable);
        // Removing ORDERS also removes the link attached to it, so the selection is gone and
        // Delete is disabled.
        EXPECT_EQ(diagram->LinkLineCount(), 0);
        EXPECT_FALSE(editor.BBDeleteLink->isEnabled());
        Click(editor.BBCancel);
    });
}

TEST_F(EditorInputTest, ATableThatCannotBeReadIsNotAddedAtAll)
{
    // Listed without fields or window, it would still join the query,
    // unlinked, once it could be read.
    const QString damaged = Dir.filePath("damaged.db");
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 100 'x' bytes, which are not a readable table.
        file.write(QByteArray(100, 'x'));
    }
    ChooseFile(damaged);
    RunEditor([&](TFormQuery& editor) {
        Click(editor.TablesPage->BBTable);
        EXPECT_EQ(editor.TablesPage->LBTable->count(), 0);
        EXPECT_EQ(editor.WorkQuery().OQTables().Count(), 0);
        EXPECT_EQ(editor.WorkQuery().TableFieldLists().Count(), 0);
        EXPECT_EQ(editor.FieldsPage->FieldAllField->topLevelItemCount(), 0);
        Click(editor.BBCancel);
    });
    // The failed read is reported exactly once, and the message names the file.
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors.front().contains("damaged.db")) << Errors.front().toStdString();
}

TEST_F(EditorInputTest, PickingFromARenamedColumnWorksAndItsNullLineAsksIsNull)
{
    const QString people = Dir.filePath("people.csv");
    {
        QFile file(people);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Three rows; Birch has an empty Country, which the picker lists as the empty value.
        file.write("Name,Country\nAlder,US\nBirch,\nCedar,UK\n");
    }
    ChooseFile(people);
    InstallQueryEditor();
    InEditor([&](TFormQuery& editor) {
        Click(editor.TablesPage->BBTable);
        ClickTab(editor, TFormQuery::pgFields);
        TFieldsPage& fields = *editor.FieldsPage;
        ClickField(editor, "people", "Name", true);
        ClickField(editor, "people", "Country");
        fields.EColumnName->selectAll();
        // Country is output under the new column name Land.
        QTest::keyClicks(fields.EColumnName, "Land");
        QTest::keyClick(fields.EColumnName, Qt::Key_Return);
        ClickTab(editor, TFormQuery::pgWhere);
        TWherePage& page = *editor.WherePage;
        ChooseCriterion(page, "Land", cmEqual);
        QStringList listed;
        WhenShown([&listed](QWidget* modal) {
            auto* picker = dynamic_cast<TFormOQSelectValue*>(modal);
            ASSERT_NE(picker, nullptr);
            listed = Lines(picker->LBValue);
            // Exactly one listed value is empty; selecting it stands for choosing NULL.
            const auto empty = picker->LBValue->findItems(QString(), Qt::MatchExactly);
            ASSERT_EQ(empty.size(), 1);
            ClickLine(picker->LBValue, picker->LBValue->row(empty.front()));
            Click(picker->BBOK);
        });
        // The button beside the first value box opens the value picker that WhenShown drives.
        Click(page.SBValue1);
        // The values of the field behind the renamed column, its NULL among them.
        listed.sort();
        EXPECT_EQ(listed, QStringList({"", "UK", "US"}));
        // Picking the empty value switches the operator to IS NULL and hides the value box, since
        // IS NULL takes no value.
        EXPECT_EQ(page.CBCommand->currentIndex() + 1, int(cmIsNull));
        EXPECT_FALSE(page.CBValue1->isVisible());
        Click(page.BBAdd);
        EXPECT_EQ(Lines(page.LBSelect), QStringList({"Land IS NULL"}));
        Click(editor.BBOK);
    });
    ASSERT_TRUE(Query.EditQuery(0));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    ASSERT_NO_THROW(Query.Open());
    QStringList names;
    // Walks every row of the result; only Birch matches Country IS NULL.
    for (; !Query.Eof(); Query.Next())
        names.append(Query.FieldByName("Name")->AsString());
    EXPECT_EQ(names, QStringList({"Birch"}));
}
