/*
 * Generates random query definitions over the oracle tables, and writes for each the SQL a person
 * would type for it, to compare against the query's own result. TGenerator draws tables and links,
 * output fields, criteria, sorts and DISTINCT, in that order. Stored records are added to the
 * definition together with a plain description of each column and condition, index for index. A
 * scratch query receives the table and field records as they are made, so field expressions and
 * column kinds are worked out against the definition so far. BuildInto copies the records into a
 * real query on a given database, Describe prints them as construction calls for reproducing a
 * failure, and ByHandSQL builds the expected SELECT from the descriptions alone.
 */
#include "OracleDefinition.h"

#include "OracleData.h"

#include "OQCriterionValue.h"
#include "OQEditing.h"
#include "OrvoQuery.h"

#include <QDate>

#include <random>

namespace {

class TDefinitionRandom {
public:
    explicit TDefinitionRandom(quint64 seed) : FEngine(seed) {}
    // Same remainder mapping as the data generator. Count must be positive.
    int Below(int count) { return int(FEngine() % quint64(count)); }
    int Between(int low, int high) { return low + Below(high - low + 1); }
    // True for draws 0 to percent-1 of 0 to 99, so Percent(20) holds for 20 of the 100 values.
    bool Percent(int percent) { return Below(100) < percent; }
    template <typename T>
    const T& Pick(const std::vector<T>& items) { return items.at(size_t(Below(int(items.size())))); }
    QString Pick(const QStringList& items) { return items.at(Below(int(items.size()))); }

private:
    std::mt19937_64 FEngine;
};

bool IsText(TFieldType kind) { return kind == TFieldType::ftString; }
bool IsNumber(TFieldType kind) { return orvoquery::IsNumberKind(kind); }

bool IsTotal(const QString& function)
{
    static const QStringList totals = {"SUM", "AVG", "COUNT", "MIN", "MAX"};
    return totals.contains(function);
}

// A stored value as a user types it into a value box.
QString Typed(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return value.toString();
    }
}

struct TPickedField {
    QString Alias;
    QString Name;
    TFieldType Kind;
};

class TGenerator {
public:
    // Seed and index are mixed into one engine seed, so each definition of a run comes from its
    // own sequence and can be made again from the same two numbers.
    TGenerator(quint64 seed, int index) : FRandom(seed * 1000003u + quint64(index))
    {
    }

    TOracleDefinition Make()
    {
        // The order matters: fields pick from the chosen tables, criteria may use the fields'
        // columns, and sorts pick among those columns.
        MakeTables();
        MakeFields();
        MakeCriteria();
        MakeSorts();
        FDefinition.Distinct = FRandom.Percent(20);
        return FDefinition;
    }

private:
    void MakeTables()
    {
        // Besides the related tables: orders twice (orders of the same
        // customer), and customers beside items with no link at all.
        static const std::vector<QStringList> sets = {{"C"}, {"O"}, {"I"}, {"C", "O"}, {"O", "I"}, {"C", "O", "I"},
                                                      {"C", "O"}, {"O", "I"}, {"C", "O", "I"}, {"O", "O2"},
                                                      {"C", "I"}};
        FAliases = FRandom.Pick(sets);
        for (const QString& alias : FAliases) {
            FDefinition.Tables.push_back(MakeTableRec(QString(), OracleTable(alias).Name, alias));
            // The scratch query gets the same tables under SQLite, so BuildFieldExpression and
            // ColumnKind can resolve aliases.
            AppendTableRecord(FScratch, QStringLiteral("SQLITE"), OracleTable(alias).Name, alias);
        }
        const auto link = [&](const QString& a, const QString& b, const QString& field, bool comparisons) {
            uint8_t kind = jkEqual;
            // One draw decides the kind: below 20 a left outer link, 20 to 34 a right outer one,
            // 35 to 44 a comparison when allowed, and otherwise equality.
            const int roll = FRandom.Below(100);
            if (roll < 20)
                kind = jkLeftOuter;
            else if (roll < 35)
                kind = jkRightOuter;
            else if (comparisons && roll < 45)
                kind = uint8_t(FRandom.Between(jkGreater, jkNotEqual));
            // Drawn either way, from a field of one table onto the other's.
            QString from = a;
            QString to = b;
            // Swapping the ends changes which table an outer link keeps, so both directions get
            // tested.
            if (FRandom.Percent(50))
                std::swap(from, to);
            FDefinition.Links.push_back(MakeLinkRec(kind, from, field, to, field));
        };
        // Comparisons other than equality only between customers and
        // orders: orders against items would give tens of thousands of
        // rows.
        if (FAliases.contains("C") && FAliases.contains("O"))
            link("C", "O", "CustNo", FAliases.size() == 2);
        if (FAliases.contains("O") && FAliases.contains("I"))
            link("O", "I", "OrderNo", false);
        if (FAliases.contains("O2"))
            link("O", "O2", "CustNo", false);
    }

