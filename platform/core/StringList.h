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

    TNotifyEvent OnChange;

private:
    void Changed();

    QStringList FLines;
    int FUpdateCount = 0;
};
