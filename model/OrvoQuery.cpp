/*
 * Holds a query's definition as lists of fixed-size records: tables, links, output fields,
 * criteria, groups and sorts, plus per-table field lists and table places. The constructor sizes
 * each list for its record type and binds find callbacks, so a list can be searched by its key:
 * alias, column name or field name. Assign copies another query's definition only after every
 * record size is checked. DefineProperties writes the six definition lists and the Duplicate flag
 * through the filer.
 */
#include "OrvoQuery.h"

#include "BuiltInDrivers.h"
#include "Exception.h"
#include "Filer.h"
#include "OQText.h"

using namespace orvoquery;

namespace {

// The index of the first record of List whose key (read by Key) equals St.
template <typename R, typename KeyOf>
int FindByKey(const TOQList& list, const QString& st, KeyOf key)
{
    // The search is linear and compares exactly, letter case included. With duplicate keys the
    // first record wins, and -1 means none matched.
    for (int i = 0; i < list.Count(); ++i) {
        if (key(list.template Read<R>(i)).Text() == st)
            return i;
    }
    return -1;
}

[[noreturn]] void RaiseRecordSize(int have, int want)
{
    throw Exception(QStringLiteral("A list of %1-byte records cannot be set where %2-byte records belong")
                        .arg(have)
                        .arg(want));
}

} // namespace

// VersionNumber reads "010" as 10 once the dots are removed.
TOrvoQuery::TOrvoQuery()
    : FVersion(VersionNumber(QStringLiteral("010"))),
      FOQTables(sizeof(TOQTableRec)),
      FOQTableLinks(sizeof(TOQLinkRec)),
      FOQFields(sizeof(TOQFieldRec)),
      FOQCriterias(sizeof(TOQCriteriaRec)),
      FOQGroups(sizeof(TOQGroupRec)),
      FOQSorts(sizeof(TOQSortRec)),
      FTableFieldLists(sizeof(TOQTableFieldsRec)),
      FDuplicate(true)
{
    // The component runs its SQL through the engine's drivers; a host
    // program should not have to know they need registering.
    RegisterBuiltInDrivers();
    using namespace std::placeholders;
    // The callbacks hold this; the lists are members, so they never outlive it. OnFind answers an
    // index and OnFindPt a record pointer. Groups, sorts and criteria get only OnFind, and links
    // get no finder.
    FOQTables.OnFind = std::bind(&TOrvoQuery::TablesFind, this, _1, _2, _3);
    FOQTables.OnFindPt = std::bind(&TOrvoQuery::TablesFindPt, this, _1, _2, _3);
    FTableFieldLists.OnFind = std::bind(&TOrvoQuery::TableFieldListsFind, this, _1, _2, _3);
    FTableFieldLists.OnFindPt = std::bind(&TOrvoQuery::TableFieldListsFindPt, this, _1, _2, _3);
    FOQFields.OnFind = std::bind(&TOrvoQuery::FieldsFind, this, _1, _2, _3);
    FOQFields.OnFindPt = std::bind(&TOrvoQuery::FieldsFindPt, this, _1, _2, _3);
    FOQGroups.OnFind = std::bind(&TOrvoQuery::GroupsFind, this, _1, _2, _3);
    FOQSorts.OnFind = std::bind(&TOrvoQuery::SortsFind, this, _1, _2, _3);
    FOQCriterias.OnFind = std::bind(&TOrvoQuery::CriteriasFind, this, _1, _2, _3);
}

TOrvoQuery::~TOrvoQuery()
{
    ClearDefinition();
}

// The size is checked before Assign, so a mismatched list raises and Target keeps its records.
void TOrvoQuery::AssignList(TOQList& target, const TOQList& source)
{
    // Every reader of the list takes its records as the definition's
    // records: records of another size would be read past their end.
    if (source.Size() != target.Size())
        RaiseRecordSize(source.Size(), target.Size());
    target.Assign(&source);
}

void TOrvoQuery::CheckRecordSizes() const
{
    // These are the six lists that Assign copies, each paired with the record size its readers
    // expect.
    const std::pair<const TOQList*, int> lists[] = {
        {&FOQTables, int(sizeof(TOQTableRec))},      {&FOQTableLinks, int(sizeof(TOQLinkRec))},
        {&FOQFields, int(sizeof(TOQFieldRec))},      {&FOQCriterias, int(sizeof(TOQCriteriaRec))},
        {&FOQGroups, int(sizeof(TOQGroupRec))},      {&FOQSorts, int(sizeof(TOQSortRec))},
    };
    for (const auto& [list, size] : lists) {
        if (list->Size() != size)
            RaiseRecordSize(list->Size(), size);
    }
}

