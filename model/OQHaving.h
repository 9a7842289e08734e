#pragma once

#include <QList>
#include <QString>

struct TOQCriteriaRec;
class TOQList;
class TOrvoQuery;

// Criteria on totals. A criterion whose field is the label of an output
// column that totals (SUM, COUNT, AVG, MIN, MAX) can only be tested after
// grouping: the statement writes it into HAVING, with the column's
// expression, and the other criteria into WHERE.

// Whether the expression calls an aggregate function outside its quoted
// names: SUM (ORDERS.'ItemsTotal'), COUNT (*) / 2; not ORDERS.'Max ('.
bool IsAggregateExpression(const QString& selectExpr);

// For each record of Criterias, whether it goes into HAVING: its field is
// the column name of an aggregate output field of Query (the first output
// field of that name, as the statement resolves it).
QList<bool> HavingCriteria(const TOrvoQuery& query, const TOQList& criterias);
QList<bool> HavingCriteria(const TOrvoQuery& query);
bool IsHavingCriterion(const TOrvoQuery& query, const TOQCriteriaRec& criterion);

// WHERE and HAVING are joined by AND: criteria of both kinds can only be
// split when every criterion is joined by AND. The first record joined by
// OR in such a mix, -1 when the criteria split (or need no split).
int UnsplittableCriterion(const TOrvoQuery& query, const TOQList& criterias);
int UnsplittableCriterion(const TOrvoQuery& query);
// The same for the criteria as they would be with Criterion added (Row -1)
// or put in place of Row.
int UnsplittableCriterionWith(const TOrvoQuery& query, const TOQCriteriaRec& criterion, int row);

// Why such criteria are refused, for the user.
QString UnsplittableCriteriaMessage();

// The line of a criterion as the Where page lists it: its text (see
// CriteriaText), marked when it is tested after grouping.
QString CriteriaLineText(const TOrvoQuery& query, int index, const TOQCriteriaRec& criterion);
