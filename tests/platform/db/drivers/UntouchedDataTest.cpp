/*
 * Checks, for each of three drivers, that listing a database's tables, reading up to three of
 * them, running a two-table join and running a statement the engine refuses leave every file of
 * the database's folder with its content and modification time unchanged. SetUp prepares the
 * database, registers an alias for it and picks the folder to watch; FolderState snapshots that
 * folder before and after the test body's work, and the two snapshots must be equal.
 */
#include "QtPrinters.h"

#include "DataSetRows.h"
#include "EngineFixture.h"
#include "Exception.h"
#include "Query.h"
#include "Table.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace orvoquery;

namespace {

// Every file of a folder with its hash and modification time: what must
// not change when the engine reads a user's database.
QStringList FolderState(const QString& folder)
{
    QStringList state;
    // Sorted by name so that two snapshots of an unchanged folder compare equal as lists; hidden
    // files count too, so a new hidden file also shows as a change.
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile file(info.filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Each entry is "name hash time", so a file rewritten with the same bytes still differs by
        // its modification time.
        state.append(info.fileName() + u' ' +
                     QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex() + u' ' +
                     info.lastModified().toString(Qt::ISODateWithMs));
    }
    return state;
}

struct TDriverCase {
    const char* Alias;
    const char* Driver;
    // The database: a file or a folder under the test's folder.
    const char* Path;
    // A query over two tables and one that fails.
    const char* Query;
};

void PrintTo(const TDriverCase& c, std::ostream* os)
{
    *os << c.Driver;
}

const TDriverCase kDrivers[] = {
    {"SALES", "SQLITE", "sales.sqlite",
     "SELECT C.'Company', O.'ItemsTotal' FROM ':SALES:CUSTOMER' C, ':SALES:ORDERS' O WHERE C.'CustNo' = O.'CustNo'"},
    {"FILES", "STANDARD", "files",
     "SELECT C.'Company', O.'ItemsTotal' FROM ':FILES:CUSTOMER' C, ':FILES:ORDERS' O WHERE C.'CustNo' = O.'CustNo'"},
    {"NWIND", "MSACCESS", "access/nwind.mdb",
     "SELECT C.[CompanyName], O.[Freight] FROM [Customers] C, [Orders] O WHERE C.[CustomerID] = O.[CustomerID]"},
};

class UntouchedDataTest : public EngineFixture, public testing::WithParamInterface<TDriverCase> {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        const TDriverCase& c = GetParam();
        // Only STANDARD and MSACCESS get files copied here; any other driver gets nothing copied
        // by this method.
        if (QLatin1String(c.Driver) == QLatin1String("STANDARD")) {
            QDir().mkpath(Dir.filePath("files"));
            for (const char* name : {"CUSTOMER.db", "ORDERS.db", "EMPLOYEE.dbf", "ITEMS.csv"})
                ASSERT_TRUE(QFile::copy(QDir(SampleDataPath()).filePath(name), Dir.filePath(QStringLiteral("files/") + name)));
        } else if (QLatin1String(c.Driver) == QLatin1String("MSACCESS")) {
            const QString source = QStringLiteral(OQ_TEST_ACCESS_DIR "/nwind.mdb");
            // Without the Access file the case is skipped rather than failed.
            if (!QFile::exists(source))
                GTEST_SKIP() << "no Access test database at " << source.toStdString();
            QDir().mkpath(Dir.filePath("access"));
            ASSERT_TRUE(QFile::copy(source, Dir.filePath(c.Path)));
        }
        Session.AddAlias(c.Alias, c.Driver, {{"path", Dir.filePath(c.Path)}});
        const QFileInfo database(Dir.filePath(c.Path));
        // A folder database is watched itself, a file database through its parent: "files" gives
        // Dir/files, "access/nwind.mdb" gives Dir/access.
        Folder = database.isDir() ? database.filePath() : database.path();
    }

    QString Folder;
};

} // namespace

TEST_P(UntouchedDataTest, ListingOpeningBrowsingAndQueryingLeaveEveryFileAsItWas)
{
    const TDriverCase& c = GetParam();
    const QStringList before = FolderState(Folder);
    // An empty snapshot would let the final comparison pass with nothing checked.
    ASSERT_FALSE(before.isEmpty());

    const QStringList tables = Session.GetTableNames(c.Alias);
    ASSERT_GE(tables.size(), 2);
    // Reads at most the first three tables, fully, through DataSetRows.
    for (const QString& name : tables.mid(0, 3)) {
        TTable table;
        table.SetDBSession(&Session);
        table.SetDatabaseName(c.Alias);
        table.SetTableName(name);
        table.Open();
        DataSetRows(table);
    }
    TQuery query;
    query.SetDBSession(&Session);
    query.SetDatabaseName(c.Alias);
    query.SQL().Assign({c.Query});
    query.Open();
    EXPECT_FALSE(DataSetRows(query).isEmpty());
    query.Close();
    // A statement the engine refuses touches nothing either.
    query.SQL().Assign({QString::fromLatin1(c.Query).replace("WHERE", "WHERE Nonsense = 1 AND")});
    EXPECT_THROW(query.Open(), Exception);

    EXPECT_EQ(FolderState(Folder), before);
}

INSTANTIATE_TEST_SUITE_P(Drivers, UntouchedDataTest, testing::ValuesIn(kDrivers),
                         [](const auto& info) { return std::string(info.param.Driver); });
