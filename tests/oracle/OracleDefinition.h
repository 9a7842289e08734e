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

// Shapes of definitions that meet faults being fixed elsewhere. Each is
// off for the fixed seed until its fix lands; OQ_ORACLE_KNOWN_FAULTS=1
// turns all of them on for a local run, OQ_ORACLE_KNOWN_FAULTS=Name,Name
// the ones named.
struct TOracleShapes {
    // A group or sort may name an output column whose name is also a
    // field of the query's tables (CustNo): SQLite and PostgreSQL resolve
    // the bare name to the field. Off, such a column gets the alias in
    // front; columns only criteria name keep the field's name.
    bool ColumnNamesOfTableFields = false;
    // A table may be joined by two outer links (the middle table of three).
    bool TwoOuterLinksToOneTable = false;
    // An IN list may hold an item with an apostrophe: that item and every
    // one after it become one text ('a' , 'b''c, d'), wherever it stands.
    bool ApostropheInAnInItem = false;
    // Text criteria may compare with values that look like file paths or
    // ':ALIAS:TABLE' table references.
    bool TableLikeTextValues = false;
    // An outer link that keeps the rows of an end table of three (customers
    // or items) while the middle table (orders) is joined to the third by
    // an inner link: the statement tests the inner link in WHERE, after
    // the outer join, which drops the rows the outer link keeps (items
    // without an order). Off, the outer links of three tables keep the
    // middle table's rows.
    bool OuterLinkBesideAnInnerLinkOfItsOptionalTable = false;
    // A right outer link in a definition of three tables, where the third
    // table is joined by a comma: SQLite 3.40 (the local engine's) drops
    // the rows the outer link keeps when WHERE tests the third table
    // (FROM c, i RIGHT JOIN o ON i.n = o.n WHERE c.k = o.k). Off, such a
    // link is drawn the other way round as a left outer link, which means
    // the same.
    bool RightOuterLinkBesideAThirdTable = false;
    // Date criteria on date-and-time columns. The data set holds no such
    // column, so nothing generates them; kept to say so where the others
    // are listed.
    bool DateCriteriaOnDateTimeColumns = false;

    static TOracleShapes FromEnvironment();
};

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
TOracleDefinition MakeOracleDefinition(quint64 seed, int index, const TOracleShapes& shapes);
