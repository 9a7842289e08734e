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
// it; with each such field, the first group, the first sort and the first
// criterion that name its column go too. Link records are left alone: the
// editor rewrites them from the diagram when it stores the definition.
void DeleteTableRecords(TOrvoQuery& query, const QString& alias);

// The column names of the output fields, in output order.
QStringList ColumnNames(const TOrvoQuery& query);

// The line of a sort: "A - " or "D - " and its column name.
QString SortLineText(const TOQSortRec& sort);

// The line of a criterion at list position Index: the field, the
// operator's display text and the values, with "AND " or "OR " in front
// from the second line on (CustNo = 1221, AND ItemsTotal >= 100 AND <= 500).
QString CriteriaText(int index, const TOQCriteriaRec& criteria);

// Appends a link record; texts are cut as the record holds them.
void AppendLinkRecord(TOrvoQuery& query, uint8_t joinKind, const QString& fromAlias, const QString& fromField,
                      const QString& toAlias, const QString& toField);
