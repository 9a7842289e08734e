/*
 * Checks that the query editor records each user action as one undo step, and that undo and redo,
 * by shortcut or by button, give back everything the editor showed. Shown turns the whole visible
 * state into one text, so states compare as strings. kActions runs in a fixed order, each action
 * starting from the state the one before left, so changing or moving an entry can break the ones
 * after it. The main test records the state after every action, undoes back to the start checking
 * page and state, redoes to the end, and then checks that a new action drops redo. Two smaller
 * tests cover Cancel and OK after an undo, and typing that stays out of the editor's stack.
 */
#include "QtPrinters.h"

#include "Application.h"
#include "DragListBox.h"
#include "EditorUndo.h"
#include "FieldsPage.h"
#include "GroupsPage.h"
#include "OQAddTable.h"
#include "OQDescription.h"
#include "OQEditing.h"
#include "OQLinkCtrl.h"
#include "OQLinkOp.h"
#include "OrvoQuery.h"
#include "QueryEditor.h"
#include "RadioGroup.h"
#include "Session.h"
#include "SortsPage.h"
#include "TablesPage.h"
#include "WherePage.h"
#include "diagram/DiagramTestSupport.h"
#include "editor/EditorTestSupport.h"
#include "model/DemoDefinition.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

using namespace orvoquery;

namespace {

using namespace EditorTest;

// Everything the editor shows of the query, as undo must give it back:
// the definition with the links the diagram holds and the duplicate box,
// where each table window lies, and the lines of every page's lists.
QString Shown(TFormQuery& editor)
{
    // Works on a copy so the editor's working query is not touched; the copy's link records are
    // replaced by the diagram's lines, because the diagram holds the links until the definition is
    // stored.
    TOrvoQuery copy;
    copy.Assign(&editor.WorkQuery());
    // Cleared first so the loop below rebuilds one record per drawn line, in the diagram's own
    // order.
    copy.OQTableLinks().Clear();
    for (int i = 0; i < editor.LinkCtrl->LinkLineCount(); ++i) {
        TOQLinkLine line;
        editor.LinkCtrl->GetLinkLine(i, line);
        AppendLinkRecord(copy, line.JoinKind, line.FromAlias, line.FromField, line.ToAlias, line.ToField);
    }
    // The duplicate flag is read from the Tables page's checkbox, so the comparison follows what
    // the user sees there.
    copy.SetDuplicate(editor.TablesPage->CBRemove->isChecked());
    QString text = DescribeDefinition(copy);
    // Each diagram window adds its caption, position, size and field count, so moving a window
    // changes the text even when the definition lists the same tables.
    for (const TQueryField* window : editor.LinkCtrl->TableWindows()) {
        const QRect r = window->geometry();
        text += QStringLiteral("window %1 %2,%3 %4x%5 (%6 fields)\n")
                    .arg(window->Caption())
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height())
                    .arg(window->FieldList()->count());
    }
    // A moved criterion keeps its line's AND or OR until the list is made
    // again (the definition above holds its connective).
    QStringList criteria = Lines(editor.WherePage->LBSelect);
    // Only a leading connective is stripped: "OR ItemsTotal >= 100 AND <= 500" becomes "ItemsTotal
    // >= 100 AND <= 500", and the inner AND stays because the pattern is anchored at the start.
    for (QString& line : criteria)
        line.remove(QRegularExpression("^(AND|OR) "));
    // Only the top-level nodes of the field tree are taken, one per table; their field children
    // are left out.
    QStringList nodes;
    for (int i = 0; i < editor.FieldsPage->FieldAllField->topLevelItemCount(); ++i)
        nodes.append(editor.FieldsPage->FieldAllField->topLevelItem(i)->text(0));
    // Six lists in a fixed order (tables, tree tables, output fields, criteria, groups, sorts),
    // each joined with '|' onto one line.
    for (const QStringList& lines :
         {Lines(editor.TablesPage->LBTable), nodes, Lines(editor.FieldsPage->ListBoxSelect),
          criteria, Lines(editor.GroupsPage->LBGroup), Lines(editor.SortsPage->LBSort)})
        text += lines.join(u'|') + u'\n';
    return text;
}

