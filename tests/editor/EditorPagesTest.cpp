/*
 * GoogleTest cases that drive the query editor with real mouse and key gestures on its Fields,
 * Where, Groups and Sorts pages. Each case checks what the page lists show and what the editor's
 * working query records hold. The fixture gives each test a session, a query definition and a list
 * of reported errors. A test fills Query, then RunEditor shows the editor modally on a copy of it
 * and runs the test's lambda inside the dialog's event loop. Each lambda ends with Cancel, and any
 * message caught by the application's exception hook fails the test once the editor has closed.
 */
#include "QtPrinters.h"

#include "Application.h"
#include "DragListBox.h"
#include "FieldsPage.h"
#include "GroupsPage.h"
#include "OQEditing.h"
#include "OQSelectV.h"
#include "OrvoQuery.h"
#include "QueryEditor.h"
#include "RadioGroup.h"
#include "Session.h"
#include "SortsPage.h"
#include "StringList.h"
#include "WherePage.h"
#include "editor/EditorTestSupport.h"
#include "model/DemoDefinition.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace orvoquery;

namespace {

using namespace EditorTest;

// Reads the stored select expression of each output field record in order, so a test can tell the
// SQL behind the columns from the column names that the list shows.
QStringList Expressions(const TOrvoQuery& query)
{
    QStringList expressions;
    for (int i = 0; i < query.OQFields().Count(); ++i)
        expressions.append(query.OQFields().At<TOQFieldRec>(i)->SelectExpr.Text());
    return expressions;
}

// Renders each sort record with SortLineText, giving texts such as "A - CustNo" that can be
// compared directly with the lines of the Sorts page.
QStringList SortTexts(const TOrvoQuery& query)
{
    QStringList sorts;
    for (int i = 0; i < query.OQSorts().Count(); ++i)
        sorts.append(SortLineText(*query.OQSorts().At<TOQSortRec>(i)));
    return sorts;
}

// Clicks a table node of "All Fields" rather than one of its fields. A failed ASSERT_NE returns
// only from this helper; the calling test goes on.
void ClickTableNode(TFormQuery& editor, const QString& alias)
{
    QTreeWidget* tree = editor.FieldsPage->FieldAllField;
    QTreeWidgetItem* table = editor.FindTableNode(alias);
    ASSERT_NE(table, nullptr);
    tree->scrollToItem(table);
    // The item is scrolled into view first so that the centre of its visual rectangle lies inside
    // the viewport and the click lands on the node.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(table).center());
}

// The editor over the sample tables CUSTOMER and ORDERS, with the
// definition the test builds, shown modally while Act drives it.
class EditorPagesTest : public testing::Test {
protected:
    // Binds the definition to the fixture's session before any table is added, and routes
    // exceptions reported through the application into Errors.
    void SetUp() override
    {
        Query.SetDBSession(&Session);
        // The hook collects messages rather than letting them interrupt the test, so one run can
        // report several of them at once.
        TApplication::Instance()->OnException = [this](const QString& message) { Errors.append(message); };
    }

    // Shows the editor on a working copy of Query, runs Act inside it, then fails the test if any
    // exception was reported while it was up.
    void RunEditor(const std::function<void(TFormQuery&)>& act)
    {
        RunEditorOn(Query, Session, act);
        // The messages are joined one per line so that each reported error appears whole in the
        // failure output.
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    }

    // Two tables and no output fields.
    void TwoTables()
    {
        // Each table is added under an alias equal to its name, which is the alias that
        // FindTableNode and ClickField look up later.
        for (const auto& table : {MakeTableRec("DBDEMOS", "CUSTOMER", "CUSTOMER"),
                                  MakeTableRec("DBDEMOS", "ORDERS", "ORDERS")})
            Query.OQTables().Add(&table);
    }

    // The session whose tables the editor lists; Query is bound to it in SetUp.
    TSession Session;
    // The definition a test builds; the editor works on a copy of it, so Cancel leaves it as
    // built.
    TOrvoQuery Query;
    // Messages caught by the exception hook during the test.
    QStringList Errors;
};

} // namespace

