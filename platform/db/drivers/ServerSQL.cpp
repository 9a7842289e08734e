/*
 * Rewrites a statement for a database server. It walks the references that ScanSQLReferences finds
 * and replaces the ones it recognizes, copying the text between them unchanged. Table names are
 * resolved through serverTable once per name, letter case ignored.
 */
#include "ServerSQL.h"

#include "AliasInfo.h"
#include "Exception.h"
#include "LocalSQL.h"

#include <QHash>
#include <QRegularExpression>

using namespace orvoquery;

QString orvoquery::TranslateServerSQL(const TAliasInfo& database, const QString& sql,
                                      const std::function<QString(const QString&)>& serverTable,
                                      const std::function<QString(const QString&)>& quoteName)
{
    // Group 1 is the alias and group 2 the table, as in ":A:T".
    static const QRegularExpression aliasPath(QStringLiteral("^:([^:]+):(.+)$"));
    QHash<QString, QString> tables;
    const auto table = [&](const QString& name) {
        const auto it = tables.constFind(name.toLower());
        // Results are cached under the lower-case name, so the same table spelled in any case is
        // looked up only once. An empty result is cached too.
        return it != tables.cend() ? *it : *tables.insert(name.toLower(), serverTable(name));
    };
    QString text;
    qsizetype done = 0;
    for (const TSQLReference& ref : ScanSQLReferences(sql, true)) {
        QString replacement;
        if (const auto match = aliasPath.match(ref.Name); ref.Table && match.hasMatch() && !ref.Bracketed) {
            replacement = table(match.captured(2));
            // The alias comparison keeps letter case. The statement may name only its own
            // database, and only a table the server knows.
            if (match.captured(1) != database.Name || replacement.isEmpty())
                throw EDatabaseError(
                    FormatMessage("Table %s does not exist in database %s", {match.captured(2), match.captured(1)}));
        } else if (ref.Qualified) {
            replacement = quoteName(ref.Name);
        } else if (ref.Bracketed && ref.Table) {
            // [TABLE] of the query's database; anything else in brackets
            // (an array subscript) stays as written, and so does every text
            // that is no table (a value ':A:T').
            replacement = table(ref.Name);
        }
        // An unrecognized reference is not consumed, so its text is copied later with the text
        // around it.
        if (replacement.isEmpty())
            continue;
        text += QStringView(sql).mid(done, ref.Start - done);
        text += replacement;
        // Moving done to the reference's end skips its written text, which the replacement stands
        // for.
        done = ref.End;
    }
    // This is the rest after the last replacement; with none, it is the whole statement.
    text += QStringView(sql).mid(done);
    return text;
}
