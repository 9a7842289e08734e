#include "TableFile.h"

#include "Exception.h"

QStringList TableFileExtensions()
{
    return {QStringLiteral(".db"), QStringLiteral(".dbf"), QStringLiteral(".csv")};
}

bool IsTableFile(const QString& fileName)
{
    for (const QString& extension : TableFileExtensions()) {
        if (fileName.endsWith(extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::unique_ptr<TCursor> OpenTableFile(const QString& path)
{
    throw EDatabaseError(FormatMessage("Cannot read table file %s", {path}));
}
