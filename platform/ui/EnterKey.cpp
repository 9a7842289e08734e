/*
 * Enter is caught by a filter that the control owns and that dies with it. The filter first claims
 * the key's shortcut override, so no shortcut takes it, and then consumes the key press itself to
 * run the action. Any other key, or Enter with Shift, Ctrl or Alt, passes on unchanged.
 */
#include "EnterKey.h"

#include "Application.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>

using namespace orvoquery;

namespace {

class TEnterKeyFilter : public QObject {
public:
    TEnterKeyFilter(QObject* parent, std::function<void()> action) : QObject(parent), FAction(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad flag is dropped so that the number pad's Enter counts like Return.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (!enter || modifiers != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        // An open drop-down list takes Enter for itself.
        if (auto* combo = qobject_cast<QComboBox*>(watched); combo && combo->view() && combo->view()->isVisible())
            return QObject::eventFilter(watched, event);
        // Accepting the override makes the key arrive as a key press, which the next step then
        // takes.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return false;
        }
        EventHandler(FAction)();
        // Consumed: neither the control nor the dialog around it sees the key.
        return true;
    }

private:
    std::function<void()> FAction;
};

} // namespace

void orvoquery::OnEnterKey(QWidget* control, std::function<void()> action)
{
    auto* filter = new TEnterKeyFilter(control, std::move(action));
    control->installEventFilter(filter);
    // An editable combo box's keys reach its line edit, which holds the focus, so the filter
    // watches that too.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(filter);
}