    // Draws a table of the definition and one of its fields until the filter accepts the field's
    // kind. Each oracle table has an integer field, so the number-only filter always finds one.
    TPickedField PickField(const std::function<bool(TFieldType)>& allowed = {})
    {
        for (;;) {
            const QString alias = FRandom.Pick(FAliases);
            const TOracleTable& table = OracleTable(alias);
            const TFieldDef& field = table.Fields.at(FRandom.Below(int(table.Fields.size())));
            if (!allowed || allowed(field.DataType))
                return {alias, field.Name, field.DataType};
        }
    }

    void AddField(const TPickedField& field, const QString& function)
    {
        // The field record goes to the scratch query, so later criteria can resolve its column
        // name.
        const TOQFieldChoice choice = BuildFieldExpression(FScratch, field.Alias, field.Name, function);
        AppendFieldRecord(FScratch, choice.Expression, choice.ColumnName);
        // Fields and Columns grow together and stay aligned by index; ByHandSQL relies on this to
        // find a column's expression from its record.
        FDefinition.Fields.push_back(MakeFieldRec(choice.Expression, choice.ColumnName));
        FDefinition.Columns.push_back({field.Alias, field.Name, function});
        FColumns.push_back({choice.ColumnName, field, function});
    }

    void MakeFields()
    {
        // Two in five definitions use totals. The rest get one to four plain columns, texts now
        // and then through a text function.
        FTotals = FRandom.Percent(40);
        if (!FTotals) {
            const int count = FRandom.Between(1, 4);
            for (int i = 0; i < count; ++i) {
                const TPickedField field = PickField();
                QString function;
                if (IsText(field.Kind) && FRandom.Percent(30))
                    function = FRandom.Pick(QStringList{"UPPER", "LOWER", "TRIM", "SUBSTRING"});
                AddField(field, function);
            }
            return;
        }
        const int groups = FRandom.Between(0, 2);
        for (int i = 0; i < groups; ++i) {
            const TPickedField field = PickField();
            AddField(field, IsText(field.Kind) && FRandom.Percent(15) ? QStringLiteral("UPPER") : QString());
            // Each group column is also a column of the output, grouped by the column name it was
            // just given.
            FDefinition.Groups.push_back(MakeGroupRec(FColumns.back().Name));
        }
        const int totals = FRandom.Between(1, 2);
        for (int i = 0; i < totals; ++i) {
            const QString function = FRandom.Pick(QStringList{"SUM", "AVG", "COUNT", "MIN", "MAX"});
            const bool numbersOnly = function == QLatin1String("SUM") || function == QLatin1String("AVG");
            // PostgreSQL has no MIN or MAX of booleans.
            const bool count = function == QLatin1String("COUNT");
            AddField(PickField([numbersOnly, count](TFieldType kind) {
                         // SUM and AVG take numbers only, and only COUNT may take a boolean.
                         return (!numbersOnly || IsNumber(kind)) && (count || kind != TFieldType::ftBoolean);
                     }),
                     function);
        }
        // The groups in another order than the columns, now and then.
        if (FDefinition.Groups.size() == 2 && FRandom.Percent(30))
            std::swap(FDefinition.Groups[0], FDefinition.Groups[1]);
    }

    // Values of the field in the data, NULL left out.
    QVariantList Values(const TPickedField& field)
    {
        const TOracleTable& table = OracleTable(field.Alias);
        qsizetype column = 0;
        // The field must be one of the table's fields, or the search runs past the end.
        while (table.Fields.at(column).Name != field.Name)
            ++column;
        QVariantList values;
        for (const QVariantList& row : table.Rows) {
            if (!row.at(column).isNull())
                values.append(row.at(column));
        }
        return values;
    }

