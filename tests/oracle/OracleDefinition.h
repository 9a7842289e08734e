#pragma once

// Random query definitions over the oracle's tables, within what the
// editor builds: the Fields page's expressions and column names, links
// between the tables' related fields, criteria typed as a user types them
// (through CriterionValueText, as the Where page writes them), groups,
// sorts and DISTINCT.

#include "FieldType.h"
#include "OQRecords.h"

#include <QString>
#include <QStringList>

#include <vector>

class TOrvoQuery;

// What the user meant by an output column or a criterion, kept beside the
// records, from which the test writes its own statement (ByHandSQL).
struct TOracleColumn {
    QString Alias;
    QString Field;
    QString Function; // empty, or the Fields page's function
};
struct TOracleCondition {
    TOracleColumn Column;
    uint8_t Command = cmNone;
    QStringList Values; // as typed: the items of an IN list one by one
    QString Value2;
    TFieldType Kind = TFieldType::ftUnknown;
    bool OnTotal = false;
};

struct TOracleDefinition {
    std::vector<TOQTableRec> Tables; // Database empty: filled per engine
    std::vector<TOQLinkRec> Links;
    std::vector<TOQFieldRec> Fields;
    std::vector<TOQCriteriaRec> Criteria;
    std::vector<TOQGroupRec> Groups;
    std::vector<TOQSortRec> Sorts;
    bool Distinct = false;
    std::vector<TOracleColumn> Columns;       // one per output field
    std::vector<TOracleCondition> Conditions; // one per criterion

    // The definition on the tables of Database.
    void BuildInto(TOrvoQuery& query, const QString& database) const;
    // The records as the code that makes them, for a failure to print and
    // a fixed case to copy.
    QString Describe() const;
    // The statement of what the definition means, written for the
    // oracle's SQLite file by the test's own simple rules (joins as JOIN
    // ... ON, values as literals of their kind, groups by expression, sorts
    // by position), independent of the generator's: a fault that every
    // engine receives alike still shows.
    QString ByHandSQL() const;
};

// Definition Index of the run with Seed: each depends on the two alone.
TOracleDefinition MakeOracleDefinition(quint64 seed, int index);
