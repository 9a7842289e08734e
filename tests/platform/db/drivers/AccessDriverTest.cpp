#include "QtPrinters.h"

#include "Cursor.h"
#include "DataSetRows.h"
#include "Driver.h"
#include "Exception.h"
#include "Field.h"
#include "OrvoQuery.h"
#include "Query.h"
#include "Session.h"
#include "Table.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvoquery;

namespace {

// Public test databases kept outside the repository and read in place:
// nwind.mdb (Jet 3, related tables with memos and pictures),
// DateTestDatabase.mdb (Jet 4, dates far from today) and
// ASampleDatabase.accdb (Access 2007 and later).
const QString AccessFiles = QStringLiteral(OQ_TEST_ACCESS_DIR);

// A session with one alias per test database.
class AccessDriverTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(QDir(AccessFiles).filePath("nwind.mdb")))
            GTEST_SKIP() << "no Access test files in " << AccessFiles.toStdString();
        Session.AddAlias("NWIND", "MSACCESS", {{"path", QDir(AccessFiles).filePath("nwind.mdb")}});
        Session.AddAlias("DATES", "MSACCESS", {{"path", QDir(AccessFiles).filePath("DateTestDatabase.mdb")}});
        Session.AddAlias("ASSETS", "MSACCESS", {{"path", QDir(AccessFiles).filePath("ASampleDatabase.accdb")}});
    }

    void OpenTable(TTable& table, const QString& database, const QString& name)
    {
        table.SetDBSession(&Session);
        table.SetDatabaseName(database);
        table.SetTableName(name);
        table.Open();
    }

    TSession Session;
};

} // namespace

TEST_F(AccessDriverTest, TablesAreTheUserTablesAndSystemTablesOnlyWhenAsked)
{
    EXPECT_EQ(Session.GetTableNames("NWIND"),
              (QStringList{"Categories", "Customers", "Employees", "Order Details", "Orders", "Products", "Shippers",
                           "Suppliers", "Umsätze"}));
    EXPECT_EQ(Session.GetTableNames("NWIND", "o*"), (QStringList{"Order Details", "Orders"}));
    EXPECT_EQ(Session.GetTableNames("DATES"), QStringList{"DateTest"});
    EXPECT_EQ(Session.GetTableNames("ASSETS"), QStringList{"Asset Items"});
    const QStringList all = Session.GetTableNames("NWIND", "*", false, true);
    EXPECT_TRUE(all.contains("MSysObjects")) << all.join(", ").toStdString();
    EXPECT_TRUE(all.contains("Orders"));
}

TEST_F(AccessDriverTest, FieldsTakeTheKindOfTheirAccessType)
{
    const struct {
        const char* Database;
        const char* Table;
        const char* Field;
        TFieldType Type;
        int Size;
    } cases[] = {
        {"NWIND", "Orders", "OrderID", TFieldType::ftInteger, 0},
        {"NWIND", "Orders", "CustomerID", TFieldType::ftString, 5},
        {"NWIND", "Orders", "OrderDate", TFieldType::ftDateTime, 0},
        {"NWIND", "Orders", "Freight", TFieldType::ftCurrency, 0},
        {"NWIND", "Order Details", "Quantity", TFieldType::ftSmallint, 0},
        {"NWIND", "Order Details", "Discount", TFieldType::ftFloat, 0},
        {"NWIND", "Products", "Discontinued", TFieldType::ftBoolean, 0},
        {"NWIND", "Categories", "Description", TFieldType::ftMemo, 0},
        {"NWIND", "Categories", "Picture", TFieldType::ftBytes, 0},
        // Jet 4 keeps texts as UCS-2: the size is still in characters.
        {"DATES", "DateTest", "ShortTextCol", TFieldType::ftString, 255},
        {"ASSETS", "Asset Items", "Cost", TFieldType::ftCurrency, 0},
        {"ASSETS", "Asset Items", "Warranty", TFieldType::ftInteger, 0},
    };
    for (const auto& c : cases) {
        TTable table;
        OpenTable(table, c.Database, c.Table);
        const TField* field = table.FindField(c.Field);
        ASSERT_NE(field, nullptr) << c.Table << "." << c.Field;
        EXPECT_EQ(field->DataType(), c.Type) << c.Table << "." << c.Field;
        EXPECT_EQ(field->Size(), c.Size) << c.Table << "." << c.Field;
    }
}

