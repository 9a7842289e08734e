#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <utility>

class QUndoStack;
class QWidget;

// The query editor's state as undo keeps it: each list of the definition
// in its packed form (the links as the diagram holds them), the "remove
// duplicates" box, and where each table window lies.
struct TEditorState {
    QByteArray Tables;
    QByteArray Links;
    QByteArray Fields;
    QByteArray Criterias;
    QByteArray Groups;
    QByteArray Sorts;
    bool Duplicate = true;
    QList<std::pair<QString, QRect>> Windows;

    bool operator==(const TEditorState&) const = default;
};

// Undo and redo for the query editor. A step is whatever one user action
// changed: before each press of a mouse button or key in the editor (and
// once the action's handling is over) the state is taken and compared with
// the last one; when they differ, the difference is a step. No handler has
// to say what it changed, so none can be left out; a dialog opened by an
// action (adding tables) makes one step with it.
class TEditorUndo : public QObject {
public:
    using TCapture = std::function<TEditorState()>;
    // A few bytes that differ whenever the state may differ (the lists'
    // change counts, the box, the windows, the links): most presses (a key
    // typed into a box) change nothing, and the state, large for a large
    // definition, is then not taken.
    using TFingerprint = std::function<QByteArray()>;
    // Shows a state taken before; Page is the editor page of the first
    // part that differs from the state shown until then (-1 for none).
    using TShow = std::function<void(const TEditorState& state, int page)>;

    TEditorUndo(QWidget* editor, TCapture capture, TFingerprint fingerprint, TShow show);
    ~TEditorUndo() override;

    // Takes the state the editor shows as the first, with no steps.
    void Start();
    // Records a step when the state differs from the last one taken.
    void Checkpoint();
    void Undo();
    void Redo();

    QUndoStack& Stack() const { return *FStack; }

    // The editor page a part of the state is edited on.
    static int PageOfChange(const TEditorState& from, const TEditorState& to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TStep;
    void Show(const TEditorState& state);
    // A checkpoint once the event loop turns again.
    void CheckpointSoon();

    QWidget* FEditor;
    TCapture FCapture;
    TFingerprint FFingerprint;
    TShow FShow;
    QByteArray FLastFingerprint;
    QUndoStack* FStack;
    TEditorState FLast;
    bool FStarted = false;
    bool FShowing = false;
    bool FDeferred = false;
};