    // A value of the criterion's column as the user would type it, drawn
    // from the data: what the column shows for a row.
    QString DrawValue(const TPickedField& field, const QString& function)
    {
        // A COUNT criterion gets a small count, 0 to 6, instead of a value from the data.
        if (function == QLatin1String("COUNT"))
            return QString::number(FRandom.Between(0, 6));
        if (IsText(field.Kind) && function.isEmpty() && FRandom.Percent(10))
            return FRandom.Pick(QStringList{"/tmp/nothing.csv", ":NOALIAS:X", ":SQLITE:o_orders"});
        const QVariantList values = Values(field);
        const QVariant value = values.at(FRandom.Below(int(values.size())));
        if (function == QLatin1String("SUM"))
            return Typed(value.toDouble() * FRandom.Between(1, 4));
        QString text = Typed(value);
        // The value is changed as the column's function changes it, so that it can match a shown
        // row. SUBSTRING keeps 20 characters, as substr(..., 1, 20) does.
        if (function == QLatin1String("UPPER"))
            text = text.toUpper();
        else if (function == QLatin1String("LOWER"))
            text = text.toLower();
        else if (function == QLatin1String("SUBSTRING"))
            text = text.left(20);
        return text;
    }

    QString DrawPattern(const TPickedField& field, const QString& function)
    {
        const QString text = DrawValue(field, function);
        // Four shapes, drawn evenly. With "Kestrel": a prefix of 1 to 3 characters such as "Ke%",
        // two characters from anywhere such as "%st%", one character made a wildcard such as
        // "Kes_rel", or the text itself.
        switch (FRandom.Below(4)) {
        case 0: return text.left(FRandom.Between(1, 3)) + u'%';
        case 1: return u'%' + text.mid(FRandom.Below(int(text.size())), 2) + u'%';
        case 2: {
            QString one = text;
            one[FRandom.Below(int(one.size()))] = u'_';
            return one;
        }
        default: return text;
        }
    }

    void MakeCriteria()
    {
        // Zero to three criteria, with one and two more often than none or three.
        const int count = FRandom.Pick(std::vector<int>{0, 1, 1, 1, 2, 2, 2, 3, 3});
        std::vector<bool> onTotals;
        for (int i = 0; i < count; ++i) {
            // An output column, a field of a table, or (with totals) a total.
            QString name;
            TPickedField field;
            QString function;
            const int roll = FRandom.Below(100);
            // Less than 45 of 100 draws, when some output column exists, pick that column by its
            // name, function included. Otherwise a bare qualified field is picked, with no
            // function.
            if (roll < 45 && !FColumns.empty()) {
                const TColumn& column = FRandom.Pick(FColumns);
                name = column.Name;
                field = column.Field;
                function = column.Function;
            } else {
                field = PickField();
                name = QualifiedField(field.Alias, field.Name);
            }
            uint8_t command = uint8_t(FRandom.Between(cmEqual, cmNotLike));
            const bool minOrMax = function == QLatin1String("MIN") || function == QLatin1String("MAX");
            // Counts as text when the field is text and the column has no total or has MIN or MAX,
            // which keep the field's kind. A COUNT or SUM of a text is not text.
            const bool text = IsText(field.Kind) && (function.isEmpty() || !IsTotal(function) || minOrMax);
            // LIKE is a test of texts; on a number, PostgreSQL refuses it.
            if ((command == cmLike || command == cmNotLike) && !text)
                command = cmEqual;
            // The kind comes from the scratch query's view of the name, so a total column gives
            // the kind of its result.
            const TFieldType kind = ColumnKind(FScratch, name, OracleFieldKind);
            QString value1;
            QString value2;
            QStringList inItems;
            switch (command) {
            case cmIsNull:
            case cmIsNotNull: break;
            case cmLike:
            case cmNotLike: value1 = DrawPattern(field, function); break;
            case cmBetween:
            case cmBetweenOrEqual:
                value1 = DrawValue(field, function);
                value2 = DrawValue(field, function);
                break;
            case cmIn: {
                QStringList items;
                const int n = FRandom.Between(1, 3);
                for (int k = 0; k < n; ++k)
                    items.append(DrawValue(field, function));
                // The values are typed into one box joined by commas, and also kept apart for the
                // expected SQL.
                value1 = items.join(QStringLiteral(", "));
                inItems = items;
                break;
            }
            default: value1 = DrawValue(field, function); break;
            }
            TOracleCondition condition{{field.Alias, field.Name, function}, command, {}, value2, kind,
                                       IsTotal(function)};
            if (command == cmIn)
                condition.Values = inItems;
            else if (!value1.isEmpty())
                condition.Values = {value1};
            FDefinition.Conditions.push_back(condition);
            // Now and then a text is typed as the literal itself, which
            // stays as typed.
            if (IsText(kind) && command != cmIn && !value1.isEmpty() && FRandom.Percent(10))
                value1 = u'\'' + QString(value1).replace(u'\'', QLatin1String("''")) + u'\'';
            FDefinition.Criteria.push_back(MakeCriteriaRec(name, command, CriterionValueText(value1, kind, command),
                                                           CriterionValueText(value2, kind, cmEqual),
                                                           FRandom.Percent(35) ? cwOr : cwAnd));
            onTotals.push_back(IsTotal(function));
        }
        // Criteria on totals go into HAVING and the others into WHERE,
        // joined by AND: the editor refuses an OR between the two kinds.
        if (std::find(onTotals.begin(), onTotals.end(), true) != onTotals.end() &&
            std::find(onTotals.begin(), onTotals.end(), false) != onTotals.end()) {
            // With both kinds present every connector becomes AND, so no OR joins a HAVING
            // criterion to a WHERE one.
            for (TOQCriteriaRec& criterion : FDefinition.Criteria)
                criterion.CriteriaWith = cwAnd;
        }
        if (!FDefinition.Criteria.empty())
            FDefinition.Criteria.front().CriteriaWith = cwAnd;
    }