// A field click fills the expression and column-name edits, Add stores whatever they hold, and a
// column name that is already taken gets the next free number.
TEST_F(EditorPagesTest, FieldsAreAddedFromTheTreeWithTheirEditsAndNumberedWhenTaken)
{
    TwoTables();
    RunEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgFields);
        TFieldsPage& page = *editor.FieldsPage;
        // With nothing clicked yet, the expression edit holds "*" and the column edit holds the
        // control's own name.
        EXPECT_EQ(page.ESelectField->text(), "*");
        EXPECT_EQ(page.EColumnName->text(), "EColumnName");

        ClickField(editor, "CUSTOMER", "CustNo");
        EXPECT_EQ(page.ESelectField->text(), "CUSTOMER.'CustNo'");
        EXPECT_EQ(page.EColumnName->text(), "CustNo");
        Click(page.BBFieldsAdd);
        // Add again without touching the tree: the same expression, numbered.
        Click(page.BBFieldsAdd);
        EXPECT_EQ(Lines(page.ListBoxSelect), QStringList({"CustNo", "CustNo1"}));
        ClickField(editor, "ORDERS", "CustNo");
        // "CustNo" and "CustNo1" are both taken, so the ORDERS field of the same name is offered
        // as CustNo2.
        EXPECT_EQ(page.EColumnName->text(), "CustNo2");

        // A function chosen from the list, then one typed in lower case.
        ChooseText(page.CBFunction, "SUM");
        ClickField(editor, "ORDERS", "ItemsTotal");
        // A chosen function wraps the qualified field, and its name is put in front of the column
        // name.
        EXPECT_EQ(page.ESelectField->text(), "SUM (ORDERS.'ItemsTotal')");
        EXPECT_EQ(page.EColumnName->text(), "SUMItemsTotal");
        page.CBFunction->lineEdit()->clear();
        // The function is typed in lower case; the next line checks that it comes out upper-cased,
        // with SUBSTRING given the arguments 1 and 20.
        QTest::keyClicks(page.CBFunction->lineEdit(), "substring");
        ClickField(editor, "CUSTOMER", "Company");
        EXPECT_EQ(page.ESelectField->text(), "SUBSTRING (CUSTOMER.'Company', 1, 20)");
        EXPECT_EQ(page.EColumnName->text(), "SUBSTRINGCompany");

        // What the edits hold is stored, the user's changes included.
        page.EColumnName->clear();
        QTest::keyClicks(page.EColumnName, "Short Name");
        // The typed column name replaces the proposed one, while the SUBSTRING expression in the
        // edit is stored unchanged.
        Click(page.BBFieldsAdd);
        EXPECT_EQ(Lines(page.ListBoxSelect), QStringList({"CustNo", "CustNo1", "Short Name"}));
        // A double click on a field adds it as its click shows it.
        page.CBFunction->lineEdit()->clear();
        // The function box was cleared first, so the double-clicked field is added bare, as
        // ORDERS.'OrderNo'.
        ClickField(editor, "ORDERS", "OrderNo", true);
        EXPECT_EQ(Lines(page.ListBoxSelect), QStringList({"CustNo", "CustNo1", "Short Name", "OrderNo"}));

        // A table node leaves the edits and adds nothing.
        ClickTableNode(editor, "ORDERS");
        EXPECT_EQ(page.EColumnName->text(), "OrderNo");
        Click(page.BBFieldsAdd);
        EXPECT_EQ(page.ListBoxSelect->count(), 4);

        // The first two records share one expression, and the "Short Name" column holds the
        // SUBSTRING expression, not the name it shows.
        EXPECT_EQ(Expressions(editor.WorkQuery()),
                  QStringList({"CUSTOMER.'CustNo'", "CUSTOMER.'CustNo'", "SUBSTRING (CUSTOMER.'Company', 1, 20)",
                               "ORDERS.'OrderNo'"}));
        EXPECT_TRUE(page.BBFieldsRemove->isEnabled());
        EXPECT_TRUE(page.BBRemoveShowAll->isEnabled());
        // Cancel closes the editor, so RunEditorOn returns and the fixture's error check runs.
        Click(editor.BBCancel);
    });
}