TEST_F(AccessDriverTest, RowsReadBackWithTheirValuesAndNulls)
{
    TTable orders;
    OpenTable(orders, "NWIND", "orders"); // letter case ignored, as in Access
    EXPECT_EQ(DataSetRows(orders).size(), 830);
    orders.First();
    EXPECT_EQ(orders.FieldByName("OrderID")->Value(), QVariant(10330));
    EXPECT_EQ(orders.FieldByName("OrderDate")->Value(), QVariant(QDateTime(QDate(1994, 11, 16), QTime(0, 0))));
    EXPECT_EQ(orders.FieldByName("Freight")->Value(), QVariant(12.75));
    EXPECT_EQ(orders.FieldByName("ShipAddress")->AsString(), "Carrera 52 con Ave. Bolívar #65-98 Llano Largo");
    orders.Next();
    EXPECT_TRUE(orders.FieldByName("ShipRegion")->IsNull());

    // Memos and pictures longer than a page are read whole.
    TTable employees;
    OpenTable(employees, "NWIND", "Employees");
    const QString notes = employees.FieldByName("Notes")->AsString();
    EXPECT_EQ(notes.size(), 175);
    EXPECT_TRUE(notes.endsWith("a member of Toastmasters International.")) << notes.toStdString();
    const QByteArray photo = employees.FieldByName("Photo")->Value().toByteArray();
    EXPECT_EQ(photo.size(), 21626);
    EXPECT_EQ(photo.left(8).toHex(), "151c2f0002000000");

    // Dates beyond what the C library's calendar covers keep their year.
    TTable dates;
    OpenTable(dates, "DATES", "DateTest");
    EXPECT_EQ(DataSetRows(dates).mid(0, 4),
              (QStringList{
                  "1|2021-12-02 00:00:00|2021-12-02 00:00:00|2021-12-02 00:00:00|Hello|Hello",
                  "2|9999-01-01 00:00:00|9999-01-01 00:00:00|9999-01-01 00:00:00|Year 9999|Year 1999",
                  "3|1898-01-01 00:00:00|1899-01-01 00:00:00|1900-01-01 00:00:00|Pre-1900 years|"
                  "Pre-1900 years",
                  "4|0632-01-01 00:00:00|0633-01-01 00:00:00|0634-01-01 00:00:00|Pre-1000 years|"
                  "Pre-1000 years",
              }));

    TTable assets;
    OpenTable(assets, "ASSETS", "Asset Items");
    EXPECT_EQ(DataSetRows(assets).first(),
              QString("30050|Computer Hardware|GEO Rocket|220ZX|Computer|Sales|344-667|1997-09-02 00:00:00|1995.5|12|A|"
              "44577|-"));
}

namespace {

// The number of orders of each country, the most first.
void OrdersPerCountry(TOrvoQuery& q)
{
    const auto link = MakeLinkRec(jkLeftOuter, "CUSTOMER", "CustomerID", "ORDERS", "CustomerID");
    q.OQTableLinks().Add(&link);
    for (const auto& f : {MakeFieldRec("CUSTOMER.'Country'", "Country"), MakeFieldRec("COUNT (ORDERS.'OrderID')", "Orders")})
        q.OQFields().Add(&f);
    const auto group = MakeGroupRec("Country");
    q.OQGroups().Add(&group);
    for (const auto& s : {MakeSortRec(sdDescending, "Orders"), MakeSortRec(sdAscending, "Country")})
        q.OQSorts().Add(&s);
}

} // namespace