// Keys go to the active window's shortcuts; a message box that closed
// leaves no window active on the offscreen platform.
void Activate(TFormQuery& editor)
{
    QApplication::setActiveWindow(&editor);
    // On failure the ASSERT returns from this helper only, so callers carry on after the failure
    // is recorded.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
}

// Ctrl+Z goes to the tab bar, which has no undo of its own, so the key reaches the editor's
// shortcut; a value box takes Ctrl+Z for its own typing, as the last test shows.
void PressUndo(TFormQuery& editor, bool withKeys)
{
    Activate(editor);
    if (withKeys)
        QTest::keyClick(editor.TNotebook->tabBar(), Qt::Key_Z, Qt::ControlModifier);
    else
        Click(editor.BBUndo);
}

// Redo is Ctrl+Shift+Z, the shortcut the redo button's tool tip names, or the redo button itself.
void PressRedo(TFormQuery& editor, bool withKeys)
{
    Activate(editor);
    if (withKeys)
        QTest::keyClick(editor.TNotebook->tabBar(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    else
        Click(editor.BBRedo);
}

// One user action and the page undo shows when it takes the action back.
struct TAction {
    // Label given to SCOPED_TRACE so a failure names the action.
    const char* Name;
    // Drives the editor from the state the previous entry left.
    std::function<void(TFormQuery&)> Act;
    // Notebook page index that undo must show when it takes this action back.
    int Page;
};

const TAction kActions[] = {
    {"add a field from the tree", [](TFormQuery& e) {
         ClickTab(e, TFormQuery::pgFields);
         ClickField(e, "CUSTOMER", "City", true);
     }, TFormQuery::pgFields},
    {"move a field line", [](TFormQuery& e) { DragLine(e.FieldsPage->ListBoxSelect, 0, 2); }, TFormQuery::pgFields},
    {"add a criterion", [](TFormQuery& e) {
         ClickTab(e, TFormQuery::pgWhere);
         ChooseText(e.WherePage->CBField, "City");
         // The command box is indexed by the command's value minus one.
         ChooseItem(e.WherePage->CBCommand, cmEqual - 1);
         QTest::keyClicks(e.WherePage->CBValue1, "Kapaa");
         Click(e.WherePage->BBAdd);
     }, TFormQuery::pgWhere},
    {"save a changed criterion", [](TFormQuery& e) {
         // Selects the criterion added just before, replaces its value and saves it in place with
         // Edit instead of adding a line.
         ClickLine(e.WherePage->LBSelect, 0);
         e.WherePage->CBValue1->clear();
         QTest::keyClicks(e.WherePage->CBValue1, "Freeport");
         Click(e.WherePage->BBEdit);
     }, TFormQuery::pgWhere},
    {"add a second criterion", [](TFormQuery& e) {
         // Starts from a cleared entry before the second criterion is filled in.
         Click(e.WherePage->BBClear);
         ChooseText(e.WherePage->CBField, "Company");
         ChooseItem(e.WherePage->CBCommand, cmLike - 1);
         QTest::keyClicks(e.WherePage->CBValue1, "'A%'");
         Click(e.WherePage->BBAdd);
     }, TFormQuery::pgWhere},
    {"move a criterion line", [](TFormQuery& e) { DragLine(e.WherePage->LBSelect, 1, 0); }, TFormQuery::pgWhere},
    {"remove a criterion", [](TFormQuery& e) {
         // Removes the criterion now at the top, the one just moved.
         ClickLine(e.WherePage->LBSelect, 0);
         Click(e.WherePage->BBRemove);
     }, TFormQuery::pgWhere},
    {"remove a field", [](TFormQuery& e) {
         ClickTab(e, TFormQuery::pgFields);
         ClickLine(e.FieldsPage->ListBoxSelect, 3);
         Click(e.FieldsPage->BBFieldsRemove);
     }, TFormQuery::pgFields},
    {"add a group", [](TFormQuery& e) {
         ClickTab(e, TFormQuery::pgGroups);
         // Double-clicking a line of all columns adds that column as a group.
         DoubleClickLine(e.GroupsPage->LBGroupsAll, 1);
     }, TFormQuery::pgGroups},
    {"add a second group", [](TFormQuery& e) { DoubleClickLine(e.GroupsPage->LBGroupsAll, 0); },
     TFormQuery::pgGroups},
    {"remove a group", [](TFormQuery& e) {
         ClickLine(e.GroupsPage->LBGroup, 0);
         Click(e.GroupsPage->BBGroupRemove);
     }, TFormQuery::pgGroups},
    {"turn a sort around", [](TFormQuery& e) {
         // Selects the first sort and picks the second direction button of the radio group.
         ClickTab(e, TFormQuery::pgSorts);
         ClickLine(e.SortsPage->LBSort, 0);
         ChooseRadio(e.SortsPage->RGSort, 1);
     }, TFormQuery::pgSorts},
    {"keep duplicate rows", [](TFormQuery& e) {
         ClickTab(e, TFormQuery::pgTables);
         // Toggles the duplicate-rows checkbox, which Shown reads.
         Click(e.TablesPage->CBRemove);
     }, TFormQuery::pgTables},
    {"move a table window", [](TFormQuery& e) {
         ClickTab(e, TFormQuery::pgTableLinks);
         TQueryField* window = e.LinkCtrl->TableWindow("ORDERS");
         const QPoint caption(30, 10);
         // The release point lies 25 right and 40 down of the press point, in global coordinates
         // so it stays right while the window moves under the mouse.
         const QPoint target = window->mapToGlobal(caption) + QPoint(25, 40);
         // Press, some short moves, a move to the target and a release together drag the ORDERS
         // window by the point named caption.
         QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, caption);
         for (int step = 1; step <= 4; ++step)
             QTest::mouseMove(window, window->mapFromGlobal(window->mapToGlobal(caption) + QPoint(6, 10)));
         QTest::mouseMove(window, window->mapFromGlobal(target));
         QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(target));
     }, TFormQuery::pgTableLinks},
    {"draw a link", [](TFormQuery& e) {
         // Drags OrderNo of ORDERS onto Company of CUSTOMER, adding a link line to the
         // demonstration's one.
         DiagramTest::DragField(e.LinkCtrl->TableWindow("ORDERS"), "OrderNo", e.LinkCtrl->TableWindow("CUSTOMER"),
                                "Company");
     }, TFormQuery::pgTableLinks},
    {"change a link's join kind", [](TFormQuery& e) {
         // The handler is registered before the click below, because that click opens the options
         // dialog modally.
         WhenShown([](QWidget* modal) {
             auto* options = dynamic_cast<TFormOQLinkOption*>(modal);
             ASSERT_NE(options, nullptr);
             // Selects the first link, moves the join-kind box down one item by keyboard and
             // confirms with OK.
             ClickLine(options->LBLink, 0);
             options->CBType->setFocus();
             QTest::keyClick(options->CBType, Qt::Key_Down);
             Click(options->BBOK);
         });
         Click(e.BBOptionLine);
     }, TFormQuery::pgTableLinks},
    {"delete a link", [](TFormQuery& e) {
         const QList<QPoint>& path = e.LinkCtrl->Links().front()->Path;
         // The midpoint of path points 1 and 2 lies on the line's middle segment, so the click
         // selects that link before Delete Link.
         const QPoint onLine = (path.at(1) + path.at(2)) / 2;
         QTest::mouseClick(e.LinkCtrl->Canvas(), Qt::LeftButton, Qt::NoModifier, onLine);
         Click(e.BBDeleteLink);
     }, TFormQuery::pgTableLinks},
    {"remove a table with what names it", [](TFormQuery& e) {
         ClickTab(e, TFormQuery::pgTables);
         ClickLine(e.TablesPage->LBTable, 0);
         // The yes answer is set up before the click that asks the confirmation question.
         AnswerQuestion(true);
         Click(e.TablesPage->BBRemoveTable);
     }, TFormQuery::pgTables},
    // Two tables added in one visit of the dialog are one step.
    {"add tables through the dialog", [](TFormQuery& e) {
         // Both tables are found by exact name and added, and the dialog is closed once; the test
         // then expects one undo step for the pair.
         WhenShown([](QWidget* modal) {
             auto* dialog = dynamic_cast<TFormOQAddTable*>(modal);
             ASSERT_NE(dialog, nullptr);
             for (const char* table : {"EMPLOYEE", "ITEMS"}) {
                 const auto found = dialog->LBTable->findItems(table, Qt::MatchExactly);
                 ASSERT_EQ(found.size(), 1);
                 ClickLine(dialog->LBTable, dialog->LBTable->row(found.front()));
                 Click(dialog->BBAdd);
             }
             Click(dialog->BBClose);
         });
         // BBBDE opens the add-table dialog that the handler above works.
         Click(e.TablesPage->BBBDE);
     }, TFormQuery::pgTables},
};

