#pragma once

#include "OQRecords.h"

#include <QString>
#include <QStringList>

class TOrvoQuery;

// The changes the query editor makes to a definition, as operations on the
// record lists, so that the editor's handlers only wire controls to them.

// Appends a table record; TableName and Alias are cut as the record holds
// them.
void AppendTableRecord(TOrvoQuery& query, const QString& database, const QString& tableName,
                       const QString& alias);

// Whether a select expression refers to the table of Alias: the alias as a
// whole name directly before a full stop, at the start or after "(" or a
// blank. Removing the table A therefore keeps DATA.'Name'.
bool RefersToAlias(const QString& selectExpr, const QString& alias);

// Removes the table records of Alias and the output fields that refer to
// it, with every group, sort and criterion that names one of their
// columns. Link records are left alone: the editor rewrites them from the
// diagram when it stores the definition.
void DeleteTableRecords(TOrvoQuery& query, const QString& alias);

// What goes with the table of Alias when it is removed, as the lists show
// it: the column names of its output fields, the lines of the criteria
// (without AND or OR), groups and sorts that name them.
struct TOQTableDependents {
    QStringList Columns;
    QStringList Criteria;
    QStringList Groups;
    QStringList Sorts;
};
TOQTableDependents TableDependents(TOrvoQuery& query, const QString& alias);

// A field of the table Alias as SQL text names it: Alias.'Field', an
// apostrophe in the field's name written twice.
QString QualifiedField(const QString& alias, const QString& fieldName);

// Whether an output field has Name as column name, letter case ignored:
// engines take CustNo and custno for one name, so two labels may not
// differ only so.
bool ColumnNameTaken(const TOrvoQuery& query, const QString& name);

// The column names of the output fields, in output order.
QStringList ColumnNames(const TOrvoQuery& query);

// The line of a sort: "A - " or "D - " and its column name.
QString SortLineText(const TOQSortRec& sort);

// The line of a criterion at list position Index: the field, the
// operator's display text and the values, with "AND " or "OR " in front
// from the second line on (CustNo = 1221, AND ItemsTotal >= 100 AND <= 500).
QString CriteriaText(int index, const TOQCriteriaRec& criteria);

// An output field as the Fields page proposes it.
struct TOQFieldChoice {
    QString ColumnName;
    QString Expression;
};

// The name itself when no output field has it as column name (letter case
// ignored: custno is taken by CustNo), otherwise the name with the first
// free number appended (CustNo1, CustNo2; CustNo1 taken gives CustNo11). Names are cut to what a record holds first, and
// the name is shortened to make room for the number, so that the stored
// column names always stay distinct.
QString MakeUniqueColumnName(TOrvoQuery& query, const QString& name);

// The expression of a field of the table Alias wrapped in a function
// (SUM, AVG, COUNT, MIN, MAX, UPPER, LOWER, TRIM, SUBSTRING; letter case
// ignored; any other text wraps nothing), and its column name: the
// function and the field name without blanks, parentheses and full stops,
// made unique.
TOQFieldChoice BuildFieldExpression(TOrvoQuery& query, const QString& alias, const QString& fieldName,
                                    const QString& functionName);

// A select expression as BuildFieldExpression writes it, taken apart: the
// function around the field in upper case (empty when none), the table's
// alias and the field's name (its apostrophes no longer doubled), from
// Alias.'Field' or FUNCTION (Alias.'Field'[, ...]). False for any other
// expression.
struct TOQFieldReference {
    QString Function;
    QString Alias;
    QString FieldName;
};
bool ParseFieldExpression(const QString& expression, TOQFieldReference& reference);

// Appends an output field; the texts are cut as the record holds them.
void AppendFieldRecord(TOrvoQuery& query, const QString& expression, const QString& columnName);

// Appends every field of FieldNames of the table Alias as an output field,
// in their order, skipping those whose column name is taken already
// (letter case ignored).
// Returns the column names added.
QStringList AddAllTableFields(TOrvoQuery& query, const QString& alias, const QStringList& fieldNames);

// Where an output column comes from: the table whose alias starts its
// expression (before the first full stop). Empty texts when there is no
// such column; Database and Alias empty when there is no such table.
struct TOQColumnSource {
    QString Database;
    QString TableName;
    QString Alias;
};
TOQColumnSource FindColumnSource(TOrvoQuery& query, const QString& columnName);

// The fields a criterion can test beyond the output columns: every field of
// every table of the query, in the order of the tables and of their fields
// in the field cache, as the user reads it (Text: "CUSTOMER.Country") and
// as the criterion keeps it in its field name, in the statement's own
// quoting (Name: "CUSTOMER.'Country'").
struct TOQCriterionField {
    QString Text;
    QString Name;
};
QList<TOQCriterionField> TableCriterionFields(TOrvoQuery& query);

// The table field a criterion's field name stands for when it is no output
// column (Alias.'Field', which TableCriterionFields gives); false for an
// output column's name or any other text.
bool CriterionTableField(TOrvoQuery& query, const QString& criterionField, TOQFieldReference& reference);

// A link as the user reads it: "CUSTOMER.CustNo = ORDERS.CustNo", with the
// comparison of its join kind (outer joins compare by "=").
QString LinkText(uint8_t joinKind, const QString& fromAlias, const QString& fromField, const QString& toAlias,
                 const QString& toField);
QString LinkText(const TOQLinkRec& link);

// Appends a link record; texts are cut as the record holds them.
void AppendLinkRecord(TOrvoQuery& query, uint8_t joinKind, const QString& fromAlias, const QString& fromField,
                      const QString& toAlias, const QString& toField);
