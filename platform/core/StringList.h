#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// An ordered list of text lines that tells its observer when it changed.
// Between BeginUpdate and EndUpdate changes are collected and reported once,
// at the outermost EndUpdate, so an observer (a query watching its SQL text)
// reacts to a whole rewrite at once instead of to every line.
class TStringList {
public:
    using TNotifyEvent = std::function<void(TStringList* sender)>;

    TStringList() = default;
    explicit TStringList(const QStringList& lines) : FLines(lines) {}

    int Count() const { return int(FLines.size()); }
    const QString& Strings(int index) const { return FLines.at(index); }
    const QStringList& Lines() const { return FLines; }

    int Add(const QString& line);
    void Clear();
    // Replaces all lines; one change.
    void Assign(const QStringList& lines);

    // The lines joined into one text, each line ended by a carriage return
    // and a line feed.
    QString Text() const;
    // Splits Text at CR LF, LF or CR into lines; one change.
    void SetText(const QString& text);

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Called on every change, for anyone who wants to know.
    TNotifyEvent OnChange;
    // Called on every change before OnChange, for the object the list
    // belongs to (a query that closes when its SQL text changes): kept apart
    // so that whoever sets OnChange cannot take it away.
    void SetOwnerNotify(TNotifyEvent handler) { FOwnerNotify = std::move(handler); }

private:
    void Changed();

    QStringList FLines;
    int FUpdateCount = 0;
    TNotifyEvent FOwnerNotify;
};