// Every test starts with a fresh session and the demonstration query, and must end with no
// reported exceptions.
class EditorUndoTest : public testing::Test {
protected:
    void SetUp() override
    {
        Query.SetDBSession(&Session);
        // Exceptions the application reports are collected instead of shown, so TearDown can fail
        // the test with their texts.
        TApplication::Instance()->OnException = [this](const QString& message) { Errors.append(message); };
        BuildDemonstration(Query);
    }

    void TearDown() override { EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString(); }

    TSession Session;
    TOrvoQuery Query;
    QStringList Errors;
};

} // namespace

TEST_F(EditorUndoTest, EachActionIsOneStepUndoneAndRedoneOnAnyPage)
{
    RunEditorOn(Query, Session, [&](TFormQuery& editor) {
        Activate(editor);
        // A freshly opened editor has nothing to undo.
        EXPECT_FALSE(editor.BBUndo->isEnabled());
        // states[0] is the state before any action; states[k] is the state after action k - 1.
        QStringList states{Shown(editor)};
        for (const TAction& action : kActions) {
            SCOPED_TRACE(action.Name);
            action.Act(editor);
            states.append(Shown(editor));
            // An action that changed nothing would make the later undo and redo comparisons pass
            // without testing anything, so it stops the test at once.
            ASSERT_NE(states.back(), states.at(states.size() - 2)) << "the action changed nothing";
            // The undo button follows as soon as the action is handled,
            // and the action is one step.
            QApplication::processEvents();
            EXPECT_TRUE(editor.BBUndo->isEnabled());
            // After k actions the stack holds k commands, and states.size() - 1 is k.
            EXPECT_EQ(editor.Undo->Stack().count(), states.size() - 1);
        }

        // Back, from wherever the last action left the editor, by keys and
        // button in turn: each step shows the state before its action, on
        // the action's page.
        for (int i = int(std::size(kActions)) - 1; i >= 0; --i) {
            SCOPED_TRACE(kActions[i].Name);
            PressUndo(editor, i % 2 == 0);
            if (i == int(std::size(kActions)) - 1) {
                // The undo took the last action back alone.
                EXPECT_EQ(editor.Undo->Stack().count(), int(std::size(kActions)));
                // ITEMS came with the link to ORDERS' key OrderNo proposed.
                EXPECT_EQ(editor.BBRedo->toolTip(), "Redo the change of tables, links (Ctrl+Shift+Z)");
            }
            // After undoing action i the editor shows states[i], the state recorded before that
            // action.
            EXPECT_EQ(Shown(editor).toStdString(), states.at(i).toStdString());
            // Undo also turns to the page on which the undone action was made.
            EXPECT_EQ(editor.TNotebook->currentIndex(), kActions[i].Page);
        }
        EXPECT_FALSE(editor.BBUndo->isEnabled());
        for (int i = 0; i < int(std::size(kActions)); ++i) {
            SCOPED_TRACE(kActions[i].Name);
            // Redo alternates the other way round: i = 0 uses the button, odd i the keys.
            PressRedo(editor, i % 2 == 1);
            // Redoing action i gives back states[i + 1].
            EXPECT_EQ(Shown(editor).toStdString(), states.at(i + 1).toStdString());
        }
        EXPECT_FALSE(editor.BBRedo->isEnabled());

        // A new action after undoing drops what could be redone.
        PressUndo(editor, true);
        PressUndo(editor, true);
        ClickTab(editor, TFormQuery::pgTables);
        // A new command pushed onto a QUndoStack drops the undone commands after it, so redo turns
        // off.
        Click(editor.TablesPage->CBRemove);
        QApplication::processEvents();
        EXPECT_FALSE(editor.BBRedo->isEnabled());
        const QString last = Shown(editor);
        Click(editor.BBOK);
        // last was taken just before OK, so this checks the state after the new action, with the
        // checkbox read into the duplicate flag.
        EXPECT_TRUE(last.contains("Duplicate true")) << last.toStdString();
    });
}

