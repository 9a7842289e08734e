#pragma once

// Small helpers of the editor's tests: real mouse and key gestures on its
// controls, and reading what its lists show.

#include "FieldsPage.h"
#include "QueryEditor.h"
#include "OrvoQuery.h"
#include "RadioGroup.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace EditorTest {

inline QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines.append(list->item(i)->text());
    return lines;
}

// The Where page's field list up to its separator: the output columns.
inline QStringList ColumnItems(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator"))
            break;
        items.append(box->itemText(i));
    }
    return items;
}

inline void Click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}

inline QPoint LineCentre(QListWidget* list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

inline void ClickLine(QListWidget* list, int row)
{
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, LineCentre(list, row));
}

inline void ClickLine(QListWidget* list, const QString& text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    ClickLine(list, list->row(found.front()));
}

// A double click as a mouse gives it: press and release, then the double
// click (QTest's double click alone is not taken for one by item views).
inline void DoubleClick(QWidget* widget, QPoint at)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

inline void DoubleClickLine(QListWidget* list, int row)
{
    DoubleClick(list->viewport(), LineCentre(list, row));
}

// Drags line From onto line To (or, with To -1, below the last line) with
// the events a real mouse sends.
inline void DragLine(QListWidget* list, int from, int to)
{
    QWidget* viewport = list->viewport();
    const QPoint start = LineCentre(list, from);
    const QPoint target = to >= 0 ? LineCentre(list, to)
                                  : QPoint(start.x(), list->visualItemRect(list->item(list->count() - 1)).bottom() + 20);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(viewport, (start + target) / 2);
    QTest::mouseMove(viewport, target);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, target);
}

// Chooses an item of a drop-down list as the user does, with the keyboard.
inline void ChooseItem(QComboBox* box, int index)
{
    box->setFocus();
    if (box->currentIndex() < 0)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}

inline void ChooseText(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    ChooseItem(box, index);
}

// Chooses button Index of a radio group by clicking its round button.
inline void ChooseRadio(TRadioGroup* group, int index)
{
    QRadioButton* button = group->findChildren<QRadioButton*>().at(index);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// Goes to a page by clicking its tab, as the user does.
inline void ClickTab(TFormQuery& editor, int index)
{
    QTabBar* bar = editor.TNotebook->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

// Clicks (or double-clicks) the field node Field under the table node
// Alias of "All Fields".
inline void ClickField(TFormQuery& editor, const QString& alias, const QString& field, bool twice = false)
{
    QTreeWidget* tree = editor.FieldsPage->FieldAllField;
    QTreeWidgetItem* table = editor.FindTableNode(alias);
    ASSERT_NE(table, nullptr) << alias.toStdString();
    tree->expandItem(table);
    QTreeWidgetItem* node = nullptr;
    for (int i = 0; i < table->childCount(); ++i) {
        if (table->child(i)->text(0) == field)
            node = table->child(i);
    }
    ASSERT_NE(node, nullptr) << field.toStdString();
    tree->scrollToItem(node);
    const QPoint at = tree->visualItemRect(node).center();
    if (twice)
        DoubleClick(tree->viewport(), at);
    else
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Runs Act in the next modal window that shows (a message box, a dialog,
// a viewer) once the event loop turns. Act closes the window; should a
// failed check leave it open, it is cancelled so the test cannot hang.
inline void WhenShown(const std::function<void(QWidget*)>& act)
{
    QTimer::singleShot(0, [act] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal.data()); dialog && dialog->isVisible())
            dialog->reject();
    });
}

// Answers the next warning box with OK and records its text.
inline void AnswerWarning(QString& text)
{
    WhenShown([&text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        Click(box->button(QMessageBox::Ok));
    });
}

// Answers the next question box (removing a table with what depends on
// it) with its action (Confirm) or Cancel, and records its text.
inline void AnswerQuestion(bool confirm, QString* text = nullptr)
{
    WhenShown([confirm, text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        if (text)
            *text = box->text();
        auto* button = box->findChild<QPushButton*>(QLatin1String(confirm ? "BBConfirm" : "BBCancel"));
        ASSERT_NE(button, nullptr);
        Click(button);
    });
}

// Shows an editor modally on a working copy of Query over Session and runs
// Act in it once the window is up; an editor that Act leaves open is
// cancelled, so that a failed check cannot hang the test.
inline TModalResult RunEditorOn(const TOrvoQuery& query, TSession& session, const std::function<void(TFormQuery&)>& act)
{
    TFormQuery editor;
    editor.WorkQuery().SetDBSession(&session);
    editor.WorkQuery().Assign(&query);
    QTimer::singleShot(0, [&] {
        act(editor);
        if (editor.isVisible())
            editor.reject();
    });
    return editor.ShowModal();
}

// The same for the query editor that the component's EditQuery shows.
inline void InEditor(const std::function<void(TFormQuery&)>& act)
{
    WhenShown([act](QWidget* modal) {
        auto* editor = dynamic_cast<TFormQuery*>(modal);
        ASSERT_NE(editor, nullptr);
        act(*editor);
    });
}

} // namespace EditorTest
