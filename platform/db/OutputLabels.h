#pragma once

#include <QString>

// Criteria name output columns by their labels ("Country = 'US'"), but an
// engine resolves a bare name in WHERE against the tables of FROM, never
// against the labels of the SELECT list: the name is then ambiguous, or
// names the wrong column, or (PostgreSQL) no column at all. Before a
// statement runs, every bare name in its WHERE clause that is the label of
// an output column is replaced by that column's expression in parentheses,
// written as the SELECT list writes it. Names inside literals and quoted
// names, qualified names (X.F, X.'F'), function names, names inside
// subqueries and names that are no label are left alone; a statement
// without labels or without WHERE comes back unchanged.
QString ResolveOutputLabels(const QString& sql);
