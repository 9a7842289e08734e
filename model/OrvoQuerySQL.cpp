// SQL generation: the SELECT statement of a query definition, one item per
// line. Two dialects: the engine's own (tables as ':ALIAS:TABLE' or a quoted
// file path, fields as X.'Field') and the bracket form that Access databases
// need ([TABLE], X.[Field]), chosen when a table comes from an Access alias.

#include "OrvoQuery.h"

#include "Exception.h"
#include "OQDayCriteria.h"
#include "OQEditing.h"
#include "OQHaving.h"
#include "OQJoinPlan.h"
#include "OQTableChoice.h"
#include "SQLLexer.h"
#include "Session.h"

#include <QHash>

#include <exception>
#include <optional>

using namespace orvoquery;

namespace {

const QChar kTab = u'\t';

QString Comparison(uint8_t joinKind)
{
    switch (joinKind) {
    case jkGreater: return QStringLiteral(" > ");
    case jkLess: return QStringLiteral(" < ");
    case jkGreaterOrEqual: return QStringLiteral(" >= ");
    case jkLessOrEqual: return QStringLiteral(" <= ");
    case jkNotEqual: return QStringLiteral(" <> ");
    default: return QStringLiteral(" = ");
    }
}

// A name in brackets; a "]" inside is written twice so it cannot end the
// name early.
QString BracketedName(const QString& name)
{
    return u'[' + QString(name).replace(u']', QLatin1String("]]")) + u']';
}

// A name or path as an SQL text literal, an apostrophe inside written
// twice.
QString QuotedName(const QString& name)
{
    return u'\'' + QString(name).replace(u'\'', QLatin1String("''")) + u'\'';
}

// The expression with every quoted field name turned into brackets:
// CUSTOMER.'CustNo' gives CUSTOMER.[CustNo], B.'it''s' gives B.[it's] and
// a "]" in the name is written twice. A name is the string after the "."
// that follows its table's alias; other strings are texts ('US', 'c') and
// stay as they are.
QString Bracketed(QString expr)
{
    const QList<TSQLToken> tokens = LexSQL(expr, true);
    QString text;
    qsizetype done = 0;
    // The significant tokens last seen, the latest first.
    const TSQLToken* dot = nullptr;
    const TSQLToken* qualifier = nullptr;
    for (const TSQLToken& token : tokens) {
        if (token.IsSpace())
            continue;
        const bool field = token.Kind == TSQLTokenKind::String && dot && dot->Kind == TSQLTokenKind::Operator &&
                           dot->Text(expr) == u"." && qualifier &&
                           (qualifier->Kind == TSQLTokenKind::Name || qualifier->Kind == TSQLTokenKind::QuotedName);
        qualifier = dot;
        dot = &token;
        if (!field)
            continue;
        text += QStringView(expr).mid(done, token.Start - done);
        // No closing apostrophe: the opening one alone becomes a bracket,
        // as definitions have always been written.
        text += token.Unclosed ? u'[' + expr.mid(token.Start + 1) : BracketedName(SQLTokenValue(expr, token));
        done = token.End;
    }
    if (done == 0)
        return expr;
    text += QStringView(expr).mid(done);
    return text;
}

class TSQLWriter {
public:
    TSQLWriter(TOrvoQuery& query, TStringList& lines) : Q(query), Lines(lines) {}

    void Write();

    bool BracketMode = false;
    QString AccessDatabase;
    // Criteria name output columns by their labels, which no engine
    // resolves in WHERE. The statement that runs names the column's
    // expression instead; the text the component shows keeps the label.
    bool ResolveLabels = false;

private:
    void Flush()
    {
        Lines.Add(Pending);
        Pending.clear();
    }

    QString Quoted(const QString& name) const
    {
        return BracketMode ? BracketedName(name) : QuotedName(name);
    }

    QString Expression(const QString& selectExpr) const
    {
        return BracketMode ? Bracketed(selectExpr) : selectExpr;
    }

    // Groups and sorts are named by column name; Access does not accept an
    // output column's name there, so bracket mode repeats its expression.
    // In GROUP BY every engine takes a bare name for a table's column
    // before an output column's label (SQLite, PostgreSQL and MariaDB
    // alike): a label that is also a column's name groups by that column,
    // or is ambiguous. The statement that runs repeats the expression there
    // too. ORDER BY takes a label before a table's column everywhere, so a
    // sort keeps its label (the engine's own sort reads it).
    QString ColumnReference(const QString& columnName, bool inGroupBy)
    {
        if (BracketMode || (ResolveLabels && inGroupBy)) {
            if (const QString* selectExpr = SelectExprOfColumn(columnName))
                return Expression(*selectExpr);
        }
        return columnName;
    }

