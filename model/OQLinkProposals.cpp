#include "OQLinkProposals.h"

#include <QHash>

namespace {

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

// Between Added and each other table of its database: the foreign keys
// declared between them, either way, or else a field named like the other
// table's one-field primary key.
QList<TOQProposedLink> ProposeLinks(const QList<TOQKeyedTable>& tables, const TOQKeyedTable& added,
                                    TOQLinkProposals choice)
{
    QList<TOQProposedLink> proposed;
    if (choice == TOQLinkProposals::None)
        return proposed;
    for (const TOQKeyedTable& other : tables) {
        if (other.Alias == added.Alias || other.Database != added.Database)
            continue;
        const qsizetype before = proposed.size();
        for (const TForeignKey& key : added.Keys.ForeignKeys) {
            if (key.RefTable.compare(other.TableName, Qt::CaseInsensitive) == 0) {
                for (qsizetype k = 0; k < key.Fields.size(); ++k)
                    proposed.append({other.Alias, key.RefFields.at(k), added.Alias, key.Fields.at(k)});
            }
        }
        for (const TForeignKey& key : other.Keys.ForeignKeys) {
            if (key.RefTable.compare(added.TableName, Qt::CaseInsensitive) == 0) {
                for (qsizetype k = 0; k < key.Fields.size(); ++k)
                    proposed.append({other.Alias, key.Fields.at(k), added.Alias, key.RefFields.at(k)});
            }
        }
        if (proposed.size() > before)
            continue;
        const auto kind = [](const TOQKeyedTable& table, const QString& name) {
            const TFieldDef* field = FindField(table, name);
            return field ? field->DataType : TFieldType::ftUnknown;
        };
        if (const QString key = OneFieldKey(other); !key.isEmpty()) {
            if (const TFieldDef* field = FindField(added, key); field && KindsMatch(kind(other, key), field->DataType))
                proposed.append({other.Alias, key, added.Alias, field->Name});
        } else if (const QString key = OneFieldKey(added); !key.isEmpty()) {
            if (const TFieldDef* field = FindField(other, key); field && KindsMatch(field->DataType, kind(added, key)))
                proposed.append({other.Alias, field->Name, added.Alias, key});
        }
    }
    return proposed;
}
