#pragma once

#include <QApplication>
#include <QFont>
#include <QSettings>

#include <functional>
#include <memory>

// The application object: its title, the event loop and the default error
// handler. An error that escapes any event handler (a click, a menu, a modal
// loop inside a handler) is shown in a message box with its message, and the
// program keeps running. It also gives the engine its busy cursor and the
// query component its file dialogs.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    static TApplication* Instance();

    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& title);

    int Run() { return exec(); }

    // Shows Message as the default error handler does. Tests replace it to
    // see what the user would see.
    std::function<void(const QString& message)> OnException;
    void ShowException(const QString& message);
    // Shows the error being handled (inside a catch block).
    static void HandleException();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    QString FTitle;
};

namespace orvoquery {

// Gives the library's windows and components what they show a user with:
// the busy cursor (from the window thread only), the file dialogs of
// OpenFromDialog and SaveToDialog, and the progress window with Cancel of a
// long statement. The application object does it; a host program with its
// own QApplication calls it once after creating it (the library's windows
// also call it when they are made). Calling it again does nothing.
void InstallWindowHooks();

// Wraps an event handler (a slot): an error it raises goes to the default
// error handler right there. Qt's own code is not made to be unwound by an
// exception, so errors are caught before they reach it.
template <typename F>
auto EventHandler(F handler)
{
    return [handler](auto&&... args) {
        try {
            handler(std::forward<decltype(args)>(args)...);
        } catch (...) {
            TApplication::HandleException();
        }
    };
}

// The font of every window of the program, dialogs, viewers and the
// diagram alike: the desktop's font family at 11 pixels, the size the
// windows' fixed layouts were made for.
QFont UIFont();

// What the program keeps between runs (window sizes, the folders last
// used), in the user's configuration folder under orvoquery/, one file per
// program.
std::unique_ptr<QSettings> ProgramSettings();

// The system beep.
void Beep();

// A warning box with one OK button, modal, titled with the application's
// title.
void MessageWarning(const QString& text);

// A question box with a button named Action and Cancel (the default),
// modal; true when Action was chosen.
bool MessageConfirm(const QString& text, const QString& action);

} // namespace orvoquery

// The results of a modal form.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
