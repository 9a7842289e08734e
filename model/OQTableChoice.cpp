/*
 * Turns a database file, a table name or a typed alias into what a query can store, and into
 * sentences for the user when it cannot. DatabaseFileDriver reads a file's first bytes to tell a
 * file of several tables. TableOfDatabaseFile uses it to refuse such files, and
 * AliasOfDatabaseFile matches them against the session's aliases. Every proposed name passes
 * through MakeSQLName. Every length check goes through CutToRecord, which encodes and decodes the
 * text exactly as a record field does, so a check and the stored value agree.
 */
#include "OQTableChoice.h"

#include "Exception.h"
#include "OQText.h"
#include "SQLLexer.h"
#include "Session.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace orvoquery;

namespace {

} // namespace

QString DatabaseFileDriver(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString(); // opening the table will say what is wrong with it
    // A file shorter than a marker yields a shorter head, so no comparison matches and the driver
    // is empty.
    const QByteArray head = file.read(32);
    if (head.startsWith("SQLite format 3"))
        return QStringLiteral("SQLITE");
    // Access keeps its 15-byte marker at byte 4, after a 4-byte prefix, so only that slice is
    // compared.
    if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")
        return QStringLiteral("MSACCESS");
    return QString();
}

QString AliasOfDatabaseFile(const TSession& session, const QString& path)
{
    // Canonical paths let links and "." or ".." spellings of the same file match;
    // canonicalFilePath is empty for a file that does not exist, so no alias can match it.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return QString();
    for (const QString& alias : session.GetAliasNames()) {
        const TAliasInfo info = session.GetAliasInfo(alias);
        // Only file-based drivers are compared; an alias whose path no longer exists has an empty
        // canonical path and never equals Wanted.
        if ((info.Driver == QLatin1String("SQLITE") || info.Driver == QLatin1String("MSACCESS")) &&
            QFileInfo(info.Path()).canonicalFilePath() == wanted)
            return alias;
    }
    return QString();
}

QString ProposeDatabaseAlias(const TSession& session, const QString& path)
{
    const QString base = MakeAliasName(QFileInfo(path).completeBaseName());
    const QStringList taken = session.GetAliasNames();
    QString name = base;
    // Numbering starts at 2 and compares without letter case: with "nwind" and "NWIND2" taken, it
    // tries nwind, then nwind2, then returns nwind3.
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n)
        name = base + QString::number(n);
    return name;
}

TOQTableChoice TableOfDatabaseFile(const QString& path)
{
    // A multi-table file is refused before any name is built, so no choice naming it as one table
    // is ever returned.
    if (!DatabaseFileDriver(path).isEmpty())
        throw Exception(QStringLiteral("The file %1 holds several tables. Add them through an alias with its "
                                       "driver (MSACCESS or SQLITE) in the alias file.")
                            .arg(QFileInfo(path).fileName()));
    const QFileInfo file(path);
    const QString name = file.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    QString database = file.absolutePath();
    // absolutePath ends in "/" only for the root, so this check keeps the root from becoming "//".
    if (!database.endsWith(u'/'))
        database += u'/';
    // The alias is cut at the last dot: "/data/a.b.dbf" gives database "/data/", table "a.b.dbf"
    // and alias "ab".
    return {database, name, MakeAliasName(dot < 0 ? name : name.left(dot))};
}

QString ProposeTableAlias(const QString& tableName)
{
    // Unlike TableOfDatabaseFile this takes the first dot, and Dot >= 1 leaves a name like ".db"
    // whole, because the extension must follow at least one character.
    const qsizetype dot = tableName.indexOf(u'.');
    if (dot >= 1) {
        const QString extension = tableName.mid(dot).toUpper();
        if (extension == QLatin1String(".DBF") || extension == QLatin1String(".DB"))
            return MakeAliasName(tableName.left(dot));
    }
    return tableName.isEmpty() ? QString() : MakeAliasName(tableName);
}

