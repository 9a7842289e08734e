#include "QtPrinters.h"

#include "DataSetModel.h"
#include "EngineFixture.h"
#include "Query.h"

#include <QSortFilterProxyModel>

#include <gtest/gtest.h>

using namespace orvoquery;

namespace {

class DataSetModelTest : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        Query.SetDBSession(&Session);
        Model.SetDataSet(&Query);
    }

    TQuery Query;
    TDataSetModel Model;
};

} // namespace

TEST_F(DataSetModelTest, RowsAreReadAsTheViewAsksForThem)
{
    // A million rows: opening and the first screen must not read them all.
    Query.SQL().Assign({"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 1000000)",
                        "SELECT I, I * 2 AS Twice FROM N"});
    Query.Open();
    EXPECT_EQ(Model.columnCount(), 2);
    EXPECT_EQ(Model.headerData(1, Qt::Horizontal), QVariant("Twice"));
    EXPECT_LE(Model.rowCount(), 1);
    ASSERT_TRUE(Model.canFetchMore({}));
    const int before = Model.rowCount();
    Model.fetchMore({});
    EXPECT_EQ(Model.rowCount(), before + Model.BatchSize);
    EXPECT_EQ(Query.FetchedCount(), Model.rowCount());
    EXPECT_EQ(Model.data(Model.index(99, 1)), QVariant("200"));
    EXPECT_EQ(Model.data(Model.index(99, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
}

// A host's sorting proxy orders numbers and dates by value: the display
// role gives them typed, and DisplayText gives what the grid draws.
TEST_F(DataSetModelTest, NumbersAndDatesSortByValueInAProxy)
{
    Query.SQL().Assign({"SELECT 9925.79 AS Total, DATE('2024-03-01') AS Day, 'x' AS Note",
                        "UNION ALL SELECT 24985.7, DATE('2023-12-24'), 'y'",
                        "UNION ALL SELECT 700, DATE('2024-01-05'), 'z'"});
    Query.Open();
    while (Model.canFetchMore({}))
        Model.fetchMore({});
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&Model);
    proxy.sort(0);
    QStringList totals;
    for (int r = 0; r < proxy.rowCount(); ++r)
        totals.append(proxy.data(proxy.index(r, 0)).toString());
    EXPECT_EQ(totals, (QStringList{"700", "9925.79", "24985.7"}));
    EXPECT_EQ(Model.data(Model.index(0, 0)).typeId(), QMetaType::Double);
    EXPECT_EQ(Model.DisplayText(Model.index(0, 0)), "9925.79");
    EXPECT_EQ(Model.data(Model.index(0, 2)), QVariant("x"));
}

TEST_F(DataSetModelTest, OpeningAndClosingResetTheModel)
{
    Query.SQL().Assign({"SELECT Company, LastInvoice FROM ':SALES:CUSTOMER' ORDER BY CustNo"});
    Query.Open();
    while (Model.canFetchMore({}))
        Model.fetchMore({});
    EXPECT_EQ(Model.rowCount(), 3);
    EXPECT_EQ(Model.data(Model.index(2, 0)), QVariant("Cedar Inc"));
    EXPECT_EQ(Model.data(Model.index(1, 1)), QVariant()) << "NULL has no value";
    EXPECT_EQ(Model.DisplayText(Model.index(1, 1)), "") << "NULL shows empty";

    Query.Close();
    EXPECT_EQ(Model.rowCount(), 0);
    EXPECT_EQ(Model.columnCount(), 0);
    EXPECT_FALSE(Model.canFetchMore({}));

    Query.Fields(0); // closed: no fields
    Query.Open();
    Query.Fields(1)->Visible = false;
    Model.SetDataSet(&Query);
    EXPECT_EQ(Model.columnCount(), 1) << "hidden fields are not shown";
}

// A data set that goes while a model shows it leaves the model empty, not
// reading freed memory (the sanitizer build sees any such read).
TEST_F(EngineFixture, AModelLetsGoOfADataSetThatIsDestroyed)
{
    TDataSetModel model;
    auto query = std::make_unique<TQuery>();
    query->SetDBSession(&Session);
    query->SQL().Assign({"SELECT 1 AS A UNION ALL SELECT 2"});
    model.SetDataSet(query.get());
    query->Open();
    ASSERT_EQ(model.columnCount(), 1);
    query.reset();
    EXPECT_EQ(model.DataSet(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal), QVariant());
    model.fetchMore({});
    model.FetchAll();
}