    void MakeSorts()
    {
        // Never more sorts than columns. A column drawn a second time is skipped, so fewer sorts
        // than the count may result.
        const int count = std::min<int>(FRandom.Pick(std::vector<int>{0, 0, 1, 1, 2, 3}), int(FColumns.size()));
        QStringList used;
        for (int i = 0; i < count; ++i) {
            const QString& name = FRandom.Pick(FColumns).Name;
            if (used.contains(name))
                continue;
            used.append(name);
            FDefinition.Sorts.push_back(MakeSortRec(FRandom.Percent(40) ? sdDescending : sdAscending, name));
        }
    }

    struct TColumn {
        QString Name;
        TPickedField Field;
        QString Function;
    };

    // One engine serves all the draws, in the order that Make calls its steps.
    TDefinitionRandom FRandom;
    TOracleDefinition FDefinition;
    // Holds table and field records only, for resolving names and kinds. It is never opened.
    TOrvoQuery FScratch;
    QStringList FAliases;
    // Name, field and function of each output column, in order, for criteria and sorts to draw
    // from.
    std::vector<TColumn> FColumns;
    bool FTotals = false;
};

QString Quoted(const QString& text)
{
    QString quoted = text;
    // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes are
    // not doubled again: a"b becomes "a\"b".
    quoted.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    return u'"' + quoted + u'"';
}

} // namespace

void TOracleDefinition::BuildInto(TOrvoQuery& query, const QString& database) const
{
    for (const TOQTableRec& table : Tables) {
        // Tables are rebuilt with the given database, so one definition runs against any engine.
        // The other records are added as stored.
        const TOQTableRec rec = MakeTableRec(database, table.TableName.Text(), table.Alias.Text());
        query.OQTables().Add(&rec);
    }
    for (const auto& rec : Links)
        query.OQTableLinks().Add(&rec);
    for (const auto& rec : Fields)
        query.OQFields().Add(&rec);
    for (const auto& rec : Criteria)
        query.OQCriterias().Add(&rec);
    for (const auto& rec : Groups)
        query.OQGroups().Add(&rec);
    for (const auto& rec : Sorts)
        query.OQSorts().Add(&rec);
    // The Distinct draw is passed to SetDuplicate.
    query.SetDuplicate(Distinct);
}