TEST_F(AccessDriverTest, GeneratedBracketSQLRunsAgainstTheFile)
{
    const struct {
        const char* Name;
        std::function<void(TOrvoQuery&)> Build;
        QStringList Rows;
    } cases[] = {
        {"join with criteria",
         [](TOrvoQuery& q) {
             const auto link = MakeLinkRec(jkEqual, "CUSTOMER", "CustomerID", "ORDERS", "CustomerID");
             q.OQTableLinks().Add(&link);
             for (const auto& f : {MakeFieldRec("CUSTOMER.'CompanyName'", "Company"),
                                   MakeFieldRec("ORDERS.'OrderID'", "OrderID"),
                                   MakeFieldRec("ORDERS.'Freight'", "Freight")})
                 q.OQFields().Add(&f);
             const auto criteria = MakeCriteriaRec("Company", cmLike, "'Alfreds%'");
             q.OQCriterias().Add(&criteria);
             const auto sort = MakeSortRec(sdDescending, "OrderID");
             q.OQSorts().Add(&sort);
             q.SetDuplicate(true);
         },
         {"Alfreds Futterkiste|11011|1.21", "Alfreds Futterkiste|10952|40.42", "Alfreds Futterkiste|10835|69.53",
          "Alfreds Futterkiste|10702|23.94", "Alfreds Futterkiste|10692|61.02", "Alfreds Futterkiste|10643|29.46"}},
        {"outer join with groups", OrdersPerCountry, {"Germany|122", "USA|122", "Brazil|83", "France|77"}},
        {"criteria on a total and on a plain column",
         [](TOrvoQuery& q) {
             OrdersPerCountry(q);
             for (const auto& c : {MakeCriteriaRec("Orders", cmGreater, "80"),
                                   MakeCriteriaRec("Country", cmNotEqual, "'Germany'")})
                 q.OQCriterias().Add(&c);
         },
         {"USA|122", "Brazil|83"}},
    };
    for (const auto& c : cases) {
        TOrvoQuery query;
        query.SetDBSession(&Session);
        for (const auto& t : {MakeTableRec("NWIND", "Customers", "CUSTOMER"), MakeTableRec("NWIND", "Orders", "ORDERS")})
            query.OQTables().Add(&t);
        c.Build(query);
        query.UpdateSQL();
        EXPECT_EQ(query.DatabaseName(), "NWIND") << c.Name;
        EXPECT_TRUE(query.SQL().Text().contains("[Customers] CUSTOMER")) << query.SQL().Text().toStdString();
        query.Open();
        EXPECT_EQ(DataSetRows(query).mid(0, c.Rows.size()), c.Rows) << c.Name << "\n" << query.SQL().Text().toStdString();
    }
}

// A bracketed name is a table of the statement's Access database, which
// the statement does not name. Beside a table of another database it may
// have been meant for that one, as a definition of tables of both writes
// it: such a statement is refused, never run over the Access table of
// that name. Tables of the Access database alone, in either form, run.
TEST_F(AccessDriverTest, BracketedTablesAreNeverJoinedWithTablesOfAnotherDatabase)
{
    const QString orders = QDir(SampleDataPath()).filePath("ORDERS.db");
    const QString refused = QStringLiteral("The tables in brackets are those of NWIND, which cannot be joined with "
                                           "tables of %1 in one statement");
    const struct {
        const char* Name;
        QString Sql;
        QString Database;
        QStringList Rows;
        QString Error;
    } cases[] = {
        {"an alias's table", "SELECT COUNT(a.[Freight]) FROM ':DBDEMOS:ORDERS' a, [Customers] b", "NWIND", {},
         refused.arg("DBDEMOS")},
        {"a folder's table", "SELECT COUNT(a.[Freight]) FROM '" + orders + "' a, [Customers] b", "NWIND", {},
         refused.arg(SampleDataPath() + u'/')},
        {"the Access database in both forms",
         "SELECT COUNT(*) FROM ':NWIND:Orders' a, [Customers] b WHERE a.[CustomerID] = b.[CustomerID]", "NWIND",
         {"830"}, ""},
        // Named with their databases, each table is read from its own.
        {"no brackets", "SELECT COUNT(*) FROM ':DBDEMOS:ORDERS' a, ':NWIND:Shippers' b", "", {"3600"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TQuery query;
        query.SetDBSession(&Session);
        query.SetDatabaseName(c.Database);
        query.SQL().Add(c.Sql);
        try {
            query.Open();
            EXPECT_EQ(DataSetRows(query), c.Rows);
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.Error);
        }
        EXPECT_EQ(query.Active(), c.Error.isEmpty());
    }
}

// A definition of tables of an Access alias and of DBDEMOS, made in code
// where no path refuses it, read nwind's Orders for DBDEMOS's ORDERS.
TEST_F(AccessDriverTest, ADefinitionOfAnAccessAndAnotherDatabaseNeverRuns)
{
    TOrvoQuery query;
    query.SetDBSession(&Session);
    for (const auto& t : {MakeTableRec("DBDEMOS", "ORDERS", "a"), MakeTableRec("NWIND", "Shippers", "b")})
        query.OQTables().Add(&t);
    for (const auto& f : {MakeFieldRec("COUNT(a.'Freight')", "N"), MakeFieldRec("SUM(a.'Freight')", "Freight")})
        query.OQFields().Add(&f);
    query.UpdateSQL();
    try {
        query.Open();
        ADD_FAILURE() << "opened: " << DataSetRows(query).join(' ').toStdString();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "The tables in brackets are those of NWIND, which cannot be joined with tables of "
                               "DBDEMOS in one statement");
    }
}

