/*
 * Builds the demonstration definition shared by the tests, gives the SQL text it is expected to
 * produce, and turns any list's stored data into bytes. BuildDemonstration adds the tables first,
 * then a link and fields naming their aliases, and last the sorts naming the fields' column names.
 */
#include "DemoDefinition.h"

#include "Stream.h"

#include <QBuffer>

void BuildDemonstration(TOrvoQuery& query)
{
    const TOQTableRec tables[] = {
        MakeTableRec("DBDEMOS", "CUSTOMER", "CUSTOMER"),
        MakeTableRec("DBDEMOS", "ORDERS", "ORDERS"),
    };
    // Add copies each record, as the list tests check, so the local array may end with the
    // function.
    for (const auto& r : tables)
        query.OQTables().Add(&r);
    // Aliases and fields must match the two tables above. jkEqual gives the "=" of the WHERE line.
    const auto link = MakeLinkRec(jkEqual, "CUSTOMER", "CustNo", "ORDERS", "CustNo");
    query.OQTableLinks().Add(&link);
    const TOQFieldRec fields[] = {
        MakeFieldRec("CUSTOMER.'CustNo'", "CustNo"),
        MakeFieldRec("ORDERS.'OrderNo'", "OrderNo"),
        MakeFieldRec("CUSTOMER.'Company'", "Company"),
        MakeFieldRec("ORDERS.'ItemsTotal'", "ItemsTotal"),
    };
    for (const auto& r : fields)
        query.OQFields().Add(&r);
    // Sorts name the column names given to the fields, which ORDER BY uses as labels.
    const TOQSortRec sorts[] = {MakeSortRec(sdAscending, "CustNo"), MakeSortRec(sdAscending, "OrderNo")};
    for (const auto& r : sorts)
        query.OQSorts().Add(&r);
}

QStringList DemonstrationSQL()
{
    return {
        "SELECT DISTINCT",
        "\tCUSTOMER.'CustNo' AS CustNo,",
        "\tORDERS.'OrderNo' AS OrderNo,",
        "\tCUSTOMER.'Company' AS Company,",
        "\tORDERS.'ItemsTotal' AS ItemsTotal",
        "FROM",
        "\t':DBDEMOS:CUSTOMER' CUSTOMER,",
        "\t':DBDEMOS:ORDERS' ORDERS",
        "WHERE",
        "\t(CUSTOMER.'CustNo' = ORDERS.'CustNo')",
        "ORDER BY",
        "\tCustNo ASC,",
        "\tOrderNo ASC",
    };
}

// Writes the list's data through a TStream into an in-memory buffer and returns the bytes. The
// list tests read them back and compare sizes and headers.
QByteArray StoredBlock(const TOQList& list)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TStream stream(buffer);
    list.WriteData(stream);
    return buffer.data();
}