// Adding all fields takes every CUSTOMER field, then only those ORDERS fields whose names CUSTOMER
// has not already used.
TEST_F(EditorPagesTest, AddAllSkipsNamesTakenByAnEarlierTableAndRemoveKeepsTheOthersInStep)
{
    TwoTables();
    RunEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgFields);
        TFieldsPage& page = *editor.FieldsPage;
        // The field names the editor read for each alias, copied here so that later edits cannot
        // change the expectations.
        const QStringList customer = *editor.CachedFieldNames("CUSTOMER");
        const QStringList orders = *editor.CachedFieldNames("ORDERS");

        Click(page.BBAddFields);
        QStringList expected = customer;
        // For example, CustNo is in both tables, so it appears once, at its CUSTOMER position.
        for (const QString& name : orders) {
            if (!customer.contains(name))
                expected.append(name);
        }
        EXPECT_EQ(Lines(page.ListBoxSelect), expected);
        EXPECT_EQ(ColumnNames(editor.WorkQuery()), expected);
        const int custNo = expected.indexOf("CustNo");
        // The shared name is bound to the earlier table's field.
        EXPECT_EQ(editor.WorkQuery().OQFields().At<TOQFieldRec>(custNo)->SelectExpr.Text(), "CUSTOMER.'CustNo'");

        // Removing the last line selects the new last one.
        ClickLine(page.ListBoxSelect, page.ListBoxSelect->count() - 1);
        Click(page.BBFieldsRemove);
        expected.removeLast();
        EXPECT_EQ(Lines(page.ListBoxSelect), expected);
        // After the last line is removed, the selection moves to the line that is now last.
        EXPECT_EQ(SelectedRow(page.ListBoxSelect), expected.size() - 1);
        // A double click removes too.
        DoubleClickLine(page.ListBoxSelect, 0);
        expected.removeFirst();
        EXPECT_EQ(ColumnNames(editor.WorkQuery()), expected);

        // Removing all lines empties both the list and the records, and disables both remove
        // buttons.
        Click(page.BBRemoveShowAll);
        EXPECT_EQ(page.ListBoxSelect->count(), 0);
        EXPECT_EQ(editor.WorkQuery().OQFields().Count(), 0);
        EXPECT_FALSE(page.BBFieldsRemove->isEnabled());
        EXPECT_FALSE(page.BBRemoveShowAll->isEnabled());

        // "Add all table" on a table whose fields are partly there already.
        ClickField(editor, "ORDERS", "OrderNo");
        Click(page.BBFieldsAdd);
        ClickField(editor, "ORDERS", "AmountPaid");
        // With ORDERS as the current table, the table's fields are added after the OrderNo already
        // present. OrderNo is not repeated, and AmountPaid, though just clicked, is added only
        // once.
        Click(page.BBAddShowTable);
        QStringList rest = orders;
        rest.removeAll("OrderNo");
        EXPECT_EQ(Lines(page.ListBoxSelect), QStringList({"OrderNo"}) + rest);
        Click(editor.BBCancel);
    });
}

// Dragging a line of the output list reorders the field records to match, and the generated SELECT
// follows that order.
TEST_F(EditorPagesTest, DraggingAFieldReordersTheColumnsOfTheSql)
{
    BuildDemonstration(Query);
    RunEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgFields);
        TDragListBox* list = editor.FieldsPage->ListBoxSelect;
        DragLine(list, 0, 2);
        const QStringList moved({"OrderNo", "Company", "CustNo", "ItemsTotal"});
        EXPECT_EQ(Lines(list), moved);
        EXPECT_EQ(ColumnNames(editor.WorkQuery()), moved);
        // Below the last line: nothing moves.
        DragLine(list, 0, -1);
        EXPECT_EQ(ColumnNames(editor.WorkQuery()), moved);

        TStringList sql;
        editor.WorkQuery().WriteSQL(sql);
        EXPECT_EQ(sql.Lines().mid(1, 4), QStringList({"\tORDERS.'OrderNo' AS OrderNo,", "\tCUSTOMER.'Company' AS Company,",
                                                      "\tCUSTOMER.'CustNo' AS CustNo,",
                                                      "\tORDERS.'ItemsTotal' AS ItemsTotal"}));
        Click(editor.BBCancel);
    });
}

