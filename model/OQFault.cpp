#include "OQFault.h"

#include "Exception.h"
#include "LongWork.h"
#include "OQDatabaseMix.h"
#include "OQEditing.h"
#include "OQHaving.h"
#include "OQJoinPlan.h"
#include "OrvoQuery.h"

#include <functional>

using namespace orvoquery;

namespace {

using TShape = std::function<void(TOrvoQuery&)>;

// A server that cannot be reached fails every check alike, each after the
// connection's time-out: the search for a record at fault stops at once.
struct TUnreachable {
    QString Message;
};

QString ShortMessage(const QString& message)
{
    constexpr qsizetype kLongest = 200;
    QString text = message.simplified();
    if (text.size() > kLongest)
        text = text.left(kLongest) + QStringLiteral("...");
    return text;
}

// Keeps only record Index of List (all of them with Index -1).
void KeepOnly(TOQList& list, int index)
{
    for (int i = list.Count() - 1; i >= 0; --i) {
        if (i != index)
            list.Delete(i);
    }
}

class TFaultFinder {
public:
    explicit TFaultFinder(TOrvoQuery& query) : Q(query) {}

    TOQFault Find();

private:
    // The engine's message for the statement of the definition as Shape
    // leaves it; empty when it can run.
    QString Check(const TShape& shape) const
    {
        TOrvoQuery probe;
        probe.SetDBSession(Q.DBSession());
        probe.Assign(&Q);
        shape(probe);
        try {
            probe.CheckSQL();
        } catch (const EWorkStopped&) {
            throw; // cancelled or out of time: no fault of the definition
        } catch (const EConnectError& e) {
            throw TUnreachable{e.Message()};
        } catch (const std::exception& e) {
            const auto* error = dynamic_cast<const Exception*>(&e);
            const QString message = error ? error->Message() : QString::fromLocal8Bit(e.what());
            return message.isEmpty() ? QStringLiteral("The engine gave no reason.") : message;
        }
        return QString();
    }

    TOQFault Fault(TOQFaultPart part, int index, const QString& line, const QString& message) const
    {
        return {part, index, line, ShortMessage(message)};
    }

    // The first of Count records whose check alone fails, with its message.
    int FirstFailing(int count, const std::function<QString(int)>& checkAlone, QString& message) const
    {
        for (int i = 0; i < count; ++i) {
            message = checkAlone(i);
            if (!message.isEmpty())
                return i;
        }
        return -1;
    }

