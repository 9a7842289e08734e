/*
 * Edits the record lists of a query definition and makes the one-line texts the editor shows for
 * them. A table field is written into a select expression as alias.'field' by QualifiedField,
 * optionally wrapped in one function, and ParseFieldExpression reads that form back. RefersToAlias
 * and TableDependents find what hangs on a table, so DeleteTableRecords can remove it all
 * together. Output column names are kept unique, ignoring case, and cut to the record's capacity.
 */
#include "OQEditing.h"

#include "OQTableChoice.h"
#include "OQText.h"
#include "OrvoQuery.h"

#include <QRegularExpression>

#include <iterator>

void AppendTableRecord(TOrvoQuery& query, const QString& database, const QString& tableName,
                       const QString& alias)
{
    const TOQTableRec table = MakeTableRec(database, tableName, alias);
    query.OQTables().Add(&table);
}

bool RefersToAlias(const QString& selectExpr, const QString& alias)
{
    // An empty alias would make the search text a bare dot and match any qualified field.
    if (alias.isEmpty())
        return false;
    const QString qualified = alias + u'.';
    for (qsizetype at = selectExpr.indexOf(qualified); at >= 0; at = selectExpr.indexOf(qualified, at + 1)) {
        // The alias must start a word: for alias O, "SUM (O.'Price')" and "O.'Price'" refer to it,
        // while "PO.'Price'" does not.
        if (at == 0 || selectExpr.at(at - 1) == u'(' || selectExpr.at(at - 1) == u' ')
            return true;
    }
    return false;
}

void DeleteTableRecords(TOrvoQuery& query, const QString& alias)
{
    TOQList& tables = query.OQTables();
    // Going from the end keeps the indexes still to be read valid after each Delete.
    for (int i = tables.Count() - 1; i >= 0; --i) {
        if (tables.Read<TOQTableRec>(i).Alias.Text() == alias)
            tables.Delete(i);
    }
    // Every group, sort and criterion that names a column of the table goes
    // with it: one left behind names a column the statement no longer has,
    // and the query could not run.
    const TOQTableDependents dependents = TableDependents(query, alias);
    TOQList& fields = query.OQFields();
    for (int i = fields.Count() - 1; i >= 0; --i) {
        if (RefersToAlias(fields.Read<TOQFieldRec>(i).SelectExpr.Text(), alias))
            fields.Delete(i);
    }
    for (TOQList* list : {&query.OQGroups(), &query.OQSorts(), &query.OQCriterias()}) {
        for (const QString& column : dependents.Columns) {
            // Find is asked again after each delete, so every record it matches for the column
            // goes, not only the first.
            for (int found = list->Find(column); found >= 0; found = list->Find(column))
                list->Delete(found);
        }
    }
}

TOQTableDependents TableDependents(TOrvoQuery& query, const QString& alias)
{
    TOQTableDependents dependents;
    const TOQList& fields = query.OQFields();
    for (int i = 0; i < fields.Count(); ++i) {
        const auto field = fields.Read<TOQFieldRec>(i);
        if (RefersToAlias(field.SelectExpr.Text(), alias))
            dependents.Columns.append(field.ColumnName.Text());
    }
    const TOQList& criterias = query.OQCriterias();
    for (int i = 0; i < criterias.Count(); ++i) {
        const auto criteria = criterias.Read<TOQCriteriaRec>(i);
        // A criterion counts only when its field name is exactly one of the table's output
        // columns; index 0 leaves its text without AND or OR.
        if (dependents.Columns.contains(criteria.FieldName.Text()))
            dependents.Criteria.append(CriteriaText(0, criteria));
    }
    const TOQList& groups = query.OQGroups();
    for (int i = 0; i < groups.Count(); ++i) {
        const QString column = groups.Read<TOQGroupRec>(i).ColumnName.Text();
        if (dependents.Columns.contains(column))
            dependents.Groups.append(column);
    }
    const TOQList& sorts = query.OQSorts();
    for (int i = 0; i < sorts.Count(); ++i) {
        const auto sort = sorts.Read<TOQSortRec>(i);
        if (dependents.Columns.contains(sort.ColumnName.Text()))
            dependents.Sorts.append(SortLineText(sort));
    }
    return dependents;
}

QStringList ColumnNames(const TOrvoQuery& query)
{
    QStringList names;
    const TOQList& fields = query.OQFields();
    for (int i = 0; i < fields.Count(); ++i)
        names.append(fields.Read<TOQFieldRec>(i).ColumnName.Text());
    return names;
}

QString SortLineText(const TOQSortRec& sort)
{
    // Any direction other than 0 reads as descending.
    return (sort.Direction != 0 ? QStringLiteral("D - ") : QStringLiteral("A - ")) + sort.ColumnName.Text();
}