    // The field a criterion tests as the statement names it: the label, or
    // with ResolveLabels the output column's expression in parentheses; a
    // name that is no label (a field of a table, Alias.'Field') is such a
    // reference already, written in the statement's dialect.
    QString CriterionField(const QString& fieldName)
    {
        const QString* selectExpr = SelectExprOfColumn(fieldName);
        if (!selectExpr)
            return Expression(fieldName);
        if (ResolveLabels)
            return u'(' + Expression(*selectExpr) + u')';
        return fieldName;
    }

    // The expression of the first output field of that column name, found
    // through a table made once: a definition of many criteria or sorts
    // stays linear. Null when no output field has that name.
    const QString* SelectExprOfColumn(const QString& columnName)
    {
        if (!FSelectExprs) {
            FSelectExprs.emplace();
            const TOQList& fields = Q.OQFields();
            for (int i = 0; i < fields.Count(); ++i) {
                const auto field = fields.Read<TOQFieldRec>(i);
                const QString column = field.ColumnName.Text();
                if (!FSelectExprs->contains(column)) // the first wins
                    FSelectExprs->insert(column, field.SelectExpr.Text());
            }
        }
        const auto found = FSelectExprs->constFind(columnName);
        return found == FSelectExprs->constEnd() ? nullptr : &*found;
    }

    QString TableRef(const TOQTableRec& table) const;
    void FindAccessDatabase();
    void WriteFields();
    void WriteFrom();
    QString JoinCondition(const TOQJoin& join) const;
    QStringList ItemLines(const TOQFromItem& item, bool rightAsLeft) const;
    void WriteLinkConditions();
    void SplitCriteria();
    void WriteCriterias();
    void WriteHaving();
    void WriteCondition(const TOQCriteriaRec& c, const QString& field);
    bool WriteDayCondition(const TOQCriteriaRec& c, const QString& field);
    void WriteGroups();
    void WriteSorts();