    TOrvoQuery& Q;
};

// The definition's tables, as one row of a constant: their names and
// folders are all that is asked of the engine.
void TablesAndLinks(TOrvoQuery& probe)
{
    probe.OQFields().Clear();
    AppendFieldRecord(probe, QStringLiteral("1"), QString());
    probe.OQCriterias().Clear();
    probe.OQGroups().Clear();
    probe.OQSorts().Clear();
}

void TablesOnly(TOrvoQuery& probe)
{
    TablesAndLinks(probe);
    probe.OQTableLinks().Clear();
}

void CoreOnly(TOrvoQuery& probe)
{
    probe.OQCriterias().Clear();
    probe.OQSorts().Clear();
}

// A table of another database beside an Access database's tables: the
// engine would read the Access table of that name, or say only that there
// is none, so the table is named before the engine is asked.
TOQFault DatabaseMixFault(TOrvoQuery& query)
{
    const TOQDatabaseMix mix = FindDatabaseMix(*query.DBSession(), query.OQTables());
    if (mix.IsNone())
        return {};
    return {TOQFaultPart::Table, mix.Index, mix.Alias, mix.Message};
}

TOQFault TFaultFinder::Find()
{
    if (TOQFault mixed = DatabaseMixFault(Q); !mixed.IsNone())
        return mixed;

    // Outer links that no statement can hold are told without asking the
    // engine, which would only see the statement refused.
    if (const TOQJoinPlan plan = PlanJoins(Q); !plan.IsSound())
        return Fault(TOQFaultPart::Link, plan.FaultLink, LinkText(Q.OQTableLinks().Read<TOQLinkRec>(plan.FaultLink)),
                     plan.Fault);

    const QString whole = Check([](TOrvoQuery&) {});
    if (whole.isEmpty())
        return {};
    QString message;

    // A total joined by OR to a plain criterion: the engine would only say
    // that a total is misused.
    if (const int criterion = UnsplittableCriterion(Q); criterion >= 0)
        return Fault(TOQFaultPart::Criteria, criterion,
                     CriteriaText(criterion, Q.OQCriterias().Read<TOQCriteriaRec>(criterion)),
                     UnsplittableCriteriaMessage());

    // Tables.
    if (const QString tables = Check(TablesOnly); !tables.isEmpty()) {
        const int table = FirstFailing(
            Q.OQTables().Count(),
            [&](int i) {
                return Check([i](TOrvoQuery& p) {
                    TablesOnly(p);
                    KeepOnly(p.OQTables(), i);
                });
            },
            message);
        if (table < 0)
            return Fault(TOQFaultPart::Table, -1, QString(), tables);
        return Fault(TOQFaultPart::Table, table, Q.OQTables().Read<TOQTableRec>(table).Alias.Text(), message);
    }

    // Links.
    if (const QString links = Check(TablesAndLinks); !links.isEmpty()) {
        const int link = FirstFailing(
            Q.OQTableLinks().Count(),
            [&](int i) {
                return Check([i](TOrvoQuery& p) {
                    TablesAndLinks(p);
                    KeepOnly(p.OQTableLinks(), i);
                });
            },
            message);
        if (link < 0)
            return Fault(TOQFaultPart::Link, -1, QString(), links);
        return Fault(TOQFaultPart::Link, link, LinkText(Q.OQTableLinks().Read<TOQLinkRec>(link)), message);
    }

    // Output fields and groups: some engines take plain columns beside
    // totals only when the columns are grouped, so the two are checked
    // together, and the fields alone only to find one at fault.
    if (const QString core = Check(CoreOnly); !core.isEmpty()) {
        const auto withoutGroups = [](TOrvoQuery& p) {
            CoreOnly(p);
            p.OQGroups().Clear();
        };
        if (!Check(withoutGroups).isEmpty()) {
            const int field = FirstFailing(
                Q.OQFields().Count(),
                [&](int i) {
                    return Check([&, i](TOrvoQuery& p) {
                        withoutGroups(p);
                        KeepOnly(p.OQFields(), i);
                    });
                },
                message);
            if (field >= 0)
                return Fault(TOQFaultPart::Field, field, Q.OQFields().Read<TOQFieldRec>(field).ColumnName.Text(),
                             message);
            if (Q.OQGroups().Count() == 0)
                return Fault(TOQFaultPart::Field, -1, QString(), core);
        }
        const TOQList& groups = Q.OQGroups();
        for (int i = 0; i < groups.Count(); ++i) {
            const QString column = groups.Read<TOQGroupRec>(i).ColumnName.Text();
            if (!Q.OQFields().FindPt(column))
                return Fault(TOQFaultPart::Group, i, column, QStringLiteral("It names no output field."));
        }
        return Fault(TOQFaultPart::Group, -1, QString(), core);
    }

    // Criteria.
    if (const QString criteria = Check([](TOrvoQuery& p) { p.OQSorts().Clear(); }); !criteria.isEmpty()) {
        const int criterion = FirstFailing(
            Q.OQCriterias().Count(),
            [&](int i) {
                return Check([i](TOrvoQuery& p) {
                    p.OQSorts().Clear();
                    KeepOnly(p.OQCriterias(), i);
                });
            },
            message);
        if (criterion < 0)
            return Fault(TOQFaultPart::Criteria, -1, QString(), criteria);
        return Fault(TOQFaultPart::Criteria, criterion,
                     CriteriaText(criterion, Q.OQCriterias().Read<TOQCriteriaRec>(criterion)), message);
    }

    // Sorts.
    const int sort = FirstFailing(
        Q.OQSorts().Count(),
        [&](int i) { return Check([i](TOrvoQuery& p) { KeepOnly(p.OQSorts(), i); }); }, message);
    if (sort >= 0)
        return Fault(TOQFaultPart::Sort, sort, SortLineText(Q.OQSorts().Read<TOQSortRec>(sort)), message);
    return Fault(Q.OQSorts().Count() > 0 ? TOQFaultPart::Sort : TOQFaultPart::Statement, -1, QString(), whole);
}

} // namespace

QString TOQFault::Text() const
{
    const QString quoted = u'"' + Line + u'"';
    QString what;
    switch (Part) {
    case TOQFaultPart::None: return QString();
    case TOQFaultPart::Table:
        what = Index < 0 ? QStringLiteral("The tables on the Tables page cannot be read.")
                         : QStringLiteral("The table %1 on the Tables page cannot be read.");
        break;
    case TOQFaultPart::Link:
        what = Index < 0 ? QStringLiteral("The links on the Table Links page do not fit together.")
                         : QStringLiteral("The link %1 on the Table Links page is at fault.");
        break;
    case TOQFaultPart::Field:
        what = Index < 0 ? QStringLiteral("The output fields on the Fields page do not fit together.")
                         : QStringLiteral("The output field %1 on the Fields page is at fault.");
        break;
    case TOQFaultPart::Criteria:
        what = Index < 0 ? QStringLiteral("The criteria on the Where page do not fit together.")
                         : QStringLiteral("The criterion %1 on the Where page is at fault.");
        break;
    case TOQFaultPart::Group:
        what = Index < 0 ? QStringLiteral("The groups on the Groups page do not fit the output fields.")
                         : QStringLiteral("The group %1 on the Groups page is at fault.");
        break;
    case TOQFaultPart::Sort:
        what = Index < 0 ? QStringLiteral("The sorts on the Sorts page do not fit together.")
                         : QStringLiteral("The sort %1 on the Sorts page is at fault.");
        break;
    case TOQFaultPart::Statement: what = QStringLiteral("The statement the query writes is at fault."); break;
    }
    return QStringLiteral("The query cannot run. ") + (what.contains(QLatin1String("%1")) ? what.arg(quoted) : what) +
           QStringLiteral("\n\n") + EngineMessage;
}

TOQFault CheckDefinition(TOrvoQuery& query)
{
    // The checks of the parts are one piece of work: a cancel or a time
    // limit ends them all.
    const TLongWork work;
    try {
        return TFaultFinder(query).Find();
    } catch (const TUnreachable& unreachable) {
        return {TOQFaultPart::Table, -1, QString(), ShortMessage(unreachable.Message)};
    }
}
