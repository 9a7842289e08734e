#include "StringList.h"

#include <QRegularExpression>

int TStringList::Add(const QString& line)
{
    FLines.append(line);
    Changed();
    return Count() - 1;
}

void TStringList::Clear()
{
    // Emptying an empty list is no change: observers are not disturbed.
    if (FLines.isEmpty())
        return;
    FLines.clear();
    Changed();
}

void TStringList::Assign(const QStringList& lines)
{
    FLines = lines;
    Changed();
}

QString TStringList::Text() const
{
    QString text;
    for (const QString& line : FLines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

void TStringList::SetText(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // A final line break ends the last line rather than starting an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    Assign(lines);
}

void TStringList::BeginUpdate()
{
    ++FUpdateCount;
}

void TStringList::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0)
        Changed();
}

void TStringList::Changed()
{
    if (FUpdateCount != 0)
        return;
    if (FOwnerNotify)
        FOwnerNotify(this);
    if (OnChange)
        OnChange(this);
}