// Each operator shows just the value controls it needs, and adding a criterion renders a line text
// and a record, then clears the controls for the next one.
TEST_F(EditorPagesTest, OperatorsShowTheirValueRowsAndLinesTheirTexts)
{
    BuildDemonstration(Query);
    RunEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgWhere);
        TWherePage& page = *editor.WherePage;
        // Before a field is chosen the operator box is hidden, and with no criterion yet there is
        // nothing to join, so the connective group is hidden too.
        EXPECT_TRUE(page.CBCommand->isHidden());
        EXPECT_FALSE(page.RBCriteriaWith->isVisibleTo(&page));
        // CustNo holds numbers: typed numbers stay bare, patterns are texts.
        const struct {
            int command;
            bool value1, value2;
            const char* typed;
            QString line;
        } cases[] = {
            {cmEqual, true, false, "1001", "CustNo = 1001"},
            {cmNotEqual, true, false, "1001", "CustNo <> 1001"},
            {cmLess, true, false, "1001", "CustNo < 1001"},
            {cmLessOrEqual, true, false, "1001", "CustNo <= 1001"},
            {cmGreater, true, false, "1001", "CustNo > 1001"},
            {cmGreaterOrEqual, true, false, "1001", "CustNo >= 1001"},
            {cmBetween, true, true, "1001", "CustNo > 1001 AND < 2000"},
            {cmBetweenOrEqual, true, true, "1001", "CustNo >= 1001 AND <= 2000"},
            {cmIsNotNull, false, false, "", "CustNo IS NOT NULL"},
            {cmIsNull, false, false, "", "CustNo IS NULL"},
            {cmIn, true, false, "1001,1221", "CustNo IN ( 1001 , 1221 )"},
            {cmLike, true, false, "1%", "CustNo LIKE '1%'"},
            {cmNotLike, true, false, "1%", "CustNo NOT LIKE '1%'"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.line.toStdString());
            ChooseText(page.CBField, "CustNo");
            EXPECT_FALSE(page.CBCommand->isHidden());
            // The operator list is indexed from zero while commands are numbered from one, so
            // command c sits at index c - 1.
            ChooseItem(page.CBCommand, c.command - 1);
            EXPECT_EQ(page.CBValue1->isVisibleTo(&page), c.value1);
            EXPECT_EQ(page.SBValue1->isVisibleTo(&page), c.value1);
            EXPECT_EQ(page.CBValue2->isVisibleTo(&page), c.value2);
            EXPECT_EQ(page.LabelAnd->isVisibleTo(&page), c.value2);
            if (c.value1)
                QTest::keyClicks(page.CBValue1, c.typed);
            if (c.value2)
                QTest::keyClicks(page.CBValue2, "2000");
            Click(page.BBAdd);
            const int row = page.LBSelect->count() - 1;
            // Lines after the first carry the default connective, so the second case reads "AND
            // CustNo <> 1001".
            EXPECT_EQ(page.LBSelect->item(row)->text(), (row > 0 ? "AND " : "") + c.line);
            // Records are stored in line order, so the record for the new line is found at the
            // same row.
            const auto* rec = editor.WorkQuery().OQCriterias().At<TOQCriteriaRec>(row);
            EXPECT_EQ(rec->Command, c.command);
            EXPECT_EQ(rec->FieldName.Text(), "CustNo");
            // Add clears the controls for the next criterion.
            EXPECT_TRUE(page.CBCommand->isHidden());
            EXPECT_EQ(page.CBField->currentIndex(), -1);
            EXPECT_TRUE(page.CBValue1->text().isEmpty());
            EXPECT_TRUE(page.RBCriteriaWith->isVisibleTo(&page));
        }
        Click(editor.BBCancel);
    });
}

