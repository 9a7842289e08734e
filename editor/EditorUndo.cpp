#include "EditorUndo.h"

#include "QueryEditor.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>
#include <QWidget>

namespace {

// The parts of the state, with the page they are edited on and the words
// a step that changes them is named by.
struct TPart {
    QByteArray TEditorState::*List;
    int Page;
    const char* Words;
};

const TPart kParts[] = {
    {&TEditorState::Tables, TFormQuery::pgTables, "tables"},
    {&TEditorState::Links, TFormQuery::pgTableLinks, "links"},
    {&TEditorState::Fields, TFormQuery::pgFields, "fields"},
    {&TEditorState::Criterias, TFormQuery::pgWhere, "criteria"},
    {&TEditorState::Groups, TFormQuery::pgGroups, "groups"},
    {&TEditorState::Sorts, TFormQuery::pgSorts, "sorts"},
};

QString StepText(const TEditorState& from, const TEditorState& to)
{
    QStringList words;
    for (const TPart& part : kParts) {
        if (from.*part.List != to.*part.List)
            words.append(QString::fromLatin1(part.Words));
    }
    if (from.Duplicate != to.Duplicate)
        words.append(QStringLiteral("duplicate rows"));
    if (words.isEmpty() && from.Windows != to.Windows)
        words.append(QStringLiteral("table windows"));
    return QStringLiteral("change of ") + words.join(QStringLiteral(", "));
}

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

class TEditorUndo::TStep : public QUndoCommand {
public:
    TStep(TEditorUndo& owner, TEditorState before, TEditorState after)
        : FOwner(owner), FBefore(std::move(before)), FAfter(std::move(after))
    {
        setText(StepText(FBefore, FAfter));
    }

    // The first redo is the push: the editor shows the state already.
    void redo() override
    {
        if (FPushed)
            FOwner.Show(FAfter);
        FPushed = true;
    }
    void undo() override { FOwner.Show(FBefore); }

private:
    TEditorUndo& FOwner;
    TEditorState FBefore;
    TEditorState FAfter;
    bool FPushed = false;
};

TEditorUndo::TEditorUndo(QWidget* editor, TCapture capture, TFingerprint fingerprint, TShow show)
    : QObject(editor), FEditor(editor), FCapture(std::move(capture)), FFingerprint(std::move(fingerprint)),
      FShow(std::move(show)), FStack(new QUndoStack(this))
{
    // Each step keeps two states: a bound on what a long session keeps.
    FStack->setUndoLimit(200);
    qApp->installEventFilter(this);
}

TEditorUndo::~TEditorUndo()
{
    qApp->removeEventFilter(this);
}

void TEditorUndo::Start()
{
    FStack->clear();
    FLast = FCapture();
    FLastFingerprint = FFingerprint();
    FStarted = true;
}

void TEditorUndo::Checkpoint()
{
    if (!FStarted || FShowing)
        return;
    QByteArray fingerprint = FFingerprint();
    if (fingerprint == FLastFingerprint)
        return;
    FLastFingerprint = std::move(fingerprint);
    TEditorState now = FCapture();
    if (now == FLast)
        return;
    TEditorState before = std::exchange(FLast, now);
    FStack->push(new TStep(*this, std::move(before), std::move(now)));
}

void TEditorUndo::Undo()
{
    Checkpoint();
    FStack->undo();
}

void TEditorUndo::Redo()
{
    Checkpoint();
    FStack->redo();
}

int TEditorUndo::PageOfChange(const TEditorState& from, const TEditorState& to)
{
    for (const TPart& part : kParts) {
        if (from.*part.List != to.*part.List)
            return part.Page;
    }
    if (from.Duplicate != to.Duplicate)
        return TFormQuery::pgTables;
    if (from.Windows != to.Windows)
        return TFormQuery::pgTableLinks;
    return -1;
}

void TEditorUndo::Show(const TEditorState& state)
{
    FShowing = true;
    const int page = PageOfChange(FLast, state);
    try {
        FShow(state, page);
    } catch (...) {
        FShowing = false;
        FLast = FCapture();
        FLastFingerprint = FFingerprint();
        throw;
    }
    FShowing = false;
    // As shown: a window the diagram had to place otherwise is where it is.
    FLast = FCapture();
    FLastFingerprint = FFingerprint();
}

bool TEditorUndo::eventFilter(QObject* watched, QEvent* event)
{
    if (!FStarted || FShowing)
        return false;
    // A dialog an action opened (adding tables, a question before removing
    // one) closed, or the editor is back in front: what the action does
    // after it is done once the event loop turns again.
    if ((watched == FEditor && event->type() == QEvent::WindowActivate) ||
        (event->type() == QEvent::Hide && watched != FEditor && watched->isWidgetType() &&
         static_cast<QWidget*>(watched)->isWindow())) {
        CheckpointSoon();
        return false;
    }
    if (!IsUserInput(event->type()) || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != FEditor)
        return false;
    // What the last action changed is a step before this one begins, and
    // what this one changes is one as soon as its handling is over, so the
    // undo button follows at once.
    Checkpoint();
    CheckpointSoon();
    return false;
}

void TEditorUndo::CheckpointSoon()
{
    if (!FDeferred) {
        FDeferred = true;
        QTimer::singleShot(0, this, [this] {
            FDeferred = false;
            Checkpoint();
        });
    }
}