void TOrvoQuery::Assign(const TPersistent* source)
{
    // A source that is not a TOrvoQuery, or this query itself, leaves the definition unchanged.
    const auto* query = dynamic_cast<const TOrvoQuery*>(source);
    if (!query || query == this)
        return;
    // Every size is checked before anything is copied, so a mismatch raises with this query
    // unchanged rather than half assigned.
    query->CheckRecordSizes();
    FDuplicate = query->FDuplicate;
    // Plain Assign is enough here because CheckRecordSizes has already matched each list's size.
    FOQTables.Assign(&query->FOQTables);
    FOQTableLinks.Assign(&query->FOQTableLinks);
    FOQFields.Assign(&query->FOQFields);
    FOQCriterias.Assign(&query->FOQCriterias);
    FOQGroups.Assign(&query->FOQGroups);
    FOQSorts.Assign(&query->FOQSorts);
    // FTableFieldLists is not copied and keeps this query's own entries.
    FTablePlaces = query->FTablePlaces;
}

void TOrvoQuery::ClearDefinition()
{
    FOQTables.Clear();
    FOQTableLinks.Clear();
    FOQFields.Clear();
    FOQCriterias.Clear();
    FOQGroups.Clear();
    FOQSorts.Clear();
    // FTableFieldLists and FDuplicate are left as they are.
    FTablePlaces.clear();
}

void TOrvoQuery::TablesFind(TOQList*, const QString& st, int& iResult)
{
    iResult = FindByKey<TOQTableRec>(FOQTables, st, [](const TOQTableRec& r) { return r.Alias; });
}

void TOrvoQuery::TablesFindPt(TOQList* sender, const QString& st, void*& pt)
{
    int index = -1;
    // TablesFind sets Index to -1 when no alias matches, and that index is what Get receives.
    TablesFind(sender, st, index);
    pt = FOQTables.Get(index);
}

void TOrvoQuery::TableFieldListsFind(TOQList*, const QString& st, int& iResult)
{
    iResult = FindByKey<TOQTableFieldsRec>(FTableFieldLists, st,
                                           [](const TOQTableFieldsRec& r) { return r.Alias; });
}

void TOrvoQuery::TableFieldListsFindPt(TOQList* sender, const QString& st, void*& pt)
{
    int index = -1;
    TableFieldListsFind(sender, st, index);
    pt = FTableFieldLists.Get(index);
}

void TOrvoQuery::FieldsFind(TOQList*, const QString& st, int& iResult)
{
    // Output fields are keyed by their column name, while criteria are keyed by FieldName.
    iResult = FindByKey<TOQFieldRec>(FOQFields, st, [](const TOQFieldRec& r) { return r.ColumnName; });
}

void TOrvoQuery::FieldsFindPt(TOQList* sender, const QString& st, void*& pt)
{
    int index = -1;
    FieldsFind(sender, st, index);
    pt = FOQFields.Get(index);
}

void TOrvoQuery::GroupsFind(TOQList*, const QString& st, int& iResult)
{
    iResult = FindByKey<TOQGroupRec>(FOQGroups, st, [](const TOQGroupRec& r) { return r.ColumnName; });
}

void TOrvoQuery::SortsFind(TOQList*, const QString& st, int& iResult)
{
    iResult = FindByKey<TOQSortRec>(FOQSorts, st, [](const TOQSortRec& r) { return r.ColumnName; });
}

void TOrvoQuery::CriteriasFind(TOQList*, const QString& st, int& iResult)
{
    iResult = FindByKey<TOQCriteriaRec>(FOQCriterias, st,
                                        [](const TOQCriteriaRec& r) { return r.FieldName; });
}

void TOrvoQuery::DefineProperties(TFiler& filer)
{
    // The base class's properties come first; the child names below are the keys under which
    // stored definitions hold each list.
    TQuery::DefineProperties(filer);
    filer.DefineChild(QStringLiteral("OQTables"), FOQTables);
    filer.DefineChild(QStringLiteral("OQTableLinks"), FOQTableLinks);
    filer.DefineChild(QStringLiteral("OQFields"), FOQFields);
    filer.DefineChild(QStringLiteral("OQCriterias"), FOQCriterias);
    filer.DefineChild(QStringLiteral("OQGroups"), FOQGroups);
    filer.DefineChild(QStringLiteral("OQSorts"), FOQSorts);
    // True is the default, so only false is ever stored.
    filer.DefineProperty(
        QStringLiteral("Duplicate"), [this](const QVariant& value) { FDuplicate = value.toBool(); },
        [this] { return QVariant(FDuplicate); }, !FDuplicate);
}