TEST_F(EditorPagesTest, CriteriaAreSavedRemovedAndMovedKeepingTheirLineTexts)
{
    BuildDemonstration(Query);
    RunEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgWhere);
        TWherePage& page = *editor.WherePage;
        // Adds one criterion through the controls. A With of -1 leaves the connective as shown; 0
        // gives AND and 1 gives OR, as the expected lines below confirm.
        const auto add = [&](const QString& field, int command, const QString& value, int with) {
            ChooseText(page.CBField, field);
            ChooseItem(page.CBCommand, command - 1);
            QTest::keyClicks(page.CBValue1, value);
            if (with >= 0)
                ChooseRadio(page.RBCriteriaWith, with);
            Click(page.BBAdd);
        };
        add("CustNo", cmEqual, "1221", -1);
        add("Company", cmLike, "'A%'", 1);
        add("ItemsTotal", cmGreater, "100", 0);
        EXPECT_EQ(Lines(page.LBSelect), QStringList({"CustNo = 1221", "OR Company LIKE 'A%'", "AND ItemsTotal > 100"}));

        // A click loads the criterion; Save writes the changed controls back.
        ClickLine(page.LBSelect, 1);
        EXPECT_EQ(page.CBField->currentText(), "Company");
        EXPECT_EQ(page.CBCommand->currentIndex(), cmLike - 1);
        EXPECT_EQ(page.CBValue1->text(), "'A%'");
        EXPECT_EQ(page.RBCriteriaWith->ItemIndex(), 1);
        page.CBValue1->clear();
        QTest::keyClicks(page.CBValue1, "'B%'");
        // BBEdit is the Save button; it rewrites only the selected line and its record.
        Click(page.BBEdit);
        EXPECT_EQ(page.LBSelect->item(1)->text(), "OR Company LIKE 'B%'");
        EXPECT_EQ(editor.WorkQuery().OQCriterias().At<TOQCriteriaRec>(1)->Value1.Text(), "'B%'");

        // Moved lines keep their texts; records move in step.
        DragLine(page.LBSelect, 2, 0);
        EXPECT_EQ(Lines(page.LBSelect), QStringList({"AND ItemsTotal > 100", "CustNo = 1221", "OR Company LIKE 'B%'"}));
        EXPECT_EQ(editor.WorkQuery().OQCriterias().At<TOQCriteriaRec>(0)->FieldName.Text(), "ItemsTotal");

        // Removing the first line leaves the new first one with its prefix.
        ClickLine(page.LBSelect, 0);
        Click(page.BBRemove);
        EXPECT_EQ(Lines(page.LBSelect), QStringList({"CustNo = 1221", "OR Company LIKE 'B%'"}));
        // Each double click removes the line under it, so two double clicks on row 0 remove the
        // two lines that are left.
        DoubleClickLine(page.LBSelect, 0);
        DoubleClickLine(page.LBSelect, 0);
        EXPECT_EQ(editor.WorkQuery().OQCriterias().Count(), 0);
        EXPECT_FALSE(page.BBRemove->isEnabled());
        // With no criteria left, there is nothing to join, and the connective group hides again.
        EXPECT_FALSE(page.RBCriteriaWith->isVisibleTo(&page));

        // Save with no line selected does nothing.
        Click(page.BBEdit);
        Click(editor.BBCancel);
    });
}