QString TOracleDefinition::Describe() const
{
    // Names in order of the kinds' values. The remainder by the table size keeps any stored value
    // inside the table.
    static const char* const joins[] = {"jkEqual", "jkGreater", "jkLess", "jkGreaterOrEqual",
                                        "jkLessOrEqual", "jkNotEqual", "jkLeftOuter", "jkRightOuter"};
    static const char* const commands[] = {"cmNone", "cmEqual", "cmNotEqual", "cmLess", "cmLessOrEqual",
                                           "cmGreater", "cmGreaterOrEqual", "cmBetween", "cmBetweenOrEqual",
                                           "cmIsNotNull", "cmIsNull", "cmIn", "cmLike", "cmNotLike"};
    QStringList lines;
    for (const auto& t : Tables)
        lines.append(QStringLiteral("MakeTableRec(database, %1, %2)")
                         .arg(Quoted(t.TableName.Text()), Quoted(t.Alias.Text())));
    for (const auto& l : Links)
        lines.append(QStringLiteral("MakeLinkRec(%1, %2, %3, %4, %5)")
                         .arg(QLatin1String(joins[l.JoinKind % 8]), Quoted(l.FromAlias.Text()),
                              Quoted(l.FromField.Text()),
                              Quoted(l.ToAlias.Text()), Quoted(l.ToField.Text())));
    for (const auto& f : Fields)
        lines.append(QStringLiteral("MakeFieldRec(%1, %2)")
                         .arg(Quoted(f.SelectExpr.Text()), Quoted(f.ColumnName.Text())));
    // A nonzero CriteriaWith prints as cwOr, and a nonzero Direction prints as sdDescending below.
    for (const auto& c : Criteria)
        lines.append(QStringLiteral("MakeCriteriaRec(%1, %2, %3, %4, %5)")
                         .arg(Quoted(c.FieldName.Text()), QLatin1String(commands[c.Command % 14]),
                              Quoted(c.Value1.Text()), Quoted(c.Value2.Text()),
                              c.CriteriaWith ? QStringLiteral("cwOr") : QStringLiteral("cwAnd")));
    for (const auto& g : Groups)
        lines.append(QStringLiteral("MakeGroupRec(%1)").arg(Quoted(g.ColumnName.Text())));
    for (const auto& s : Sorts)
        lines.append(QStringLiteral("MakeSortRec(%1, %2)")
                         .arg(s.Direction ? QStringLiteral("sdDescending") : QStringLiteral("sdAscending"),
                              Quoted(s.ColumnName.Text())));
    if (Distinct)
        lines.append(QStringLiteral("SetDuplicate(true)"));
    return lines.join(u'\n');
}

namespace {

QString ByHandExpression(const TOracleColumn& column)
{
    // Writes the field as its alias and its quoted name, wrapped in the function when there is
    // one: C."Company", or UPPER(C."Company").
    const QString field = column.Alias + QStringLiteral(".\"") + column.Field + u'"';
    if (column.Function.isEmpty())
        return field;
    if (column.Function == QLatin1String("SUBSTRING"))
        return QStringLiteral("substr(%1, 1, 20)").arg(field);
    return column.Function + u'(' + field + u')';
}

QString ByHandLiteral(const QString& typed, TFieldType kind, bool pattern)
{
    // Booleans are typed "True" or "False" and written as TRUE or FALSE.
    if (kind == TFieldType::ftBoolean)
        return typed.toUpper();
    // A number is written as typed, but a LIKE pattern on it is quoted as a text.
    if (orvoquery::IsNumberKind(kind) && !pattern)
        return typed;
    return u'\'' + QString(typed).replace(u'\'', QLatin1String("''")) + u'\'';
}

QString ByHandCondition(const TOracleCondition& c)
{
    const QString e = ByHandExpression(c.Column);
    const QString v1 = ByHandLiteral(c.Values.value(0), c.Kind, c.Command == cmLike || c.Command == cmNotLike);
    const QString v2 = ByHandLiteral(c.Value2, c.Kind, false);
    switch (c.Command) {
    case cmEqual: return e + QStringLiteral(" = ") + v1;
    case cmNotEqual: return e + QStringLiteral(" <> ") + v1;
    case cmLess: return e + QStringLiteral(" < ") + v1;
    case cmLessOrEqual: return e + QStringLiteral(" <= ") + v1;
    case cmGreater: return e + QStringLiteral(" > ") + v1;
    case cmGreaterOrEqual: return e + QStringLiteral(" >= ") + v1;
    // cmBetween leaves out both ends and cmBetweenOrEqual includes them. Each end is written on
    // its own side of the AND.
    case cmBetween: return QStringLiteral("(%1 > %2 AND %1 < %3)").arg(e, v1, v2);
    case cmBetweenOrEqual: return QStringLiteral("(%1 >= %2 AND %1 <= %3)").arg(e, v1, v2);
    case cmIsNotNull: return e + QStringLiteral(" IS NOT NULL");
    case cmIsNull: return e + QStringLiteral(" IS NULL");
    case cmIn: {
        QStringList items;
        for (const QString& item : c.Values)
            items.append(ByHandLiteral(item, c.Kind, false));
        return e + QStringLiteral(" IN (") + items.join(QStringLiteral(", ")) + u')';
    }
    case cmLike: return e + QStringLiteral(" LIKE ") + v1;
    case cmNotLike: return e + QStringLiteral(" NOT LIKE ") + v1;
    // Any other command gives an always-true condition.
    default: return QStringLiteral("1");
    }
}

// The conditions of one kind in their order, each joined to the one
// before by its own AND or OR, under SQL's precedence.
QString ByHandConditions(const TOracleDefinition& d, bool onTotals)
{
    QString text;
    for (size_t i = 0; i < d.Conditions.size(); ++i) {
        // Conditions and Criteria were pushed together, so index i of each belongs to the same
        // criterion.
        if (d.Conditions[i].OnTotal != onTotals)
            continue;
        // The first condition of this kind gets no connector, even when its criterion's own is OR.
        if (!text.isEmpty())
            text += d.Criteria[i].CriteriaWith ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        // Each condition is put in parentheses, but nothing is grouped across them. AND binds
        // tighter than OR, so "a OR b AND c" reads as a OR (b AND c).
        text += u'(' + ByHandCondition(d.Conditions[i]) + u')';
    }
    return text;
}

} // namespace

