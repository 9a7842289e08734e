/*
 * Sorts a query's criteria into those tested after grouping (HAVING) and those tested before it
 * (WHERE). A criterion goes to HAVING when the first output field with its field name as column
 * name calls SUM, COUNT, AVG, MIN or MAX outside quoted names. UnsplittableCriterion uses that
 * split to find an OR that would join the two kinds, and UnsplittableCriterionWith asks the same
 * of a copy with one record changed.
 */
#include "OQHaving.h"

#include "OQEditing.h"
#include "OrvoQuery.h"

#include <QHash>
#include <QRegularExpression>

bool IsAggregateExpression(const QString& selectExpr)
{
    // Quoted names ('…' with '' inside, "…", […]) are blanked first: a
    // field may be named like a call.
    QString bare;
    bare.reserve(selectExpr.size());
    QChar closing;
    // While Closing holds the awaited quote, every character of the name becomes a blank, so
    // ORDERS.'Max (' leaves nothing that looks like a call.
    for (qsizetype i = 0; i < selectExpr.size(); ++i) {
        const QChar c = selectExpr.at(i);
        if (!closing.isNull()) {
            if (c == closing) {
                // A bracket has no doubled form: the first ] always closes the name.
                if (closing != u']' && i + 1 < selectExpr.size() && selectExpr.at(i + 1) == closing)
                    ++i; // a doubled quote stays inside the name
                else
                    closing = QChar();
            }
            bare += u' ';
            continue;
        }
        if (c == u'\'' || c == u'"')
            closing = c;
        else if (c == u'[')
            closing = u']';
        bare += closing.isNull() ? c : u' ';
    }
    // The word boundary and the required parenthesis keep XSUM ( and MAXIMUM ( from counting,
    // while blanks are allowed before the parenthesis, as in SUM (x).
    static const QRegularExpression call(QStringLiteral("\\b(?:SUM|COUNT|AVG|MIN|MAX)\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    return call.match(bare).hasMatch();
}

bool IsHavingCriterion(const TOrvoQuery& query, const TOQCriteriaRec& criterion)
{
    const TOQList& fields = query.OQFields();
    const QString column = criterion.FieldName.Text();
    for (int i = 0; i < fields.Count(); ++i) {
        const auto field = fields.Read<TOQFieldRec>(i);
        // The comparison minds letter case, and a name that matches no output field gives false.
        if (field.ColumnName.Text() == column) // the first of that name
            return IsAggregateExpression(field.SelectExpr.Text());
    }
    return false;
}

QList<bool> HavingCriteria(const TOrvoQuery& query, const TOQList& criterias)
{
    // Built once, so that each criterion then needs only one lookup.
    QHash<QString, bool> aggregateColumns;
    const TOQList& fields = query.OQFields();
    for (int i = 0; i < fields.Count(); ++i) {
        const auto field = fields.Read<TOQFieldRec>(i);
        const QString column = field.ColumnName.Text();
        if (!aggregateColumns.contains(column)) // the first wins
            aggregateColumns.insert(column, IsAggregateExpression(field.SelectExpr.Text()));
    }
    QList<bool> having;
    having.reserve(criterias.Count());
    for (int i = 0; i < criterias.Count(); ++i)
        having.append(aggregateColumns.value(criterias.Read<TOQCriteriaRec>(i).FieldName.Text(), false));
    return having;
}

QList<bool> HavingCriteria(const TOrvoQuery& query)
{
    return HavingCriteria(query, query.OQCriterias());
}

int UnsplittableCriterion(const TOrvoQuery& query, const TOQList& criterias)
{
    const QList<bool> having = HavingCriteria(query, criterias);
    // An empty list, or one of a single kind, needs no split. With [Total > 100 (HAVING), AND
    // Country = 'US', OR City = 'Paris'], both kinds occur, so the loop returns 2.
    if (!having.contains(true) || !having.contains(false))
        return -1;
    // The first record's connective joins it to nothing.
    for (int i = 1; i < criterias.Count(); ++i) {
        if (criterias.Read<TOQCriteriaRec>(i).CriteriaWith != cwAnd)
            return i;
    }
    return -1;
}

int UnsplittableCriterion(const TOrvoQuery& query)
{
    return UnsplittableCriterion(query, query.OQCriterias());
}

int UnsplittableCriterionWith(const TOrvoQuery& query, const TOQCriteriaRec& criterion, int row)
{
    // A copy, so that the query's own criteria stay as they are.
    TOQList criterias(sizeof(TOQCriteriaRec));
    criterias.Assign(&query.OQCriterias());
    if (row < 0)
        criterias.Add(&criterion);
    else
        criterias.Put(row, &criterion);
    return UnsplittableCriterion(query, criterias);
}

QString UnsplittableCriteriaMessage()
{
    return QStringLiteral("A criterion on a total (SUM, COUNT, AVG, MIN, MAX) is tested after grouping, the others "
                          "before it: the two kinds can only be joined by AND. Use OR only among criteria of one "
                          "kind.");
}

QString CriteriaLineText(const TOrvoQuery& query, int index, const TOQCriteriaRec& criterion)
{
    const QString text = CriteriaText(index, criterion);
    return IsHavingCriterion(query, criterion) ? text + QStringLiteral("   [HAVING: on the totals]") : text;
}
