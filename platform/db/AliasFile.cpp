#include "AliasFile.h"

#include "Driver.h"
#include "Exception.h"
#include "Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

// The lines of section [Name], checked as an alias file takes them.
QStringList SectionLines(const QString& name, const QString& driver, const QMap<QString, QString>& params)
{
    if (const QString problem = TSession::AliasNameProblem(name); !problem.isEmpty())
        throw EDatabaseError(problem.left(1).toUpper() + problem.mid(1));
    const QString driverName = driver.toUpper();
    if (!FindDriver(driverName))
        throw EDatabaseError(QStringLiteral("Unknown driver %1").arg(driver));
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // Nor inside a connection string (ODBC's PWD=).
        static const QRegularExpression passwordAttribute(QStringLiteral("(^|;)\\s*(PWD|PASSWORD)\\s*="),
                                                          QRegularExpression::CaseInsensitiveOption);
        if (it.key().compare(QLatin1String("password"), Qt::CaseInsensitive) == 0 ||
            passwordAttribute.match(it.value()).hasMatch())
            throw EDatabaseError(QStringLiteral("Passwords are not kept in the alias file"));
        if (it.key().isEmpty() || it.key().contains(u'=') || it.key().contains(u'\n') || it.value().contains(u'\n') ||
            it.value().contains(u'\r'))
            throw EDatabaseError(QStringLiteral("The alias file cannot hold the value of %1").arg(it.key()));
    }
    QStringList lines{u'[' + name + u']', QStringLiteral("driver=") + driverName};
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        lines.append(it.key().toLower() + u'=' + it.value());
    return lines;
}

// Where section [Name] of Lines begins and where its own lines end (before
// the blank and comment lines that lead to the next section); -1 when the
// lines hold no such section.
std::pair<qsizetype, qsizetype> SectionRange(const QStringList& lines, const QString& name)
{
    qsizetype start = -1;
    qsizetype end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString section;
        if (!TAliasFile::IsSection(lines.at(i), section))
            continue;
        if (start >= 0) {
            end = i;
            break;
        }
        if (section == name)
            start = i;
    }
    if (start >= 0) {
        while (end > start + 1 && (TAliasFile::IsComment(lines.at(end - 1)) || lines.at(end - 1).trimmed().isEmpty()))
            --end;
    }
    return {start, end};
}

void RefuseTaken(const QStringList& lines, const QString& name, const QString& fileName)
{
    if (SectionRange(lines, name).first >= 0)
        throw EDatabaseError(FormatMessage("The alias %s is already in %s", {name, fileName}));
}

} // namespace

bool TAliasFile::IsComment(const QString& line)
{
    const QString text = line.trimmed();
    return text.startsWith(u';') || text.startsWith(u'#');
}

bool TAliasFile::IsSection(const QString& line, QString& name)
{
    const QString text = line.trimmed();
    if (!text.startsWith(u'[') || !text.endsWith(u']'))
        return false;
    name = text.mid(1, text.size() - 2).trimmed();
    return true;
}

bool TAliasFile::NeedsPath(const QString& driver)
{
    const QString name = driver.toUpper();
    return name == QLatin1String("STANDARD") || name == QLatin1String("SQLITE") || name == QLatin1String("MSACCESS");
}

QString TAliasFile::PathParam(const QString& driver, const QString& typed)
{
    QString path = QFileInfo(typed.trimmed()).absoluteFilePath();
    if (driver.toUpper() == QLatin1String("STANDARD") && !path.endsWith(u'/'))
        path += u'/';
    return path;
}

void TAliasFile::Add(const QString& fileName, const QString& name, const QString& driver,
                     const QMap<QString, QString>& params)
{
    const QStringList section = SectionLines(name, driver, params);
    QStringList lines = ReadChecked(fileName);
    RefuseTaken(lines, name, fileName);
    if (!lines.isEmpty() && !lines.constLast().trimmed().isEmpty())
        lines.append(QString());
    lines.append(section);
    WriteWhole(fileName, lines);
}

bool TAliasFile::Holds(const QString& fileName, const QString& name)
{
    return SectionRange(ReadChecked(fileName), name).first >= 0;
}

void TAliasFile::Replace(const QString& fileName, const QString& name, const QString& newName,
                         const QString& driver, const QMap<QString, QString>& params)
{
    const QStringList section = SectionLines(newName, driver, params);
    QStringList lines = ReadChecked(fileName);
    const auto [start, end] = SectionRange(lines, name);
    if (start < 0)
        throw EDatabaseError(FormatMessage("There is no alias %s in %s", {name, fileName}));
    if (newName != name)
        RefuseTaken(lines, newName, fileName);
    // Comment lines inside the section stay, after its new lines.
    QStringList kept;
    for (qsizetype i = start + 1; i < end; ++i) {
        if (TAliasFile::IsComment(lines.at(i)))
            kept.append(lines.at(i));
    }
    lines.remove(start, end - start);
    for (qsizetype i = 0; i < section.size() + kept.size(); ++i)
        lines.insert(start + i, i < section.size() ? section.at(i) : kept.at(i - section.size()));
    WriteWhole(fileName, lines);
}

void TAliasFile::Remove(const QString& fileName, const QString& name)
{
    QStringList lines = ReadChecked(fileName);
    auto [start, end] = SectionRange(lines, name);
    if (start < 0)
        throw EDatabaseError(FormatMessage("There is no alias %s in %s", {name, fileName}));
    // The comments right above the next section describe that one, but the
    // blank lines before them separated the removed section. The last
    // section's trailing comments go with it.
    bool last = true;
    for (qsizetype i = end; i < lines.size() && last; ++i) {
        QString section;
        last = !TAliasFile::IsSection(lines.at(i), section);
    }
    if (last) {
        end = lines.size();
    } else {
        while (end < lines.size() && lines.at(end).trimmed().isEmpty())
            ++end;
    }
    // The comments right above this one describe it, unless they begin
    // the file (its heading).
    qsizetype from = start;
    while (from > 0 && TAliasFile::IsComment(lines.at(from - 1)))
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
