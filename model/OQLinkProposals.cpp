#include "OQLinkProposals.h"

#include <QHash>

namespace {

// A candidate join between the added table and one other: its pairs of
// fields, the other table's first.
using TJoin = QList<std::pair<QString, QString>>;

QString OneFieldKey(const TOQKeyedTable& table)
{
    return table.Keys.PrimaryKey.size() == 1 ? table.Keys.PrimaryKey.front() : QString();
}

const TFieldDef* FindField(const TOQKeyedTable& table, const QString& name)
{
    for (const TFieldDef& field : table.Fields) {
        if (field.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

// The declared foreign keys between Other and Added, either way. Two
// aliases of one table share its keys: a key of the table referring to
// itself is then taken once, as Added's row referring to Other's.
QList<TJoin> DeclaredJoins(const TOQKeyedTable& other, const TOQKeyedTable& added)
{
    QList<TJoin> joins;
    const auto take = [&joins](const TForeignKey& key, bool addedRefers) {
        if (key.Fields.isEmpty() || key.Fields.size() != key.RefFields.size())
            return;
        TJoin join;
        for (qsizetype k = 0; k < key.Fields.size(); ++k)
            join.append(addedRefers ? std::pair(key.RefFields.at(k), key.Fields.at(k))
                                    : std::pair(key.Fields.at(k), key.RefFields.at(k)));
        joins.append(join);
    };
    for (const TForeignKey& key : added.Keys.ForeignKeys) {
        if (key.RefTable.compare(other.TableName, Qt::CaseInsensitive) == 0)
            take(key, true);
    }
    if (other.TableName.compare(added.TableName, Qt::CaseInsensitive) != 0) {
        for (const TForeignKey& key : other.Keys.ForeignKeys) {
            if (key.RefTable.compare(added.TableName, Qt::CaseInsensitive) == 0)
                take(key, false);
        }
    }
    return joins;
}

// A field of Referring named like the one-field primary key of Keyed, of
// a kind that matches. The field must not be Referring's own one-field
// key: two tables keyed by fields of one name (id and id, or two tables of
// customers keyed CustomerID) are two sets of rows, not one referring to
// the other. A field of a key of several fields may refer (an order line
// keyed by order and part refers to the part).
const TFieldDef* NamedReference(const TOQKeyedTable& referring, const TOQKeyedTable& keyed)
{
    const QString key = OneFieldKey(keyed);
    if (key.isEmpty() || OneFieldKey(referring).compare(key, Qt::CaseInsensitive) == 0)
        return nullptr;
    const TFieldDef* field = FindField(referring, key);
    const TFieldDef* keyField = FindField(keyed, key);
    if (!field || !KindsMatch(field->DataType, keyField ? keyField->DataType : TFieldType::ftUnknown))
        return nullptr;
    return field;
}

} // namespace

bool KindsMatch(TFieldType a, TFieldType b)
{
    const auto family = [](TFieldType kind) {
        if (orvoquery::IsNumberKind(kind))
            return 1;
        switch (kind) {
        case TFieldType::ftString:
        case TFieldType::ftFixedChar:
            return 2;
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime:
            return 3;
        case TFieldType::ftUnknown:
            return 0;
        default:
            return 4;
        }
    };
    return family(a) == 0 || family(b) == 0 || family(a) == family(b);
}

// A link is proposed only where the keys say which join is meant. Between
// Added and each other table of its database:
// - the foreign key declared between them, either way;
// - with none declared, and names allowed, a field of one named like the
//   other's one-field primary key (see NamedReference), when no other
//   table of the query has a key of that name: a field named after a key
//   several tables have names none of them in particular;
// - and nothing when there are several candidates (two foreign keys to one
//   table, as a flight's origin and destination airports, or fields named
//   after each other's key): all of them together would join rows no one
//   asked for, and the user picks the one meant.
// Keys name tables of their own database only, so tables of another
// database are never joined by them.
QList<TOQProposedLink> ProposeLinks(const QList<TOQKeyedTable>& tables, const TOQKeyedTable& added,
                                    TOQLinkProposals choice)
{
    QList<TOQProposedLink> proposed;
    if (choice == TOQLinkProposals::None)
        return proposed;
    QList<const TOQKeyedTable*> others;
    for (const TOQKeyedTable& table : tables) {
        if (table.Alias != added.Alias && table.Database == added.Database)
            others.append(&table);
    }
    // How many tables of the query are keyed by each name, once for all
    // pairs, so that a table added costs one pass over the others.
    QHash<QString, int> keyOwners;
    if (choice == TOQLinkProposals::KeysAndNames) {
        for (const TOQKeyedTable* table : others + QList<const TOQKeyedTable*>{&added}) {
            if (const QString key = OneFieldKey(*table); !key.isEmpty())
                ++keyOwners[key.toCaseFolded()];
        }
    }
    const auto unique = [&keyOwners](const TOQKeyedTable& table) {
        return keyOwners.value(OneFieldKey(table).toCaseFolded()) == 1;
    };
    for (const TOQKeyedTable* other : others) {
        QList<TJoin> joins = DeclaredJoins(*other, added);
        if (joins.isEmpty() && choice == TOQLinkProposals::KeysAndNames) {
            if (const TFieldDef* field = NamedReference(added, *other); field && unique(*other))
                joins.append({{OneFieldKey(*other), field->Name}});
            if (const TFieldDef* field = NamedReference(*other, added); field && unique(added))
                joins.append({{field->Name, OneFieldKey(added)}});
        }
        if (joins.size() != 1)
            continue;
        for (const auto& [otherField, addedField] : joins.front())
            proposed.append({other->Alias, otherField, added.Alias, addedField});
    }
    return proposed;
}