QString CriteriaText(int index, const TOQCriteriaRec& criteria)
{
    // The table is indexed by command minus one, so it covers commands 1 to 13. The two betweens
    // show their lower bound with > or >=, and the upper bound is added below, as in "Price > 10
    // AND < 20".
    static const char* const display[] = {" = ",  " <> ",         " < ",      " <= ",   " > ",   " >= ",      " > ",
                                          " >= ", " IS NOT NULL", " IS NULL", " IN ( ", " LIKE ", " NOT LIKE "};
    QString text = criteria.FieldName.Text();
    if (criteria.Command >= 1 && criteria.Command <= 13)
        text += QLatin1String(display[criteria.Command - 1]);
    text += criteria.Value1.Text();
    if (criteria.Command == cmBetween)
        text += QStringLiteral(" AND < ") + criteria.Value2.Text();
    else if (criteria.Command == cmBetweenOrEqual)
        text += QStringLiteral(" AND <= ") + criteria.Value2.Text();
    else if (criteria.Command == cmIn)
        text += QStringLiteral(" )");
    // Only a criterion after the first shows how it joins the ones before it.
    if (index > 0)
        text.prepend(criteria.CriteriaWith != 0 ? QStringLiteral("OR ") : QStringLiteral("AND "));
    return text;
}

namespace {

// A column name made from a field's name is a name every engine takes
// unquoted wherever the statement names it (AS, GROUP BY, ORDER BY):
// "Unit Price" gives UnitPrice, "Discount %" Discount, "it's" its, "Order"
// Order_.
QString ColumnNameOf(const QString& name)
{
    return MakeSQLName(name, QStringLiteral("Column"));
}

} // namespace

QString QualifiedField(const QString& alias, const QString& fieldName)
{
    // Apostrophes in the name are doubled: alias O and field it's give O.'it''s', which
    // ParseFieldExpression reads back.
    return alias + QStringLiteral(".'") + QString(fieldName).replace(u'\'', QLatin1String("''")) + u'\'';
}

