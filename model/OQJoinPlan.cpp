#include "OQJoinPlan.h"

#include "OQEditing.h"
#include "OrvoQuery.h"

#include <QHash>

#include <algorithm>

namespace {

class TJoinPlanner {
public:
    explicit TJoinPlanner(const TOrvoQuery& query) : Tables(query.OQTables()), Links(query.OQTableLinks()) {}

    TOQJoinPlan Plan();

private:
    bool Refuse(int link, const QString& reason)
    {
        Result.FaultLink = link;
        Result.Fault = reason;
        return false;
    }

    bool GatherLinks();
    void RefuseInnerLinksOfOptionalTables();
    bool SourcesPlaced(int table) const;
    bool InnerLinked(const QList<int>& items) const;
    bool Place(int table);

    const TOQList& Tables;
    const TOQList& Links;
    TOQJoinPlan Result;
    // The first table of each alias, as the lists have always been read.
    QHash<QString, int> TableOfAlias;
    // Outer links by the table they start from and by the one they join.
    QHash<int, QList<int>> LinksFrom;
    QHash<int, QList<int>> LinksInto;
    QHash<int, int> SourceOfLink;
    // Which item each table written so far is part of.
    QHash<int, int> ItemOf;
};

bool TJoinPlanner::GatherLinks()
{
    for (int t = 0; t < Tables.Count(); ++t) {
        const QString alias = Tables.Read<TOQTableRec>(t).Alias.Text();
        if (!TableOfAlias.contains(alias))
            TableOfAlias.insert(alias, t);
    }
    for (int l = 0; l < Links.Count(); ++l) {
        const auto link = Links.Read<TOQLinkRec>(l);
        if (!IsOuterJoin(link.JoinKind))
            continue;
        const QString from = link.FromAlias.Text();
        const QString to = link.ToAlias.Text();
        // A link to a table that is no longer there joins nothing and has
        // always been left out; one from such a table would leave out the
        // table it joins.
        if (!TableOfAlias.contains(to))
            continue;
        if (!TableOfAlias.contains(from))
            return Refuse(l, QStringLiteral("%1 is not a table of the query.").arg(from));
        if (from == to)
            return Refuse(l, QStringLiteral("An outer link cannot join a table to itself; add the table a second "
                                            "time under another alias and link the two."));
        const int source = TableOfAlias.value(from);
        const int joined = TableOfAlias.value(to);
        QList<int>& into = LinksInto[joined];
        if (!into.isEmpty() && Links.Read<TOQLinkRec>(into.first()).JoinKind != link.JoinKind)
            return Refuse(l, QStringLiteral("%1 would be the joined side of both a LEFT and a RIGHT outer join; "
                                            "make the links one kind, or one of them an inner link.")
                                 .arg(to));
        into.append(l);
        LinksFrom[source].append(l);
        SourceOfLink.insert(l, source);
    }
    return true;
}

bool TJoinPlanner::SourcesPlaced(int table) const
{
    const QList<int> into = LinksInto.value(table);
    return std::all_of(into.cbegin(), into.cend(), [&](int l) { return ItemOf.contains(SourceOfLink.value(l)); });
}

// Whether the items are joined to each other by inner links (tested in
// WHERE), so that the rows of all of them together are rows the definition
// asks for.
bool TJoinPlanner::InnerLinked(const QList<int>& items) const
{
    QList<int> reached{items.first()};
    for (bool grew = true; grew;) {
        grew = false;
        for (int l = 0; l < Links.Count(); ++l) {
            const auto link = Links.Read<TOQLinkRec>(l);
            const int from = TableOfAlias.value(link.FromAlias.Text(), -1);
            const int to = TableOfAlias.value(link.ToAlias.Text(), -1);
            if (IsOuterJoin(link.JoinKind) || !ItemOf.contains(from) || !ItemOf.contains(to))
                continue;
            const int a = ItemOf.value(from);
            const int b = ItemOf.value(to);
            if (reached.contains(a) != reached.contains(b)) {
                reached.append(reached.contains(a) ? b : a);
                grew = true;
            }
        }
    }
    return std::all_of(items.cbegin(), items.cend(), [&](int item) { return reached.contains(item); });
}

// Writes Table's join into the item that holds the tables its links start
// from. When they are in several items joined by inner links, those items
// become one, in the place of the first, the others joined to it by CROSS
// JOIN (an ON can only name tables written before it in its own item), and
// the inner links filter in WHERE as before. False, with the fault, where
// the links do not say which rows are meant.
bool TJoinPlanner::Place(int table)
{
    const QList<int> into = LinksInto.value(table);
    const uint8_t kind = Links.Read<TOQLinkRec>(into.first()).JoinKind;
    QList<int> items;
    for (const int l : into) {
        const int item = ItemOf.value(SourceOfLink.value(l));
        if (!items.contains(item))
            items.append(item);
    }
    std::sort(items.begin(), items.end());
    const QString alias = Tables.Read<TOQTableRec>(table).Alias.Text();
    // Tables that nothing else joins, each keeping its rows by an outer
    // link to one table: every pair of their rows, or each table's rows
    // joined through the other? The links cannot say.
    if (items.size() > 1 && !InnerLinked(items)) {
        for (const int l : into) {
            if (ItemOf.value(SourceOfLink.value(l)) != items.first())
                return Refuse(l, QStringLiteral("%1 is the joined side of outer links from tables that nothing else "
                                                "joins, so which of their rows are meant cannot be told; link those "
                                                "tables, or make one of the outer links an inner link.")
                                     .arg(alias));
        }
    }
    const int target = items.first();
    for (qsizetype k = 1; k < items.size(); ++k) {
        TOQFromItem& merged = Result.Items[items.at(k)];
        Result.Items[target].Joins.append(TOQJoin{merged.Table, 0, {}});
        Result.Items[target].Joins.append(merged.Joins);
        ItemOf.insert(merged.Table, target);
        for (const TOQJoin& join : merged.Joins)
            ItemOf.insert(join.Table, target);
        merged = TOQFromItem{};
    }
    // A RIGHT join keeps the rows of its table and may leave out those of
    // every table before it: after another outer join it would drop the
    // rows that join keeps.
    if (kind == jkRightOuter) {
        for (const TOQJoin& before : std::as_const(Result.Items[target].Joins)) {
            if (before.Kind != 0)
                return Refuse(into.first(),
                              QStringLiteral("Its RIGHT outer join would drop rows that the outer link %1 keeps; make "
                                             "one of the two an inner link.")
                                  .arg(LinkText(Links.Read<TOQLinkRec>(before.Links.first()))));
        }
    }
    Result.Items[target].Joins.append(TOQJoin{table, kind, into});
    ItemOf.insert(table, target);
    return true;
}

TOQJoinPlan TJoinPlanner::Plan()
{
    if (!GatherLinks())
        return Result;
    // Every table that no outer link joins starts an item, in table order.
    QList<int> queue;
    for (int t = 0; t < Tables.Count(); ++t) {
        const QString alias = Tables.Read<TOQTableRec>(t).Alias.Text();
        if (LinksInto.contains(TableOfAlias.value(alias)))
            continue;
        ItemOf.insert(t, int(Result.Items.size()));
        Result.Items.append(TOQFromItem{t, {}});
        queue.append(t);
    }
    // Then the tables joined to them, link by link, as far as the links
    // reach: a table once every table its links start from is written.
    for (qsizetype q = 0; q < queue.size(); ++q) {
        for (const int l : LinksFrom.value(queue.at(q))) {
            const int joined = TableOfAlias.value(Links.Read<TOQLinkRec>(l).ToAlias.Text());
            if (ItemOf.contains(joined) || !SourcesPlaced(joined))
                continue;
            if (!Place(joined))
                return Result;
            queue.append(joined);
        }
    }
    // A joined table never reached is joined from tables that are all
    // joined themselves, round in a circle.
    for (int l = 0; l < Links.Count(); ++l) {
        const auto link = Links.Read<TOQLinkRec>(l);
        const QString to = link.ToAlias.Text();
        if (IsOuterJoin(link.JoinKind) && TableOfAlias.contains(to) && !ItemOf.contains(TableOfAlias.value(to))) {
            Refuse(l, QStringLiteral("The outer links join %1 in a circle, so that no table of the circle comes "
                                     "first; make one of the links an inner link.")
                          .arg(link.ToAlias.Text()));
            break;
        }
    }
    Result.Items.removeIf([](const TOQFromItem& item) { return item.Table < 0; });
    if (Result.IsSound())
        RefuseInnerLinksOfOptionalTables();
    return Result;
}

// A table an outer link may leave out (the joined side of a LEFT join,
// every table before a RIGHT join in its item) has no row where the link
// keeps one. An inner link to such a table is tested after the joins, in
// WHERE, and drops exactly those rows again: the statement would show
// fewer rows than the outer link promises, without a word. What was meant
// (the inner link first, inside the optional side, or after the outer
// join) cannot be told, so the user is asked to say it with the links.
void TJoinPlanner::RefuseInnerLinksOfOptionalTables()
{
    QHash<int, int> optionalBy; // table -> the outer link that may leave it out
    for (const TOQFromItem& item : std::as_const(Result.Items)) {
        QList<int> before{item.Table};
        for (const TOQJoin& join : item.Joins) {
            if (join.Kind == jkLeftOuter) {
                optionalBy.insert(join.Table, join.Links.first());
            } else if (join.Kind == jkRightOuter) {
                for (const int table : std::as_const(before))
                    optionalBy.insert(table, join.Links.first());
            }
            before.append(join.Table);
        }
    }
    if (optionalBy.isEmpty())
        return;
    for (int l = 0; l < Links.Count(); ++l) {
        const auto link = Links.Read<TOQLinkRec>(l);
        if (IsOuterJoin(link.JoinKind))
            continue;
        for (const QString& alias : {link.FromAlias.Text(), link.ToAlias.Text()}) {
            const int table = TableOfAlias.value(alias, -1);
            if (!optionalBy.contains(table))
                continue;
            const auto outer = Links.Read<TOQLinkRec>(optionalBy.value(table));
            Refuse(l, QStringLiteral("The outer link %1 keeps rows without a row of %2, and this inner link to %2 "
                                     "would drop them again. Make this link an outer link too, or the other one "
                                     "an inner link.")
                          .arg(LinkText(outer), alias));
            return;
        }
    }
}

} // namespace

TOQJoinPlan PlanJoins(const TOrvoQuery& query)
{
    return TJoinPlanner(query).Plan();
}
