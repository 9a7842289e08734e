#pragma once

#include <QList>
#include <QString>

#include <cstdint>

class TOrvoQuery;

// How the FROM clause of a definition is put together from its tables and
// outer links: the items of the comma list, each a table followed by the
// tables joined to it. A table that is the joined side of outer links is
// written once, inside the item that holds every table its links start
// from, with all their conditions in its ON; items that such a table
// needs together are joined by CROSS JOIN. Inner links are no part of it:
// they go to WHERE.
struct TOQJoin {
    int Table = -1;     // the joined table, by its place in the table list
    uint8_t Kind = 0;   // jkLeftOuter or jkRightOuter; 0 for a CROSS JOIN
    QList<int> Links;   // the outer links of its ON, in link order
};

struct TOQFromItem {
    int Table = -1;       // the table that starts the item
    QList<TOQJoin> Joins; // in the order they are written
};

struct TOQJoinPlan {
    QList<TOQFromItem> Items;
    // The first outer link that no statement can hold as it stands (links
    // that join tables in a circle, a table joined both ways, a link to an
    // alias that is no table of the query), with the reason; -1 when none.
    int FaultLink = -1;
    QString Fault;

    bool IsSound() const { return FaultLink < 0; }
};

TOQJoinPlan PlanJoins(const TOrvoQuery& query);