namespace {

bool IsAliasCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

QString MakeSQLName(const QString& name, const QString& ifEmpty)
{
    QString bare;
    for (const QChar c : name) {
        // isLetterOrNumber also keeps non-ASCII letters, so "Größe" stays as it is.
        if (IsAliasCharacter(c))
            bare += c;
    }
    if (bare.isEmpty())
        return ifEmpty;
    // "1st Qtr" becomes "1stQtr" and then "_1stQtr".
    if (bare.front().isDigit())
        bare.prepend(u'_');
    // The cut is made after the underscore is prepended and counts UTF-8 bytes, so a name of
    // multi-byte letters keeps fewer than 50 characters. The reserved-word test then sees the text
    // that is actually kept.
    bare = CutToRecord(bare, 50);
    if (IsReservedSQLWord(bare))
        bare += u'_';
    return bare;
}

QString MakeAliasName(const QString& name)
{
    return MakeSQLName(name, QStringLiteral("Tbl"));
}

QString AliasProblem(const QString& alias)
{
    if (alias.isEmpty())
        return QStringLiteral("Type an alias for the table: the name by which the query refers to it.");
    if (!FitsRecord(alias, 50))
        return QStringLiteral("The alias %1 is longer than the 50 characters an alias can have.").arg(alias);
    // Alias is not empty here, so front() is valid; the suggestion in the message is what
    // MakeAliasName would make of it.
    if (!std::all_of(alias.cbegin(), alias.cend(), IsAliasCharacter) || alias.front().isDigit())
        return QStringLiteral("The alias %1 cannot name a table in SQL. An alias has only letters, digits and "
                              "underscores, and does not begin with a digit (for example %2).")
            .arg(alias, MakeAliasName(alias));
    if (IsReservedSQLWord(alias))
        return QStringLiteral("The alias %1 is a word of SQL and cannot name a table. Choose another alias "
                              "(for example %1_).")
            .arg(alias);
    return QString();
}

QString TableProblem(const QString& database, const QString& tableName, const QString& alias)
{
    // Only the first problem is reported, in this order: table name, then folder, then alias.
    if (!FitsRecord(tableName, 50))
        return QStringLiteral("The table name %1 is longer than the 50 characters a query can keep of a table "
                              "name. Rename the table, or reach it through a shorter name.")
            .arg(tableName);
    if (!FitsRecord(database, 255))
        return QStringLiteral("The folder %1 is longer than the 255 characters a query can keep of a folder. "
                              "Move the table to a folder with a shorter path.")
            .arg(database);
    return AliasProblem(alias);
}

bool FitsRecord(const QString& text, int capacity)
{
    // A text whose UTF-8 form exceeds Capacity comes back shorter from the round trip, so it is
    // unequal and does not fit.
    return CutToRecord(text, capacity) == text;
}

QString TableFileLiteral(const QString& directory, const QString& tableName)
{
    // Directory "/d/" and table "o'x.dbf" give '/d/o''x.dbf'.
    return u'\'' + QString(directory + tableName).replace(u'\'', QLatin1String("''")) + u'\'';
}

QString CutToRecord(const QString& text, int capacity)
{
    return DecodeOQText(EncodeOQText(text, capacity));
}

TFileDialogRequest DatabaseFileRequest()
{
    TFileDialogRequest request;
    request.Title = QStringLiteral("Select Database File");
    request.DefaultExt = QStringLiteral("db");
    // Description and pattern alternate, separated by "|", and several patterns are joined by ";".
    request.Filter = QStringLiteral(
        "All Tables (*.db *.dbf *.csv *.mdb *.accdb *.sqlite *.sqlite3)|*.db;*.dbf;*.csv;*.mdb;*.accdb;*.sqlite;*.sqlite3|"
        "Paradox Files (*.db)|*.db|xBase Files (*.dbf)|*.dbf|CSV Files (*.csv)|*.csv|Access File (*.mdb)|*.mdb|"
        "Access 2007 Files (*.accdb)|*.accdb|SQLite Files (*.sqlite *.sqlite3)|*.sqlite;*.sqlite3|All File (*.*)|*.*");
    request.Purpose = QStringLiteral("tables");
    return request;
}