    TOrvoQuery& Q;
    TStringList& Lines;
    QString Pending;
    bool WhereStarted = false;
    // The criteria tested before grouping and those tested on its totals,
    // by their place in the list.
    QList<int> WhereIndexes;
    QList<int> HavingIndexes;
    std::optional<QHash<QString, QString>> FSelectExprs;
    QHash<QString, QList<TFieldDef>> FTableFields; // of the tables criteria on days test
};

QString TSQLWriter::TableRef(const TOQTableRec& table) const
{
    QString ref;
    const QString database = table.Database.Text();
    if (table.IsDirectory()) {
        ref = TableFileLiteral(database, table.TableName.Text());
    } else if (BracketMode && database == AccessDatabase) {
        ref = BracketedName(table.TableName.Text());
    } else if (!database.isEmpty()) {
        // A table of another database than the Access one keeps its
        // database in the text, so that the engine refuses the mix rather
        // than read the Access table of the same name.
        ref = QuotedName(u':' + database + u':' + table.TableName.Text());
    }
    return ref + u' ' + table.Alias.Text();
}

void TSQLWriter::FindAccessDatabase()
{
    TSession* session = Q.DBSession();
    const TOQList& tables = Q.OQTables();
    for (int i = 0; i < tables.Count(); ++i) {
        const auto table = tables.Read<TOQTableRec>(i);
        if (table.Database.IsEmpty() || table.IsDirectory())
            continue;
        const QString database = table.Database.Text();
        if (session->GetAliasDriverName(database) == QLatin1String("MSACCESS")) {
            BracketMode = true;
            AccessDatabase = database;
            return;
        }
    }
}

void TSQLWriter::WriteFields()
{
    const TOQList& fields = Q.OQFields();
    for (int i = 0; i < fields.Count(); ++i) {
        const auto field = fields.Read<TOQFieldRec>(i);
        if (i > 0)
            Pending += u',';
        Flush();
        Pending += kTab + Expression(field.SelectExpr.Text());
        if (!field.ColumnName.IsEmpty())
            Pending += QLatin1String(" AS ") + field.ColumnName.Text();
    }
}

void TSQLWriter::WriteFrom()
{
    const TOQList& links = Q.OQTableLinks();
    // A statement that left out a link's condition or a table would give
    // other rows than the definition says, without a word: such a
    // definition is refused instead.
    const TOQJoinPlan plan = PlanJoins(Q);
    if (!plan.IsSound())
        throw EDatabaseError(QStringLiteral("The link %1 cannot be written into a statement. %2")
                                 .arg(LinkText(links.Read<TOQLinkRec>(plan.FaultLink)), plan.Fault));
    for (qsizetype i = 0; i < plan.Items.size(); ++i) {
        const TOQFromItem& item = plan.Items.at(i);
        if (i == 0) {
            Flush();
            Pending = QStringLiteral("FROM");
        } else {
            Pending += u',';
        }
        // The statement that runs writes RIGHT joins as LEFT ones.
        const QStringList lines = ItemLines(item, ResolveLabels);
        Flush();
        Pending += kTab + lines.first();
        for (qsizetype k = 1; k < lines.size(); ++k) {
            Flush();
            Pending += lines.at(k);
        }
    }
}

// The ON of a join: its links' equalities, joined by AND.
QString TSQLWriter::JoinCondition(const TOQJoin& join) const
{
    const TOQList& links = Q.OQTableLinks();
    QString condition = QStringLiteral("ON (");
    for (qsizetype k = 0; k < join.Links.size(); ++k) {
        const auto link = links.Read<TOQLinkRec>(join.Links.at(k));
        if (k > 0)
            condition += QLatin1String(" AND ");
        condition += link.FromAlias.Text() + u'.' + Quoted(link.FromField.Text()) + QLatin1String(" = ") +
                     link.ToAlias.Text() + u'.' + Quoted(link.ToField.Text());
    }
    return condition + u')';
}

// The lines of a FROM item: its table and each join, every ON on a line
// of its own. With RightAsLeft "P RIGHT JOIN T ON c" is written "T LEFT
// JOIN (P) ON c", the same rows: SQLite's RIGHT JOIN (the local engine's,
// new in 3.39) loses the rows it keeps when another item of FROM is tested
// in WHERE (FROM c, i RIGHT JOIN o ON ... WHERE c.k = o.k), where its LEFT
// JOIN does not; the servers take either.
QStringList TSQLWriter::ItemLines(const TOQFromItem& item, bool rightAsLeft) const
{
    const TOQList& tables = Q.OQTables();
    QStringList lines{TableRef(tables.Read<TOQTableRec>(item.Table))};
    bool single = true; // what is written so far is one table
    for (const TOQJoin& join : item.Joins) {
        const QString joined = TableRef(tables.Read<TOQTableRec>(join.Table));
        if (join.Links.isEmpty()) {
            lines.last() += QLatin1String(" CROSS JOIN ") + joined;
        } else if (join.Kind == jkLeftOuter) {
            lines.last() += QLatin1String(" LEFT OUTER JOIN ") + joined;
            lines.append(kTab + JoinCondition(join));
        } else if (!rightAsLeft) {
            lines.last() += QLatin1String(" RIGHT OUTER JOIN ") + joined;
            lines.append(kTab + JoinCondition(join));
        } else {
            // A lone table is not put in parentheses: PostgreSQL takes
            // only joins there.
            if (!single) {
                lines.first().prepend(u'(');
                lines.last() += u')';
            }
            lines.first().prepend(joined + QLatin1String(" LEFT OUTER JOIN "));
            lines.append(kTab + JoinCondition(join));
        }
        single = false;
    }
    return lines;
}

void TSQLWriter::WriteLinkConditions()
{
    const TOQList& links = Q.OQTableLinks();
    for (int l = 0; l < links.Count(); ++l) {
        const auto link = links.Read<TOQLinkRec>(l);
        if (IsOuterJoin(link.JoinKind))
            continue;
        if (!WhereStarted) {
            Flush();
            Pending = QStringLiteral("WHERE");
            WhereStarted = true;
        } else {
            Pending += QLatin1String(" AND ");
        }
        Flush();
        Pending += kTab + u'(' + link.FromAlias.Text() + u'.' + Quoted(link.FromField.Text()) +
                   Comparison(link.JoinKind) + link.ToAlias.Text() + u'.' + Quoted(link.ToField.Text()) +
                   u')';
    }
}

void TSQLWriter::SplitCriteria()
{
    const int count = Q.OQCriterias().Count();
    const QList<bool> having = HavingCriteria(Q);
    // Criteria that cannot be split (a total joined by OR to a plain one)
    // stay in WHERE, where the engine's message names the misuse.
    const bool split = having.contains(true) && UnsplittableCriterion(Q) < 0;
    for (int i = 0; i < count; ++i)
        (split && having.at(i) ? HavingIndexes : WhereIndexes).append(i);
}

void TSQLWriter::WriteCriterias()
{
    const TOQList& criterias = Q.OQCriterias();
    const QList<int>& indexes = WhereIndexes;
    // Link conditions come first in WHERE, joined by AND. A criterion joined
    // by OR would bind only to its neighbour and undo the join (every pair
    // of rows where the OR side holds). The criteria are then one group in
    // parentheses; without OR or without link conditions the text stays as
    // it always was.
    bool grouped = false;
    for (int n = 1; WhereStarted && n < indexes.size(); ++n)
        grouped = grouped || criterias.Read<TOQCriteriaRec>(indexes.at(n)).CriteriaWith != cwAnd;
    for (int n = 0; n < indexes.size(); ++n) {
        const auto c = criterias.Read<TOQCriteriaRec>(indexes.at(n));
        if (n == 0 && !WhereStarted) {
            Flush();
            Pending = QStringLiteral("WHERE");
            WhereStarted = true;
        } else if (n == 0) {
            Pending += QLatin1String(" AND");
        } else {
            Pending += c.CriteriaWith != cwAnd ? QLatin1String(" OR") : QLatin1String(" AND");
        }
        Flush();
        Pending += kTab + (grouped && n == 0 ? QLatin1String("((") : QLatin1String("("));
        WriteCondition(c, CriterionField(c.FieldName.Text()));
    }
    if (grouped)
        Pending += u')';
}

void TSQLWriter::WriteHaving()
{
    const TOQList& criterias = Q.OQCriterias();
    for (int n = 0; n < HavingIndexes.size(); ++n) {
        const auto c = criterias.Read<TOQCriteriaRec>(HavingIndexes.at(n));
        if (n == 0) {
            Flush();
            Pending = QStringLiteral("HAVING");
        } else {
            Pending += c.CriteriaWith != cwAnd ? QLatin1String(" OR") : QLatin1String(" AND");
        }
        Flush();
        // The total itself: engines do not all take an output column's
        // label here.
        Pending += kTab + u'(';
        WriteCondition(c, Expression(*SelectExprOfColumn(c.FieldName.Text())));
    }
}

// The condition after its opening parenthesis, Field as the statement names
// it.
void TSQLWriter::WriteCondition(const TOQCriteriaRec& c, const QString& field)
{
    if (WriteDayCondition(c, field))
        return;
    const QString value1 = c.Value1.Text();
    const QString value2 = c.Value2.Text();
    Pending += field;
    switch (c.Command) {
    case cmEqual: Pending += QLatin1String(" = ") + value1 + u')'; break;
    case cmNotEqual: Pending += QLatin1String(" <> ") + value1 + u')'; break;
    case cmLess: Pending += QLatin1String(" < ") + value1 + u')'; break;
    case cmLessOrEqual: Pending += QLatin1String(" <= ") + value1 + u')'; break;
    case cmGreater: Pending += QLatin1String(" > ") + value1 + u')'; break;
    case cmGreaterOrEqual: Pending += QLatin1String(" >= ") + value1 + u')'; break;
    case cmBetween:
        Pending += QLatin1String(" > ") + value1 + QLatin1String(") And (") + field +
                   QLatin1String(" < ") + value2 + u')';
        break;
    case cmBetweenOrEqual:
        Pending += QLatin1String(" >= ") + value1 + QLatin1String(") And (") + field +
                   QLatin1String(" <= ") + value2 + u')';
        break;
    case cmIsNotNull: Pending += QLatin1String(" IS NOT NULL)"); break;
    case cmIsNull: Pending += QLatin1String(" IS NULL)"); break;
    case cmIn: Pending += QLatin1String(" IN ( ") + value1 + QLatin1String("))"); break;
    case cmLike: Pending += QLatin1String(" LIKE ") + value1 + u')'; break;
    case cmNotLike: Pending += QLatin1String(" NOT LIKE ") + value1 + u')'; break;
    default:
        // No operator chosen (or an unknown code): the values follow the
        // field name directly, as stored definitions have always produced.
        Pending += value1 + QLatin1String(") And (") + field + value2 + u')';
    }
}

// The statement that runs compares a field of dates or moments with a date
// alone as with its whole day, on every engine (OQDayCriteria.h); the text
// the component keeps stays as the criterion reads. Whether the field holds
// dates is asked of the engine only for a criterion with such a value.
bool TSQLWriter::WriteDayCondition(const TOQCriteriaRec& c, const QString& field)
{
    if (!ResolveLabels || !ComparesWithADay(c) || !TestsDatesOrMoments(Q, c.FieldName.Text(), FTableFields))
        return false;
    Pending += DayCondition(c, field) + u')';
    return true;
}

void TSQLWriter::WriteGroups()
{
    const TOQList& groups = Q.OQGroups();
    for (int i = 0; i < groups.Count(); ++i) {
        if (i == 0) {
            Flush();
            Pending = QStringLiteral("GROUP BY");
        } else {
            Pending += u',';
        }
        Flush();
        Pending += kTab + ColumnReference(groups.Read<TOQGroupRec>(i).ColumnName.Text(), true);
    }
}

void TSQLWriter::WriteSorts()
{
    const TOQList& sorts = Q.OQSorts();
    for (int i = 0; i < sorts.Count(); ++i) {
        const auto sort = sorts.Read<TOQSortRec>(i);
        if (i == 0) {
            Flush();
            Pending = QStringLiteral("ORDER BY");
        } else {
            Pending += u',';
        }
        Flush();
        Pending += kTab + ColumnReference(sort.ColumnName.Text(), false);
        if (sort.Direction == sdAscending)
            Pending += QLatin1String(" ASC");
        else if (sort.Direction == sdDescending)
            Pending += QLatin1String(" DESC");
    }
}

void TSQLWriter::Write()
{
    Pending = QStringLiteral("SELECT");
    if (Q.Duplicate())
        Pending += QLatin1String(" DISTINCT");
    FindAccessDatabase();
    WriteFields();
    if (Q.OQTables().Count() > 0) {
        WriteFrom();
        WriteLinkConditions();
        SplitCriteria();
        WriteCriterias();
        WriteGroups();
        WriteHaving();
        WriteSorts();
    }
    // Also without tables the last line is written: leaving it out would
    // drop the last output field.
    Flush();
}

} // namespace

