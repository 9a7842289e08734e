/*
 * Writes a query definition as lines of text, one section per record list in a fixed order:
 * version and duplicate flag, then tables, links, fields, criteria, groups, sorts and, when
 * present, table places. Each section opens with its name and count, and each record follows,
 * indented, with its index. Texts are quoted, and codes are given both as numbers and as names.
 */
#include "OQDescription.h"

#include "OrvoQuery.h"

#include <QTextStream>

namespace {

QString Quote(const QString& text)
{
    // Quotes make an empty or blank text visible in the dump.
    return u'"' + text + u'"';
}

QString CodeText(const QStringList& items, int index)
{
    // A code outside the item list reads "unknown" rather than indexing past the list.
    return index >= 0 && index < items.size() ? items.at(index) : QStringLiteral("unknown");
}

} // namespace

QString DescribeDefinition(const TOrvoQuery& query)
{
    QString text;
    QTextStream out(&text);
    DescribeDefinition(query, out);
    // The stream buffers what it writes, so the flush is needed before the string holds the whole
    // text.
    out.flush();
    return text;
}

void DescribeDefinition(const TOrvoQuery& query, QTextStream& out)
{
    out << "Version " << query.Version() << "\n";
    out << "Duplicate " << (query.Duplicate() ? "true" : "false") << "\n";

    const TOQList& tables = query.OQTables();
    out << "Tables " << tables.Count() << "\n";
    for (int i = 0; i < tables.Count(); ++i) {
        const auto r = tables.Read<TOQTableRec>(i);
        out << "  " << i << ": Database " << Quote(r.Database.Text()) << ", TableName "
            << Quote(r.TableName.Text()) << ", Alias " << Quote(r.Alias.Text()) << "\n";
    }
    const TOQList& links = query.OQTableLinks();
    out << "Links " << links.Count() << "\n";
    for (int i = 0; i < links.Count(); ++i) {
        const auto r = links.Read<TOQLinkRec>(i);
        out << "  " << i << ": " << r.FromAlias.Text() << "." << r.FromField.Text() << " -> "
            << r.ToAlias.Text() << "." << r.ToField.Text() << ", JoinKind " << r.JoinKind
            << " " << CodeText(JoinKindItems(), r.JoinKind) << "\n";
    }
    const TOQList& fields = query.OQFields();
    out << "Fields " << fields.Count() << "\n";
    for (int i = 0; i < fields.Count(); ++i) {
        const auto r = fields.Read<TOQFieldRec>(i);
        out << "  " << i << ": SelectExpr " << Quote(r.SelectExpr.Text()) << ", ColumnName "
            << Quote(r.ColumnName.Text()) << "\n";
    }
    const TOQList& criterias = query.OQCriterias();
    out << "Criterias " << criterias.Count() << "\n";
    for (int i = 0; i < criterias.Count(); ++i) {
        const auto r = criterias.Read<TOQCriteriaRec>(i);
        // The command items start at the first operator, so a command is looked up one below its
        // code, and cmNone is named "none" directly.
        out << "  " << i << ": " << (r.CriteriaWith ? "OR" : "AND") << " FieldName "
            << Quote(r.FieldName.Text()) << ", Command " << r.Command << " "
            << (r.Command == cmNone ? QStringLiteral("none") : CodeText(CommandItems(), r.Command - 1))
            << ", Value1 " << Quote(r.Value1.Text()) << ", Value2 " << Quote(r.Value2.Text())
            << "\n";
    }
    const TOQList& groups = query.OQGroups();
    out << "Groups " << groups.Count() << "\n";
    for (int i = 0; i < groups.Count(); ++i)
        out << "  " << i << ": " << Quote(groups.Read<TOQGroupRec>(i).ColumnName.Text()) << "\n";
    const TOQList& sorts = query.OQSorts();
    out << "Sorts " << sorts.Count() << "\n";
    for (int i = 0; i < sorts.Count(); ++i) {
        const auto r = sorts.Read<TOQSortRec>(i);
        // Any direction other than the two known ones is printed as "?".
        out << "  " << i << ": " << Quote(r.ColumnName.Text()) << " "
            << (r.Direction == sdAscending ? "ASC" : r.Direction == sdDescending ? "DESC" : "?")
            << "\n";
    }
    // Only a file that keeps them has places: the text of one without stays
    // as it always was.
    const QList<TOQTablePlace>& places = query.TablePlaces();
    // The loop below runs over the same list, so a definition without places writes neither the
    // header nor any lines.
    if (!places.isEmpty())
        out << "Places " << places.size() << "\n";
    for (qsizetype i = 0; i < places.size(); ++i) {
        const QRect& b = places.at(i).Bounds;
        out << "  " << i << ": " << Quote(places.at(i).Alias) << " at " << b.x() << "," << b.y() << " " << b.width()
            << "x" << b.height() << "\n";
    }
}