TEST_F(EditorPagesTest, CriteriaOnTotalsAreMarkedAndAnOrAcrossTheSplitIsRefused)
{
    BuildDemonstration(Query);
    // A summed column is added after the demonstration's four fields, so it is output field 4.
    const auto total = MakeFieldRec("SUM (ORDERS.'ItemsTotal')", "SUMItemsTotal");
    Query.OQFields().Add(&total);
    // A connective on the first line joins it to nothing.
    for (const auto& c : {MakeCriteriaRec("SUMItemsTotal", cmGreater, "100", {}, cwOr),
                          MakeCriteriaRec("Company", cmLike, "'A%'")})
        Query.OQCriterias().Add(&c);
    // The suffix added to lines whose field is a total.
    const QString marker = "   [HAVING: on the totals]";
    RunEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgWhere);
        TWherePage& page = *editor.WherePage;
        const TOQList& criterias = editor.WorkQuery().OQCriterias();
        // The first line's stored OR is not shown, since the first line joins nothing.
        EXPECT_EQ(Lines(page.LBSelect), QStringList({"SUMItemsTotal > 100" + marker, "AND Company LIKE 'A%'"}));
        EXPECT_TRUE(page.LBSelect->item(0)->toolTip().contains("HAVING"));
        EXPECT_TRUE(page.LBSelect->item(1)->toolTip().isEmpty());

        // Added by OR to criteria of both kinds: refused, the typed criterion
        // stays in the controls.
        ChooseText(page.CBField, "CustNo");
        ChooseItem(page.CBCommand, cmEqual - 1);
        QTest::keyClicks(page.CBValue1, "1221");
        // An OR here would join the new plain criterion to the criteria on totals, which the next
        // click refuses.
        ChooseRadio(page.RBCriteriaWith, cwOr);
        QString warning;
        // The answer is armed before the click because the warning runs its own event loop until
        // OK is pressed.
        AnswerWarning(warning);
        Click(page.BBAdd);
        EXPECT_TRUE(warning.contains("can only be joined by AND")) << warning.toStdString();
        EXPECT_EQ(criterias.Count(), 2);
        EXPECT_EQ(page.CBValue1->text(), "1221");
        // By AND it is taken.
        ChooseRadio(page.RBCriteriaWith, cwAnd);
        Click(page.BBAdd);
        // ASSERT rather than EXPECT, so that item(2) is never read from a shorter list.
        ASSERT_EQ(criterias.Count(), 3);
        EXPECT_EQ(page.LBSelect->item(2)->text(), "AND CustNo = 1221");

        // Saved as OR: refused, the record as it was.
        ClickLine(page.LBSelect, 1);
        ChooseRadio(page.RBCriteriaWith, cwOr);
        warning.clear();
        AnswerWarning(warning);
        Click(page.BBEdit);
        EXPECT_FALSE(warning.isEmpty());
        EXPECT_EQ(criterias.Read<TOQCriteriaRec>(1).CriteriaWith, cwAnd);

        // Moving the first line down brings its OR into play: taken back.
        warning.clear();
        AnswerWarning(warning);
        // Moving SUMItemsTotal down would make its stored OR join it to the criteria above it; the
        // move is refused and the line returns to the top.
        DragLine(page.LBSelect, 0, 2);
        EXPECT_FALSE(warning.isEmpty());
        EXPECT_EQ(criterias.Read<TOQCriteriaRec>(0).FieldName.Text(), "SUMItemsTotal");
        EXPECT_EQ(page.LBSelect->item(0)->text(), "SUMItemsTotal > 100" + marker);

        // A total becoming a plain column loses its mark when the Fields page
        // is left.
        auto* field = editor.WorkQuery().OQFields().At<TOQFieldRec>(4);
        field->SelectExpr.SetText("ORDERS.'ItemsTotal'");
        ClickTab(editor, TFormQuery::pgFields);
        ClickTab(editor, TFormQuery::pgWhere);
        EXPECT_EQ(page.LBSelect->item(0)->text(), "SUMItemsTotal > 100");
        Click(editor.BBCancel);
    });
}

