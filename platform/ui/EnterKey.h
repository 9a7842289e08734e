#pragma once

#include <functional>

class QWidget;

namespace orvoquery {

// Makes Enter (or Return) in Control run Action instead of reaching the
// dialog around it, whose default button would otherwise close it with
// the text just typed. For an editable combo box, also its edit. Action
// runs as an event handler: its errors go to the default error handler.
void OnEnterKey(QWidget* control, std::function<void()> action);

} // namespace orvoquery