TEST_F(EditorUndoTest, CancelThrowsAwayEveryStepAndOkKeepsWhatUndoLeft)
{
    // The stored definition before the editor runs, to compare after Cancel.
    const QString before = DescribeDefinition(Query);
    ASSERT_EQ(RunEditorOn(Query, Session, [&](TFormQuery& editor) {
        Activate(editor);
        ClickTab(editor, TFormQuery::pgGroups);
        DoubleClickLine(editor.GroupsPage->LBGroupsAll, 1);
        DoubleClickLine(editor.GroupsPage->LBGroupsAll, 2);
        PressUndo(editor, true);
        // Cancel drops both group additions and the undo with them.
        Click(editor.BBCancel);
    }), mrCancel);
    EXPECT_EQ(DescribeDefinition(Query), before);

    // Lets Query.EditQuery open the editor, which the WhenShown handler then drives.
    InstallQueryEditor();
    WhenShown([](QWidget* modal) {
        auto& editor = *dynamic_cast<TFormQuery*>(modal);
        ClickTab(editor, TFormQuery::pgGroups);
        DoubleClickLine(editor.GroupsPage->LBGroupsAll, 1);
        DoubleClickLine(editor.GroupsPage->LBGroupsAll, 2);
        // Undo by the button takes back the second addition only.
        PressUndo(editor, false);
        Click(editor.BBOK);
    });
    Query.EditQuery(0);
    ASSERT_EQ(Query.OQGroups().Count(), 1);
    EXPECT_EQ(Query.OQGroups().Read<TOQGroupRec>(0).ColumnName.Text(), "OrderNo");
}

TEST_F(EditorUndoTest, TypingInAValueBoxIsNoStepAndCtrlZThereUndoesTheTyping)
{
    RunEditorOn(Query, Session, [&](TFormQuery& editor) {
        Activate(editor);
        ClickTab(editor, TFormQuery::pgWhere);
        QLineEdit* value = editor.WherePage->CBValue1;
        ChooseText(editor.WherePage->CBField, "Company");
        ChooseItem(editor.WherePage->CBCommand, cmLike - 1);
        QTest::keyClicks(value, "'A%'");
        QApplication::processEvents();
        // Typing in a value box pushes nothing onto the editor's stack.
        EXPECT_EQ(editor.Undo->Stack().count(), 0);
        // Ctrl+Z sent to the line edit itself is taken by the edit's own undo, which clears the
        // typed text, and the editor's stack stays empty.
        QTest::keyClick(value, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(value->text(), "");
        EXPECT_EQ(editor.Undo->Stack().count(), 0);
        Click(editor.BBCancel);
    });
}
