#include "QtPrinters.h"

#include "OQLinkProposals.h"

#include <gtest/gtest.h>

namespace {

// A table of the schema below: "Name int" or "Name text" for each field,
// the key's fields marked with a star.
TOQKeyedTable Table(const QString& name, const QStringList& fields, const QList<TForeignKey>& foreignKeys = {},
                    const QString& database = QStringLiteral("SHOP"))
{
    TOQKeyedTable table{name, database, name, {}, {}};
    for (const QString& field : fields) {
        QString fieldName = field.section(u' ', 0, 0);
        if (fieldName.endsWith(u'*')) {
            fieldName.chop(1);
            table.Keys.PrimaryKey.append(fieldName);
        }
        const QString kind = field.section(u' ', 1);
        table.Fields.append({fieldName, kind == QLatin1String("int") ? TFieldType::ftInteger : TFieldType::ftString});
    }
    table.Keys.ForeignKeys = foreignKeys;
    return table;
}

// A shop's tables as databases declare them, and as many are only named.
const QList<TOQKeyedTable>& Schema()
{
    static const QList<TOQKeyedTable> schema = {
        Table("Customers", {"CustomerID* int", "Name text"}),
        Table("CustomerArchive", {"CustomerID* int", "Name text"}),
        Table("Orders", {"OrderID* int", "CustomerID int", "ShipVia int"}, {{{"ShipVia"}, "Shippers", {"ShipperID"}}}),
        Table("Invoices", {"InvoiceNo* int", "customerid int"}),
        Table("Shippers", {"ShipperID* int", "Name text"}),
        Table("Parts", {"PartNo* int", "Name text"}),
        Table("Items", {"OrderID* int", "PartNo* int", "Qty int"}, {{{"OrderID"}, "Orders", {"OrderID"}}}),
        Table("Labels", {"PartNo text", "Text text"}),
        Table("Wide", {"id* int", "a text"}),
        Table("Archive2024", {"id* int", "b text"}),
        Table("Tags", {"id* int", "Tag* text"}),
        Table("Airports", {"Code* text", "Name text"}),
        Table("Flights", {"FlightNo* int", "Origin text", "Destination text"},
              {{{"Origin"}, "Airports", {"Code"}}, {{"Destination"}, "Airports", {"Code"}}}),
        Table("Employees", {"EmpNo* int", "DeptNo int", "Manager int"}, {{{"Manager"}, "Employees", {"EmpNo"}}}),
        Table("Departments", {"DeptNo* int", "EmpNo int"}),
        Table("Customers", {"CustomerID* int", "Name text"}, {}, "ELSEWHERE"),
    };
    return schema;
}

// A table of the schema under Alias ("E2=Employees"), of the database
// named after a colon ("Customers:ELSEWHERE").
TOQKeyedTable Named(const QString& spec)
{
    const QString alias = spec.contains(u'=') ? spec.section(u'=', 0, 0) : QString();
    const QString rest = spec.section(u'=', -1);
    const QString name = rest.section(u':', 0, 0);
    const QString database = rest.contains(u':') ? rest.section(u':', 1) : QStringLiteral("SHOP");
    for (TOQKeyedTable table : Schema()) {
        if (table.TableName == name && table.Database == database) {
            if (!alias.isEmpty())
                table.Alias = alias;
            return table;
        }
    }
    ADD_FAILURE() << "no table " << spec.toStdString();
    return {};
}

// The links proposed, as "From.Field = To.Field".
QStringList Proposed(const QList<TOQKeyedTable>& tables, const TOQKeyedTable& added, TOQLinkProposals choice)
{
    QStringList links;
    for (const TOQProposedLink& link : ProposeLinks(tables, added, choice))
        links.append(QStringLiteral("%1.%2 = %3.%4").arg(link.FromAlias, link.FromField, link.ToAlias, link.ToField));
    return links;
}

} // namespace

TEST(LinkProposalsTest, OnlyKeysThatSayWhichJoinIsMeantAreProposed)
{
    const auto names = TOQLinkProposals::KeysAndNames;
    const struct {
        const char* What;
        QStringList Present;
        QString Added;
        TOQLinkProposals Choice;
        QStringList Links;
    } cases[] = {
        {"a field named after the other's key, either way", {"Customers"}, "Orders", names,
         {"Customers.CustomerID = Orders.CustomerID"}},
        {"", {"Orders"}, "Customers", names, {"Orders.CustomerID = Customers.CustomerID"}},
        {"letter case aside", {"Customers"}, "Invoices", names, {"Customers.CustomerID = Invoices.customerid"}},
        {"a declared key, either way", {"Orders"}, "Shippers", names, {"Orders.ShipVia = Shippers.ShipperID"}},
        {"", {"Shippers"}, "Orders", names, {"Shippers.ShipperID = Orders.ShipVia"}},
        {"keys only: the declared ones", {"Customers", "Shippers"}, "Orders", TOQLinkProposals::DeclaredKeys,
         {"Shippers.ShipperID = Orders.ShipVia"}},
        {"none", {"Customers", "Shippers"}, "Orders", TOQLinkProposals::None, {}},
        // A part of a key of several fields refers; a declared key makes
        // the name's link once, not twice.
        {"a key's part", {"Parts", "Orders"}, "Items", names,
         {"Parts.PartNo = Items.PartNo", "Orders.OrderID = Items.OrderID"}},
        {"kinds that differ", {"Parts"}, "Labels", names, {}},
        // Two tables keyed by one name are two sets of rows.
        {"keys of one name", {"Wide"}, "Archive2024", names, {}},
        {"", {"Customers"}, "CustomerArchive", names, {}},
        {"", {"Wide", "Archive2024"}, "Tags", names, {}},
        // A name several tables are keyed by names none of them.
        {"a key of several tables", {"Customers", "CustomerArchive"}, "Orders", names, {}},
        {"", {"Wide"}, "Tags", names, {"Wide.id = Tags.id"}},
        // Several candidates between two tables: the user picks one.
        {"two keys to one table", {"Airports"}, "Flights", names, {}},
        {"fields named after each other's key", {"Departments"}, "Employees", names, {}},
        {"a table's key to itself", {"E1=Employees"}, "E2=Employees", names, {"E1.EmpNo = E2.Manager"}},
        {"another database", {"Customers:ELSEWHERE"}, "Orders", names, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        SCOPED_TRACE(c.Added.toStdString());
        QList<TOQKeyedTable> tables;
        for (const QString& spec : c.Present)
            tables.append(Named(spec));
        const TOQKeyedTable added = Named(c.Added);
        // The added table listed with the others is passed over.
        tables.append(added);
        EXPECT_EQ(Proposed(tables, added, c.Choice), c.Links);
    }
}

// Sixty tables keyed id, one after the other: no two are joined, and the
// one that does name another's key is joined to it alone.
TEST(LinkProposalsTest, ManyTablesKeyedByOneNameAreNotJoined)
{
    QList<TOQKeyedTable> tables{Named("Customers")};
    for (int i = 0; i < 60; ++i) {
        TOQKeyedTable table = Table(QStringLiteral("T%1").arg(i), {"id* int", "Name text"});
        EXPECT_EQ(Proposed(tables, table, TOQLinkProposals::KeysAndNames), QStringList()) << i;
        tables.append(table);
    }
    EXPECT_EQ(Proposed(tables, Named("Orders"), TOQLinkProposals::KeysAndNames),
              QStringList({"Customers.CustomerID = Orders.CustomerID"}));
}
