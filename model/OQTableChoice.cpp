#include "OQTableChoice.h"

#include "Exception.h"
#include "OQText.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Whether the file is a database of many tables rather than one table: an
// Access file ("Standard Jet DB" or "Standard ACE DB" at byte 4) or a
// SQLite file ("SQLite format 3" at its start). Both may carry the ".db"
// extension of a Paradox table.
bool HoldsSeveralTables(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false; // opening the table will say what is wrong with it
    const QByteArray head = file.read(32);
    return head.startsWith("SQLite format 3") || head.mid(4, 15) == "Standard Jet DB" ||
           head.mid(4, 15) == "Standard ACE DB";
}

} // namespace

TOQTableChoice TableOfDatabaseFile(const QString& path)
{
    if (HoldsSeveralTables(path))
        throw Exception(QStringLiteral("The file %1 holds several tables. Add them through an alias with its "
                                       "driver (MSACCESS or SQLITE) in the alias file.")
                            .arg(QFileInfo(path).fileName()));
    const QFileInfo file(path);
    const QString name = file.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    QString database = file.absolutePath();
    if (!database.endsWith(u'/'))
        database += u'/';
    return {database, name, CutToRecord(dot < 0 ? name : name.left(dot), 50)};
}

QString ProposeTableAlias(const QString& tableName)
{
    const qsizetype dot = tableName.indexOf(u'.');
    if (dot >= 1) {
        const QString extension = tableName.mid(dot).toUpper();
        if (extension == QLatin1String(".DBF") || extension == QLatin1String(".DB"))
            return tableName.left(dot);
    }
    return RemoveChars(tableName, QStringLiteral(" ."));
}

QString TableFileLiteral(const QString& directory, const QString& tableName)
{
    return u'\'' + QString(directory + tableName).replace(u'\'', QLatin1String("''")) + u'\'';
}

QString CutToRecord(const QString& text, int capacity)
{
    return DecodeOQText(EncodeOQText(text, capacity));
}
