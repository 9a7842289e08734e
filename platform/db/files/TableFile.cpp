/*
 * Chooses a reader for a table file from its extension, after checks on the path. OpenTableFile
 * checks existence, readability, directory and regular file, in that order, before the lower-cased
 * suffix picks the reader.
 */
#include "TableFile.h"
#include "FilePaths.h"

#include "CsvReader.h"
#include "Exception.h"
#include "ParadoxReader.h"
#include "XBaseReader.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace orvoquery;

QStringList orvoquery::TableFileExtensions()
{
    return {QStringLiteral(".db"), QStringLiteral(".dbf"), QStringLiteral(".csv")};
}

bool orvoquery::IsTableFile(const QString& fileName)
{
    for (const QString& extension : TableFileExtensions()) {
        if (fileName.endsWith(extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool orvoquery::IsRegularFile(const QString& path)
{
    struct stat status {};
    // A failed stat, as for a dangling link, yields false instead of raising.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

std::unique_ptr<TCursor> orvoquery::OpenTableFile(const QString& path, TKindSource kinds)
{
    const QFileInfo info(path);
    // Checked here so that a missing file gets the same message whatever
    // its format; the readers report everything after opening.
    if (PathIsMissing(path))
        throw EDatabaseError(FormatMessage("Table file %s does not exist", {path}));
    if (const QString problem = ReadProblem(path); !problem.isEmpty())
        throw EDatabaseError(FormatMessage("Cannot read table file %s: %s", {path, problem}));
    // This comes before IsRegularFile so that a directory gets its own message rather than the
    // general one.
    if (info.isDir())
        throw EDatabaseError(FormatMessage("Cannot read table file %s: it is a directory", {path}));
    if (!IsRegularFile(path))
        throw EDatabaseError(FormatMessage("Cannot read table file %s: it is no regular file", {path}));
    // suffix() is the text after the last dot, so "a.b.DB" opens as Paradox.
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("db"))
        return std::make_unique<TParadoxReader>(path);
    if (suffix == QLatin1String("dbf"))
        return std::make_unique<TXBaseReader>(path);
    if (suffix == QLatin1String("csv"))
        return std::make_unique<TCsvReader>(path, kinds);
    // Reached for names IsTableFile rejects, such as "notes.txt".
    throw EDatabaseError(FormatMessage("Cannot read table file %s: unknown file type", {path}));
}