TEST_F(EditorPagesTest, PickedValuesFillTheValueEditOneOrSeveralForIn)
{
    BuildDemonstration(Query);
    // A Country column is added so that the Where field list offers it.
    const auto country = MakeFieldRec("CUSTOMER.'Country'", "Country");
    Query.OQFields().Add(&country);
    RunEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgWhere);
        TWherePage& page = *editor.WherePage;
        ChooseText(page.CBField, "Country");
        ChooseItem(page.CBCommand, cmIn - 1);
        // The mode starts as NoSelection, so if the picker never appears the check below fails.
        QAbstractItemView::SelectionMode mode = QAbstractItemView::NoSelection;
        // The timer fires inside the picker's modal loop, which the click on SBValue1 starts.
        QTimer::singleShot(0, [&mode] {
            auto* picker = dynamic_cast<TFormOQSelectValue*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            mode = picker->LBValue->selectionMode();
            const auto us = picker->LBValue->findItems("US", Qt::MatchExactly);
            const auto uk = picker->LBValue->findItems("UK", Qt::MatchExactly);
            ASSERT_EQ(us.size(), 1);
            ASSERT_EQ(uk.size(), 1);
            // UK is clicked before US to show that the order of the result does not follow the
            // order of the clicks.
            ClickLine(picker->LBValue, picker->LBValue->row(uk.front()));
            ClickLine(picker->LBValue, picker->LBValue->row(us.front()));
            Click(picker->BBOK);
        });
        Click(page.SBValue1);
        EXPECT_EQ(mode, QAbstractItemView::MultiSelection);
        // The chosen lines come in the list's order, whatever the clicks'.
        EXPECT_TRUE(page.CBValue1->text() == "'UK' , 'US'" || page.CBValue1->text() == "'US' , 'UK'")
            << page.CBValue1->text().toStdString();

        // The second row never picks several; Cancel keeps the edit.
        ChooseItem(page.CBCommand, cmBetween - 1);
        QTest::keyClicks(page.CBValue2, "kept");
        QTimer::singleShot(0, [&mode] {
            auto* picker = dynamic_cast<TFormOQSelectValue*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            mode = picker->LBValue->selectionMode();
            // Escape closes the picker without a choice.
            QTest::keyClick(picker->LBValue, Qt::Key_Escape);
        });
        Click(page.SBValue2);
        EXPECT_NE(mode, QAbstractItemView::MultiSelection);
        EXPECT_EQ(page.CBValue2->text(), "kept");
        Click(editor.BBCancel);
    });
}

TEST_F(EditorPagesTest, GroupsAndSortsAreAddedRemovedDirectedAndDragged)
{
    BuildDemonstration(Query);
    // The sorts are cleared so that the Sorts page starts with no lines.
    Query.OQSorts().Clear();
    RunEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgGroups);
        TGroupsPage& groups = *editor.GroupsPage;
        // Row 2 of the offered columns is Company and row 0 is CustNo, as the expected lines below
        // show.
        ClickLine(groups.LBGroupsAll, 2);
        Click(groups.BBGroupAdd);
        DoubleClickLine(groups.LBGroupsAll, 0);
        DoubleClickLine(groups.LBGroupsAll, 0); // the same column twice
        EXPECT_EQ(Lines(groups.LBGroup), QStringList({"Company", "CustNo", "CustNo"}));
        EXPECT_TRUE(groups.BBGroupRemove->isEnabled());
        DragLine(groups.LBGroup, 2, 0);
        ClickLine(groups.LBGroup, 1);
        Click(groups.BBGroupRemove);
        EXPECT_EQ(Lines(groups.LBGroup), QStringList({"CustNo", "CustNo"}));
        // After a removal, no line is left selected.
        EXPECT_EQ(SelectedRow(groups.LBGroup), -1);
        DoubleClickLine(groups.LBGroup, 0);
        DoubleClickLine(groups.LBGroup, 0);
        EXPECT_EQ(editor.WorkQuery().OQGroups().Count(), 0);
        EXPECT_FALSE(groups.BBGroupRemove->isEnabled());

        ClickTab(editor, TFormQuery::pgSorts);
        TSortsPage& sorts = *editor.SortsPage;
        // With no sort selected, the direction group shows no choice.
        EXPECT_EQ(sorts.RGSort->ItemIndex(), -1);
        // A direction chosen with no sort selected changes nothing.
        ChooseRadio(sorts.RGSort, 1);
        // Row 3 of the offered columns is ItemsTotal, and Add gives it the "A - " prefix.
        ClickLine(sorts.LBSortAll, 3);
        Click(sorts.BBSortAdd); // ascending, whatever the choice shows
        DoubleClickLine(sorts.LBSortAll, 0);
        EXPECT_EQ(Lines(sorts.LBSort), QStringList({"A - ItemsTotal", "A - CustNo"}));
        ClickLine(sorts.LBSort, 0);
        // With a sort selected, choosing the second button turns it to "D - ".
        ChooseRadio(sorts.RGSort, 1);
        EXPECT_EQ(Lines(sorts.LBSort), QStringList({"D - ItemsTotal", "A - CustNo"}));
        ClickLine(sorts.LBSort, 1);
        // Selecting a line shows its own direction in the group.
        EXPECT_EQ(sorts.RGSort->ItemIndex(), 0);
        ClickLine(sorts.LBSort, 0);
        EXPECT_EQ(sorts.RGSort->ItemIndex(), 1);
        // A sort keeps its direction when dragged.
        DragLine(sorts.LBSort, 0, 1);
        EXPECT_EQ(Lines(sorts.LBSort), QStringList({"A - CustNo", "D - ItemsTotal"}));
        EXPECT_EQ(SortTexts(editor.WorkQuery()), QStringList({"A - CustNo", "D - ItemsTotal"}));
        ClickLine(sorts.LBSort, 0);
        Click(sorts.BBSortRemove);
        EXPECT_EQ(SortTexts(editor.WorkQuery()), QStringList({"D - ItemsTotal"}));

        // An output field removed on Fields stays in groups and sorts; it
        // leaves the offered columns when the user leaves Fields.
        ClickTab(editor, TFormQuery::pgFields);
        ClickLine(editor.FieldsPage->ListBoxSelect, 3);
        Click(editor.FieldsPage->BBFieldsRemove);
        EXPECT_EQ(sorts.LBSortAll->count(), 4);
        ClickTab(editor, TFormQuery::pgSorts);
        // Once Fields is left, the offering drops ItemsTotal, while the existing descending sort
        // on it stays.
        EXPECT_EQ(Lines(sorts.LBSortAll), QStringList({"CustNo", "OrderNo", "Company"}));
        EXPECT_EQ(Lines(sorts.LBSort), QStringList({"D - ItemsTotal"}));
        Click(editor.BBCancel);
    });
}

