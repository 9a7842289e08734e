#include "OQJoinPlan.h"

#include "OrvoQuery.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

bool IsOuter(uint8_t joinKind)
{
    return joinKind == jkLeftOuter || joinKind == jkRightOuter;
}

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
    bool SourcesPlaced(int table) const;
    void Place(int table);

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
        if (!IsOuter(link.JoinKind))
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

// Writes Table's join into the item that holds the tables its links start
// from. When they are in several items, those items become one, in the
// place of the first, the others joined to it by CROSS JOIN: an ON can
// only name tables written before it in its own item.
void TJoinPlanner::Place(int table)
{
    const QList<int> into = LinksInto.value(table);
    QList<int> items;
    for (const int l : into) {
        const int item = ItemOf.value(SourceOfLink.value(l));
        if (!items.contains(item))
            items.append(item);
    }
    std::sort(items.begin(), items.end());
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
    Result.Items[target].Joins.append(TOQJoin{table, Links.Read<TOQLinkRec>(into.first()).JoinKind, into});
    ItemOf.insert(table, target);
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
            Place(joined);
            queue.append(joined);
        }
    }
    // A joined table never reached is joined from tables that are all
    // joined themselves, round in a circle.
    for (int l = 0; l < Links.Count(); ++l) {
        const auto link = Links.Read<TOQLinkRec>(l);
        const QString to = link.ToAlias.Text();
        if (IsOuter(link.JoinKind) && TableOfAlias.contains(to) && !ItemOf.contains(TableOfAlias.value(to))) {
            Refuse(l, QStringLiteral("The outer links join %1 in a circle, so that no table of the circle comes "
                                     "first; make one of the links an inner link.")
                          .arg(link.ToAlias.Text()));
            break;
        }
    }
    Result.Items.removeIf([](const TOQFromItem& item) { return item.Table < 0; });
    return Result;
}

} // namespace

TOQJoinPlan PlanJoins(const TOrvoQuery& query)
{
    return TJoinPlanner(query).Plan();
}
