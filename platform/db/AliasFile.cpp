#include "AliasFile.h"

#include "Driver.h"
#include "Exception.h"
#include "Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

using namespace orvoquery;

namespace {

// The file's lines, after checking that it reads as an alias file; none
// for a file that is not there.
QStringList ReadChecked(const QString& fileName)
{
    TSession check;
    check.LoadAliasFile(fileName);
    QFile file(fileName);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EDatabaseError(FormatMessage("Cannot read the alias file %s: %s", {fileName, file.errorString()}));
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

void WriteWhole(const QString& fileName, const QStringList& lines)
{
    const QFileInfo info(fileName);
    if (!QDir().mkpath(info.absolutePath()))
        throw EDatabaseError(FormatMessage("Cannot write the alias file %s: its folder cannot be made", {fileName}));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw EDatabaseError(FormatMessage("Cannot write the alias file %s: %s", {fileName, file.errorString()}));
    file.write((lines.join(u'\n') + u'\n').toUtf8());
    if (!file.commit())
        throw EDatabaseError(FormatMessage("Cannot write the alias file %s: %s", {fileName, file.errorString()}));
}

// The section name of Line when it is a section's header.
bool SectionOf(const QString& line, QString& name)
{
    const QString text = line.trimmed();
    if (!text.startsWith(u'[') || !text.endsWith(u']'))
        return false;
    name = text.mid(1, text.size() - 2).trimmed();
    return true;
}

bool IsComment(const QString& line)
{
    const QString text = line.trimmed();
    return text.startsWith(u';') || text.startsWith(u'#');
}

} // namespace

void TAliasFile::Add(const QString& fileName, const QString& name, const QString& driver,
                     const QMap<QString, QString>& params)
{
    if (const QString problem = TSession::AliasNameProblem(name); !problem.isEmpty())
        throw EDatabaseError(problem.left(1).toUpper() + problem.mid(1));
    const QString driverName = driver.toUpper();
    if (!FindDriver(driverName))
        throw EDatabaseError(QStringLiteral("Unknown driver %1").arg(driver));
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (it.key().compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            throw EDatabaseError(QStringLiteral("Passwords are not kept in the alias file"));
        if (it.key().isEmpty() || it.key().contains(u'=') || it.key().contains(u'\n') || it.value().contains(u'\n') ||
            it.value().contains(u'\r'))
            throw EDatabaseError(QStringLiteral("The alias file cannot hold the value of %1").arg(it.key()));
    }
    QStringList lines = ReadChecked(fileName);
    for (const QString& line : std::as_const(lines)) {
        QString section;
        if (SectionOf(line, section) && section == name)
            throw EDatabaseError(FormatMessage("The alias %s is already in %s", {name, fileName}));
    }
    if (!lines.isEmpty() && !lines.constLast().trimmed().isEmpty())
        lines.append(QString());
    lines.append(u'[' + name + u']');
    lines.append(QStringLiteral("driver=") + driverName);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        lines.append(it.key().toLower() + u'=' + it.value());
    WriteWhole(fileName, lines);
}

void TAliasFile::Remove(const QString& fileName, const QString& name)
{
    QStringList lines = ReadChecked(fileName);
    qsizetype start = -1;
    qsizetype end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString section;
        if (!SectionOf(lines.at(i), section))
            continue;
        if (start >= 0) {
            end = i;
            break;
        }
        if (section == name)
            start = i;
    }
    if (start < 0)
        throw EDatabaseError(FormatMessage("There is no alias %s in %s", {name, fileName}));
    // The comments right above the next section describe that one...
    while (end > start + 1 && end < lines.size() &&
           (IsComment(lines.at(end - 1)) || lines.at(end - 1).trimmed().isEmpty()))
        --end;
    // ... but the blank lines before them separated the removed section.
    while (end < lines.size() && lines.at(end).trimmed().isEmpty())
        ++end;
    // The comments right above this one describe it, unless they begin
    // the file (its heading).
    qsizetype from = start;
    while (from > 0 && IsComment(lines.at(from - 1)))
        --from;
    if (from > 0)
        start = from;
    // The last section leaves no blank lines at the end.
    if (end == lines.size()) {
        while (start > 0 && lines.at(start - 1).trimmed().isEmpty())
            --start;
    }
    lines.remove(start, end - start);
    WriteWhole(fileName, lines);
}
