/*
 * Builds the demo's three query definitions, each on top of the one before. BuildOrderUS runs
 * BuildOrderList and then adds a Country field and a criterion on it. BuildOrderUS5000 runs
 * BuildOrderUS and then adds a criterion on ItemsTotal. BuildOrderList clears the definition
 * first, so each builder starts from an empty definition whatever the query held. Each record is
 * made as a local value and handed to its list's Add by address.
 */
#include "DemoQueries.h"

#include "OrvoQuery.h"

void BuildOrderList(TOrvoQuery& query)
{
    query.ClearDefinition();
    query.SetDuplicate(true);
    const auto customer = MakeTableRec(QStringLiteral("DBDEMOS"), QStringLiteral("CUSTOMER"),
                                       QStringLiteral("CUSTOMER"));
    const auto orders = MakeTableRec(QStringLiteral("DBDEMOS"), QStringLiteral("ORDERS"),
                                     QStringLiteral("ORDERS"));
    query.OQTables().Add(&customer);
    query.OQTables().Add(&orders);
    const auto link = MakeLinkRec(jkEqual, QStringLiteral("CUSTOMER"), QStringLiteral("CustNo"),
                                  QStringLiteral("ORDERS"), QStringLiteral("CustNo"));
    query.OQTableLinks().Add(&link);
    // Each pair is the column as the SQL names it (table, then quoted column) and the name the
    // field goes by; the sorts and criteria below refer to fields by that second name.
    const QStringList fields[] = {
        {QStringLiteral("CUSTOMER.'CustNo'"), QStringLiteral("CustNo")},
        {QStringLiteral("ORDERS.'OrderNo'"), QStringLiteral("OrderNo")},
        {QStringLiteral("CUSTOMER.'Company'"), QStringLiteral("Company")},
        {QStringLiteral("ORDERS.'ItemsTotal'"), QStringLiteral("ItemsTotal")},
    };
    for (const QStringList& field : fields) {
        const auto record = MakeFieldRec(field.at(0), field.at(1));
        query.OQFields().Add(&record);
    }
    for (const char* column : {"CustNo", "OrderNo"}) {
        const auto sort = MakeSortRec(sdAscending, QString::fromLatin1(column));
        query.OQSorts().Add(&sort);
    }
}

void BuildOrderUS(TOrvoQuery& query)
{
    BuildOrderList(query);
    const auto country = MakeFieldRec(QStringLiteral("CUSTOMER.'Country'"), QStringLiteral("Country"));
    query.OQFields().Add(&country);
    // The value is SQL text, hence the quotes around US; the 5000 below is a bare number.
    const auto inUS = MakeCriteriaRec(QStringLiteral("Country"), cmEqual, QStringLiteral("'US'"));
    query.OQCriterias().Add(&inUS);
}

void BuildOrderUS5000(TOrvoQuery& query)
{
    BuildOrderUS(query);
    // cwAnd joins this criterion to the US one; the first criterion is given no joining word.
    const auto atLeast5000 =
        MakeCriteriaRec(QStringLiteral("ItemsTotal"), cmGreaterOrEqual, QStringLiteral("5000"),
                        QString(), cwAnd);
    query.OQCriterias().Add(&atLeast5000);
}