// Every field of a typed expression is bracketed and its texts are not:
// the amounts and quantities of the order lines per country, as the
// tables' own rows add up.
TEST_F(AccessDriverTest, ATypedExpressionOfSeveralFieldsGivesWhatTheTablesHold)
{
    TOrvoQuery query;
    query.SetDBSession(&Session);
    for (const auto& t : {MakeTableRec("NWIND", "Customers", "CUSTOMER"), MakeTableRec("NWIND", "Orders", "ORDERS"),
                          MakeTableRec("NWIND", "Order Details", "OrderDetails")})
        query.OQTables().Add(&t);
    for (const auto& link : {MakeLinkRec(jkEqual, "CUSTOMER", "CustomerID", "ORDERS", "CustomerID"),
                             MakeLinkRec(jkEqual, "ORDERS", "OrderID", "OrderDetails", "OrderID")})
        query.OQTableLinks().Add(&link);
    for (const auto& f : {MakeFieldRec("CUSTOMER.'Country' || '.'", "Country"),
                          MakeFieldRec("SUM (OrderDetails.'UnitPrice' * OrderDetails.'Quantity')", "Amount"),
                          MakeFieldRec("SUM (OrderDetails.'Quantity')", "Quantity")})
        query.OQFields().Add(&f);
    const auto criteria = MakeCriteriaRec("CUSTOMER.'Country'", cmIn, "'USA' , 'UK'");
    query.OQCriterias().Add(&criteria);
    const auto group = MakeGroupRec("Country");
    query.OQGroups().Add(&group);
    const auto sort = MakeSortRec(sdDescending, "Amount");
    query.OQSorts().Add(&sort);
    query.UpdateSQL();
    const QString sql = query.SQL().Text();
    EXPECT_TRUE(sql.contains("SUM (OrderDetails.[UnitPrice] * OrderDetails.[Quantity]) AS Amount"))
        << sql.toStdString();
    EXPECT_TRUE(sql.contains("CUSTOMER.[Country] || '.' AS Country")) << sql.toStdString();

    // What the rows of the three tables give, added up here.
    QHash<QString, QString> countries; // of customers
    TTable customers;
    OpenTable(customers, "NWIND", "Customers");
    for (customers.First(); !customers.Eof(); customers.Next())
        countries.insert(customers.FieldByName("CustomerID")->AsString(), customers.FieldByName("Country")->AsString());
    QHash<QString, QString> orderCountries;
    TTable orders;
    OpenTable(orders, "NWIND", "Orders");
    for (orders.First(); !orders.Eof(); orders.Next())
        orderCountries.insert(orders.FieldByName("OrderID")->AsString(),
                              countries.value(orders.FieldByName("CustomerID")->AsString()));
    QMap<QString, std::pair<double, qint64>> expected;
    TTable details;
    OpenTable(details, "NWIND", "Order Details");
    for (details.First(); !details.Eof(); details.Next()) {
        const QString country = orderCountries.value(details.FieldByName("OrderID")->AsString());
        if (country != "USA" && country != "UK")
            continue;
        const qint64 quantity = details.FieldByName("Quantity")->Value().toLongLong();
        expected[country + u'.'].first += details.FieldByName("UnitPrice")->Value().toDouble() * double(quantity);
        expected[country + u'.'].second += quantity;
    }
    ASSERT_EQ(expected.size(), 2);

    query.Open();
    QStringList rows;
    for (query.First(); !query.Eof(); query.Next()) {
        const QString country = query.FieldByName("Country")->AsString();
        rows.append(country);
        EXPECT_NEAR(query.FieldByName("Amount")->Value().toDouble(), expected.value(country).first, 0.005)
            << country.toStdString();
        EXPECT_EQ(query.FieldByName("Quantity")->Value().toLongLong(), expected.value(country).second)
            << country.toStdString();
    }
    EXPECT_EQ(rows, QStringList({"USA.", "UK."})) << sql.toStdString();
}