QString TOracleDefinition::ByHandSQL() const
{
    // Operators in the same order as the link kinds listed in Describe, indexed by the kind for
    // every link that is not outer.
    static const char* const comparisons[] = {" = ", " > ", " < ", " >= ", " <= ", " <> "};
    QStringList columns;
    for (size_t i = 0; i < Columns.size(); ++i)
        columns.append(ByHandExpression(Columns[i]));
    // The tables one after another, each joined to one before it by its
    // link: an outer link keeps the rows of the table at its From end
    // (left) or its To end (right).
    QString from;
    QStringList placed;
    for (const TOQTableRec& table : Tables) {
        const QString alias = table.Alias.Text();
        const QString name = table.TableName.Text() + u' ' + alias;
        // The first table opens the FROM list. Each later one is joined by every link to a table
        // already placed.
        if (placed.isEmpty()) {
            from = name;
            placed.append(alias);
            continue;
        }
        bool linked = false;
        for (const TOQLinkRec& link : Links) {
            const QString a = link.FromAlias.Text();
            const QString b = link.ToAlias.Text();
            if (!((a == alias && placed.contains(b)) || (b == alias && placed.contains(a))))
                continue;
            // An outer link always compares with equality. Its kind only says which end keeps its
            // rows.
            const bool outer = link.JoinKind == jkLeftOuter || link.JoinKind == jkRightOuter;
            const QString condition = a + QStringLiteral(".\"") + link.FromField.Text() + u'"'
                                      + QLatin1String(outer ? " = " : comparisons[link.JoinKind])
                                      + b + QStringLiteral(".\"") + link.ToField.Text() + u'"';
            QString join = QStringLiteral(" JOIN ");
            if (outer) {
                // A left outer link keeps its From end and a right outer one its To end. When the
                // kept table is the one being added it stands on the right, so RIGHT JOIN. For
                // example, with C placed first, a left link from O to C gives C RIGHT JOIN
                // o_orders O.
                const QString kept = link.JoinKind == jkLeftOuter ? a : b;
                join = kept == alias ? QStringLiteral(" RIGHT JOIN ") : QStringLiteral(" LEFT JOIN ");
            }
            from += join + name + QStringLiteral(" ON ") + condition;
            linked = true;
        }
        if (!linked)
            from += QStringLiteral(", ") + name;
        placed.append(alias);
    }
    QString sql = QStringLiteral("SELECT ") + (Distinct ? QStringLiteral("DISTINCT ") : QString())
                  + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from;
    const QString where = ByHandConditions(*this, false);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    QStringList groups;
    for (const TOQGroupRec& group : Groups) {
        for (size_t i = 0; i < Fields.size(); ++i) {
            // A group names an output column. Its expression is written out, taken from the column
            // at the same index.
            if (Fields[i].ColumnName.Text() == group.ColumnName.Text())
                groups.append(ByHandExpression(Columns[i]));
        }
    }
    if (!groups.isEmpty())
        sql += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
    const QString having = ByHandConditions(*this, true);
    if (!having.isEmpty())
        sql += QStringLiteral(" HAVING ") + having;
    QStringList sorts;
    for (const TOQSortRec& sort : Sorts) {
        for (size_t i = 0; i < Fields.size(); ++i) {
            if (Fields[i].ColumnName.Text() == sort.ColumnName.Text())
                sorts.append(QString::number(i + 1)
                             + (sort.Direction ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
        }
    }
    if (!sorts.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + sorts.join(QStringLiteral(", "));
    return sql;
}

TOracleDefinition MakeOracleDefinition(quint64 seed, int index)
{
    // Each call builds a new generator, so the result depends only on the seed and the index.
    return TGenerator(seed, index).Make();
}