bool ColumnNameTaken(const TOrvoQuery& query, const QString& name)
{
    const TOQList& fields = query.OQFields();
    for (int i = 0; i < fields.Count(); ++i) {
        if (fields.Read<TOQFieldRec>(i).ColumnName.Text().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString MakeUniqueColumnName(TOrvoQuery& query, const QString& name)
{
    constexpr int capacity = TOQString50::Capacity;
    const QString whole = CutToRecord(name, capacity);
    if (!ColumnNameTaken(query, whole))
        return whole;
    for (int number = 1;; ++number) {
        const QString digits = QString::number(number);
        // The name is cut to leave room for the digits, so the candidate still fits the record: if
        // Price is taken, Price1, then Price2, are tried.
        const QString candidate = CutToRecord(whole, capacity - int(digits.size())) + digits;
        if (!ColumnNameTaken(query, candidate))
            return candidate;
    }
}

TOQFieldChoice BuildFieldExpression(TOrvoQuery& query, const QString& alias, const QString& fieldName,
                                    const QString& functionName)
{
    const QString field = QualifiedField(alias, fieldName);
    QString function = functionName;
    // Only a to z are raised, as the function names are plain ASCII.
    for (QChar& c : function) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    static const QStringList wrapping = {"SUM", "AVG", "COUNT", "MIN", "MAX", "UPPER", "LOWER", "TRIM"};
    QString expression = field;
    // Function sum on field Price of alias O gives "SUM (O.'Price')", and SUBSTRING keeps the
    // first 20 characters. Any other name, or none, leaves the plain field. The column name is
    // still made from the raised function followed by the field name.
    if (wrapping.contains(function))
        expression = function + QStringLiteral(" (") + field + u')';
    else if (function == QLatin1String("SUBSTRING"))
        expression = QStringLiteral("SUBSTRING (") + field + QStringLiteral(", 1, 20)");
    return {MakeUniqueColumnName(query, ColumnNameOf(function + fieldName)), expression};
}

bool ParseFieldExpression(const QString& expression, TOQFieldReference& reference)
{
    static const QRegularExpression field(QStringLiteral(
        "^\\s*(?:([A-Za-z_]+)\\s*\\(\\s*)?([^\\s.()']+)\\.'((?:[^']|'')*)'\\s*(,[^()]*)?(\\))?\\s*$"));
    // The groups are: 1 an optional function before "(", 2 the alias, 3 the field between
    // apostrophes, with doubled ones allowed, 4 further arguments after a comma, and 5 a closing
    // parenthesis. "SUBSTRING (O.'Name', 1, 20)" gives SUBSTRING, O and Name, while "O.'Name')"
    // and "O.'Name', 1" are refused.
    const auto match = field.match(expression);
    const bool wrapped = !match.captured(1).isEmpty();
    // A function has its closing parenthesis, and only a function has more
    // arguments after the field.
    if (!match.hasMatch() || wrapped == match.captured(5).isEmpty() || (!wrapped && !match.captured(4).isEmpty()))
        return false;
    reference.Function = match.captured(1).toUpper();
    reference.Alias = match.captured(2);
    reference.FieldName = match.captured(3).replace(QLatin1String("''"), QLatin1String("'"));
    return true;
}

void AppendFieldRecord(TOrvoQuery& query, const QString& expression, const QString& columnName)
{
    const TOQFieldRec field = MakeFieldRec(expression, columnName);
    query.OQFields().Add(&field);
}

QStringList AddAllTableFields(TOrvoQuery& query, const QString& alias, const QStringList& fieldNames)
{
    QStringList added;
    for (const QString& name : fieldNames) {
        const QString column = ColumnNameOf(name);
        // A field whose column name is already taken, ignoring case, is skipped rather than
        // renamed, so the returned list holds only the columns actually added.
        if (ColumnNameTaken(query, column))
            continue;
        AppendFieldRecord(query, QualifiedField(alias, name), column);
        added.append(column);
    }
    return added;
}

TOQColumnSource FindColumnSource(TOrvoQuery& query, const QString& columnName)
{
    TOQColumnSource source;
    const auto* field = static_cast<const TOQFieldRec*>(query.OQFields().FindPt(columnName));
    TOQFieldReference tableField;
    // A criterion on a field of a table names the table itself.
    if (!field && !CriterionTableField(query, columnName, tableField))
        return source;
    // The text before the first dot is taken for the alias. When a table has it, the source gets
    // that table's database, real name and alias; otherwise it keeps only that text as the table
    // name.
    const QString expression = field ? field->SelectExpr.Text() : columnName;
    const qsizetype dot = expression.indexOf(u'.');
    source.TableName = dot < 0 ? QString() : expression.left(dot);
    if (const auto* table = static_cast<const TOQTableRec*>(query.OQTables().FindPt(source.TableName))) {
        source.Database = table->Database.Text();
        source.TableName = table->TableName.Text();
        source.Alias = table->Alias.Text();
    }
    return source;
}

QList<TOQCriterionField> TableCriterionFields(TOrvoQuery& query)
{
    QList<TOQCriterionField> fields;
    const TOQList& tables = query.OQTables();
    for (int t = 0; t < tables.Count(); ++t) {
        const QString alias = tables.Read<TOQTableRec>(t).Alias.Text();
        const auto* cached = static_cast<const TOQTableFieldsRec*>(query.TableFieldLists().FindPt(alias));
        // Only tables whose field lists are already cached offer fields; each field is paired as
        // shown (O.Name) and as a statement writes it (O.'Name').
        if (!cached || !cached->FieldNames)
            continue;
        for (const QString& name : cached->FieldNames->Lines())
            fields.append({alias + u'.' + name, QualifiedField(alias, name)});
    }
    return fields;
}

bool CriterionTableField(TOrvoQuery& query, const QString& criterionField, TOQFieldReference& reference)
{
    // An output column of that name wins over a table field; otherwise the text must be a plain
    // alias.'field' with no function, and a table must have that alias.
    return !query.OQFields().FindPt(criterionField) && ParseFieldExpression(criterionField, reference) &&
           reference.Function.isEmpty() && query.OQTables().FindPt(reference.Alias);
}

QString LinkText(uint8_t joinKind, const QString& fromAlias, const QString& fromField, const QString& toAlias,
                 const QString& toField)
{
    static const char* const comparisons[] = {" = ", " > ", " < ", " >= ", " <= ", " <> ", " = ", " = "};
    // Kinds 0 to 5 give their own comparison, while 6, 7 and any larger kind join with =, so kind
    // 1 gives O.CustID > C.ID.
    const char* comparison = joinKind < std::size(comparisons) ? comparisons[joinKind] : " = ";
    return fromAlias + u'.' + fromField + QLatin1String(comparison) + toAlias + u'.' + toField;
}

QString LinkText(const TOQLinkRec& link)
{
    return LinkText(link.JoinKind, link.FromAlias.Text(), link.FromField.Text(), link.ToAlias.Text(),
                    link.ToField.Text());
}

void AppendLinkRecord(TOrvoQuery& query, uint8_t joinKind, const QString& fromAlias, const QString& fromField,
                      const QString& toAlias, const QString& toField)
{
    const TOQLinkRec link = MakeLinkRec(joinKind, fromAlias, fromField, toAlias, toField);
    query.OQTableLinks().Add(&link);
}