void TOrvoQuery::WriteSQL(TStringList& lines)
{
    CheckRecordSizes();
    lines.Clear();
    lines.BeginUpdate();
    TSQLWriter writer(*this, lines);
    std::exception_ptr failure;
    try {
        writer.Write();
    } catch (...) {
        failure = std::current_exception();
    }
    // Observers hear of the new text, and an Access definition runs against
    // its database, also when writing stopped half way.
    lines.EndUpdate();
    if (writer.BracketMode)
        SetDatabaseName(writer.AccessDatabase);
    if (failure)
        std::rethrow_exception(failure);
}

void TOrvoQuery::UpdateSQL()
{
    WriteSQL(SQL());
}

QString TOrvoQuery::WrittenSQL(bool resolveLabels, QString* databaseName)
{
    CheckRecordSizes();
    TStringList lines;
    TSQLWriter writer(*this, lines);
    writer.ResolveLabels = resolveLabels;
    writer.Write();
    if (databaseName)
        *databaseName = writer.BracketMode ? writer.AccessDatabase : DatabaseName();
    return lines.Text();
}

QString TOrvoQuery::RunnableSQL()
{
    return WrittenSQL(true);
}

void TOrvoQuery::CheckSQL()
{
    QString databaseName;
    const QString sql = WrittenSQL(true, &databaseName);
    DBSession()->CheckSQL(sql, databaseName);
}

QString TOrvoQuery::SQLAsSent()
{
    QString databaseName;
    const QString sql = WrittenSQL(true, &databaseName);
    // Lines as a terminal or an editor takes them, for pasting.
    QString sent = DBSession()->StatementAsSent(sql, databaseName);
    sent.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    while (sent.endsWith(u'\n'))
        sent.chop(1);
    return sent;
}

std::unique_ptr<TCursor> TOrvoQuery::CreateCursor()
{
    // The text the definition writes runs with its labels resolved; a text
    // a caller put in its place runs as it stands.
    QString runnable;
    if (SQL().Count() > 0 && OQTables().Count() > 0) {
        try {
            if (SQL().Text() == WrittenSQL(false))
                runnable = WrittenSQL(true);
        } catch (const Exception&) {
            // A definition that cannot be written (an alias that is gone)
            // leaves the text to the engine, which says what is wrong.
        }
    }
    if (runnable.isEmpty())
        return TQuery::CreateCursor();
    return DBSession()->ExecuteSQL(runnable, DatabaseName(), Reading());
}