TEST_F(AccessDriverTest, MissingFilesAndTablesAndForeignFilesAreNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile text(dir.filePath("notes.mdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(8192, 'x'));
    text.close();
    Session.AddAlias("GONE", "MSACCESS", {{"path", dir.filePath("gone.mdb")}});
    Session.AddAlias("TEXT", "MSACCESS", {{"path", text.fileName()}});
    const struct {
        const char* Database;
        const char* Table;
        QString Message;
    } cases[] = {
        {"NWIND", "Invoices", "Table Invoices does not exist in database NWIND"},
        {"GONE", "Orders", "Database file " + dir.filePath("gone.mdb") + " of alias GONE does not exist"},
        {"TEXT", "Orders", "Database file " + text.fileName() + " is damaged or is no Access database"},
    };
    for (const auto& c : cases) {
        TTable table;
        try {
            OpenTable(table, c.Database, c.Table);
            ADD_FAILURE() << c.Table;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_FALSE(table.Active());
    }
}

// Damaged copies of the test databases, written to a temporary folder:
// cut short (inside a page and at a page boundary), bytes changed anywhere
// and in the first pages where the catalog and table definitions are, and
// whole pages overwritten. Each copy's tables read to the end or raise
// EDatabaseError; none crashes, hangs or reads out of bounds (the sanitizer
// build checks the last).
TEST_F(AccessDriverTest, DamagedCopiesReadOrRaiseButNeverCrash)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    quint64 state = 0x0AC0E55ull; // SplitMix64, a fixed seed: the same copies on every run
    const auto random = [&state](qsizetype below) {
        quint64 z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return below <= 0 ? qsizetype(0) : qsizetype((z ^ (z >> 31)) % quint64(below));
    };
    TDriver* driver = FindDriver("MSACCESS");
    ASSERT_NE(driver, nullptr);
    for (const char* name : {"nwind.mdb", "DateTestDatabase.mdb", "ASampleDatabase.accdb"}) {
        QFile source(QDir(AccessFiles).filePath(name));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray original = source.readAll();
        const qsizetype page = original.at(0x14) == 0 ? 2048 : 4096;
        const qsizetype pages = original.size() / page;
        QList<QByteArray> copies;
        for (int i = 0; i < 10; ++i) {
            copies << original.left(random(original.size()));
            copies << original.left(page * random(pages));
        }
        for (int i = 0; i < 60; ++i) {
            QByteArray bytes = original;
            const qsizetype range = i % 2 == 0 ? qMin(original.size(), 8 * page) : original.size();
            for (qsizetype j = 0, changes = 1 + random(8); j < changes; ++j)
                bytes[random(range)] = char(random(256));
            copies << bytes;
        }
        for (int i = 0; i < 20; ++i) {
            QByteArray bytes = original;
            const qsizetype at = page * random(pages);
            for (qsizetype j = 0; j < page; ++j)
                bytes[at + j] = char(random(256));
            copies << bytes;
        }
        const TAliasInfo copy{"COPY", "MSACCESS", {{"path", dir.filePath(name)}}};
        int read = 0;
        int refused = 0;
        for (const QByteArray& bytes : copies) {
            QFile file(copy.Path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
            file.close();
            try {
                for (const QString& table : driver->TableNames(copy, false, true)) {
                    const std::unique_ptr<TCursor> cursor = driver->OpenTable(copy, table);
                    QVariantList row;
                    while (cursor->Next(row))
                        ASSERT_EQ(row.size(), cursor->FieldDefs().size());
                }
                ++read;
            } catch (const EDatabaseError& e) {
                ++refused;
                EXPECT_TRUE(e.Message().contains(copy.Path()) || e.Message().contains("COPY")) << e.what();
            }
        }
        EXPECT_EQ(read + refused, 100) << name;
        EXPECT_GT(refused, 10) << name << ": the copies cut inside a page at least";
    }
}

// A table definition whose index counts are damaged into the millions and
// whose pages run in a circle: the keys are refused as damaged at once
// (mdbtools would read and allocate an entry per counted index, minutes and
// gigabytes).
TEST_F(AccessDriverTest, AnIndexCountFarBeyondAccesssLimitIsADamagedDefinition)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TDriver* driver = FindDriver("MSACCESS");
    ASSERT_NE(driver, nullptr);
    // Where the table definition page keeps its logical and real index
    // counts (32 bits each): Jet 3 at 0x1b and 0x1f, later versions at
    // 0x2f and 0x33.
    const struct {
        const char* Database;
        const char* File;
        const char* Table;
    } cases[] = {{"NWIND", "nwind.mdb", "Orders"},
                 {"DATES", "DateTestDatabase.mdb", "DateTest"},
                 {"ASSETS", "ASampleDatabase.accdb", "Asset Items"}};
    for (const auto& c : cases) {
        // The catalog tells the page the table's definition starts on.
        qint64 page = -1;
        TTable catalog;
        OpenTable(catalog, c.Database, "MSysObjects");
        for (; !catalog.Eof(); catalog.Next()) {
            if (catalog.FieldByName("Name")->AsString() == c.Table)
                page = catalog.FieldByName("Id")->Value().toLongLong() & 0x00ffffff;
        }
        ASSERT_GT(page, 0) << c.File;
        QFile source(QDir(AccessFiles).filePath(c.File));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray original = source.readAll();
        const bool jet3 = original.at(0x14) == 0;
        const qint64 definition = page * (jet3 ? 2048 : 4096);
        for (const int which : {0, 1}) {
            QByteArray bytes = original;
            const char count[] = {'\xff', '\xff', '\xff', '\x02'};
            bytes.replace(definition + (jet3 ? 0x1b : 0x2f) + 4 * which, 4, count, 4);
            // The definition continued on its own page, so that every
            // counted entry reads as if it were there.
            for (int i = 0; i < 4; ++i)
                bytes[definition + 4 + i] = char(page >> (8 * i));
            const TAliasInfo copy{"COPY", "MSACCESS", {{"path", dir.filePath(c.File)}}};
            QFile file(copy.Path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
            file.close();

            try {
                driver->TableKeys(copy, c.Table);
                ADD_FAILURE() << c.File << " " << which;
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Message(), "Database file " + copy.Path() + " is damaged or is no Access database");
            }
            // The columns' definitions follow the real indexes' entries, so
            // only a damaged logical count leaves the rows readable.
            if (which == 0) {
                const std::unique_ptr<TCursor> cursor = driver->OpenTable(copy, c.Table);
                int rows = 0;
                QVariantList row;
                while (cursor->Next(row))
                    ++rows;
                EXPECT_GT(rows, 0) << c.File;
            }
        }
    }
}
