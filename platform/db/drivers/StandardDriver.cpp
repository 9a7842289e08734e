#include "StandardDriver.h"
#include "FilePaths.h"

#include "AliasInfo.h"
#include "Exception.h"
#include "LocalSQL.h"
#include "ParadoxReader.h"
#include "TableFile.h"

#include <QDir>
#include <QFileInfo>

using namespace orvoquery;

namespace {

QDir Folder(const TAliasInfo& database)
{
    QString path = database.Path();
    // Paths written on Windows end in a backslash; the folder is the same.
    if (path.endsWith(u'\\'))
        path.chop(1);
    const QDir folder(path);
    if (path.isEmpty() || PathIsMissing(path))
        throw EDatabaseError(FormatMessage("Directory %s of database %s does not exist",
                                           {database.Path(), database.Name}));
    if (const QString problem = ReadProblem(path, TPathKind::Folder); !problem.isEmpty())
        throw EDatabaseError(FormatMessage("Directory %s of database %s cannot be read: %s",
                                           {database.Path(), database.Name, problem}));
    return folder;
}

QStringList TableFiles(const QDir& folder)
{
    QStringList files;
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
        // A link is listed as the kind of file it leads to: one to a FIFO
        // or a device is no table.
        if (IsTableFile(file.fileName()) && IsRegularFile(file.absoluteFilePath()))
            files.append(file.fileName());
    }
    return files;
}

} // namespace

QStringList TStandardDriver::TableNames(const TAliasInfo& database, bool extensions, bool)
{
    QStringList names;
    for (const QString& file : TableFiles(Folder(database)))
        names.append(extensions ? file : QFileInfo(file).completeBaseName());
    return names;
}

QString TStandardDriver::TableFilePath(const TAliasInfo& database, const QString& tableName)
{
    const QDir folder = Folder(database);
    const QStringList files = TableFiles(folder);
    // The name as given, then with each extension in turn: CUSTOMER finds
    // customer.db before customer.dbf.
    QStringList candidates = {tableName};
    for (const QString& extension : TableFileExtensions())
        candidates.append(tableName + extension);
    for (const QString& candidate : candidates) {
        for (const QString& file : files) {
            if (file.compare(candidate, Qt::CaseInsensitive) == 0)
                return folder.absoluteFilePath(file);
        }
    }
    throw EDatabaseError(FormatMessage("Table %s does not exist in database %s", {tableName, database.Name}));
}

std::unique_ptr<TCursor> TStandardDriver::OpenTable(const TAliasInfo& database, const QString& tableName)
{
    return OpenTableFile(TableFilePath(database, tableName));
}

TTableKeys TStandardDriver::TableKeys(const TAliasInfo& database, const QString& tableName)
{
    const QString path = TableFilePath(database, tableName);
    TTableKeys keys;
    if (!path.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        return keys;
    const TParadoxReader table(path);
    const QList<TFieldDef> fields = table.FieldDefs();
    for (int i = 0; i < table.KeyFieldCount() && i < fields.size(); ++i)
        keys.PrimaryKey.append(fields.at(i).Name);
    return keys;
}

QString TStandardDriver::PrepareForSQL(TLocalSQL& engine, const TAliasInfo& database,
                                       const QString& tableName)
{
    const QString path = TableFilePath(database, tableName);
    // The engine checks kinds taken from a file's first rows before it
    // hands out a value, while the statement gets going.
    return engine.LoadTable(path, FileStampOf(path), [path] { return OpenTableFile(path, TKindSource::FirstRows); });
}

bool TStandardDriver::IsTableFileName(const QString& fileName) const
{
    return IsTableFile(fileName);
}