// Pictures of the pages at work, for people to look at: written only when
// OQ_SCREENSHOT_DIR names a folder.
TEST_F(EditorPagesTest, Screenshots)
{
    // The test is skipped unless the variable names a folder, so normal runs write no files.
    const QString folder = qEnvironmentVariable("OQ_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set OQ_SCREENSHOT_DIR to write screenshots";
    BuildDemonstration(Query);
    // Two criteria, the second joined by OR, so that the Where page shows a prefixed line.
    for (const auto& c : {MakeCriteriaRec("CustNo", cmGreater, "1000"),
                          MakeCriteriaRec("ItemsTotal", cmBetweenOrEqual, "100", "5000", cwOr)})
        Query.OQCriterias().Add(&c);
    RunEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgFields);
        ClickField(editor, "ORDERS", "ItemsTotal");
        // The short wait lets the page repaint after the click before it is grabbed.
        QTest::qWait(50);
        // grab renders the editor to a pixmap; save returns false if the file cannot be written,
        // which fails the check.
        EXPECT_TRUE(editor.grab().save(folder + "/editor-fields-at-work.png"));
        ClickTab(editor, TFormQuery::pgWhere);
        ChooseText(editor.WherePage->CBField, "ItemsTotal");
        ChooseItem(editor.WherePage->CBCommand, cmBetweenOrEqual - 1);
        QTest::qWait(50);
        EXPECT_TRUE(editor.grab().save(folder + "/editor-where-at-work.png"));
        Click(editor.BBCancel);
    });

    // Criteria on a total beside one on a plain column.
    Query.OQCriterias().Clear();
    const auto total = MakeFieldRec("SUM (ORDERS.'ItemsTotal')", "SUMItemsTotal");
    Query.OQFields().Add(&total);
    for (const auto& c : {MakeCriteriaRec("Company", cmLike, "'A%'"),
                          MakeCriteriaRec("SUMItemsTotal", cmGreaterOrEqual, "5000")})
        Query.OQCriterias().Add(&c);
    RunEditor([&](TFormQuery& editor) {
        ClickTab(editor, TFormQuery::pgWhere);
        // Selecting the line on the total loads it into the controls before the picture is taken.
        ClickLine(editor.WherePage->LBSelect, 1);
        QTest::qWait(50);
        EXPECT_TRUE(editor.grab().save(folder + "/editor-where-having.png"));
        Click(editor.BBCancel);
    });
}
