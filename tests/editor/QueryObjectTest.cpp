// The query as a Qt program holds it, inside a plain QApplication: signals,
// a model kept in step, errors as results, the editor modal to its window.

#include "QtPrinters.h"

#include "OrvoQuery.h"
#include "QueryEditor.h"
#include "QueryObject.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Before each test the fixture saves a query with one table and two fields, CustNo and Company, to
// a new temporary directory, so every test loads the same definition from File.
class QueryObjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        TOrvoQuery query;
        const auto table = MakeTableRec("DBDEMOS", "CUSTOMER", "CUSTOMER");
        query.OQTables().Add(&table);
        for (const auto& f : {MakeFieldRec("CUSTOMER.'CustNo'", "CustNo"), MakeFieldRec("CUSTOMER.'Company'", "Company")})
            query.OQFields().Add(&f);
        File = Dir.filePath("customers.oqf");
        ASSERT_TRUE(query.SaveToFile(File));
    }

    QTemporaryDir Dir;
    QString File;
};

} // namespace

TEST_F(QueryObjectTest, LoadsOpensAndClosesWithSignalsAndAModelInStep)
{
    orvoquery::QueryObject orders;
    // The spies are attached before load, so the load itself counts as one definitionChanged.
    QSignalSpy active(&orders, &orvoquery::QueryObject::activeChanged);
    QSignalSpy definition(&orders, &orvoquery::QueryObject::definitionChanged);
    QSignalSpy errors(&orders, &orvoquery::QueryObject::errorOccurred);
    ASSERT_TRUE(orders.load(File));
    EXPECT_EQ(definition.count(), 1);
    ASSERT_TRUE(orders.open()) << orders.errorString().toStdString();
    EXPECT_TRUE(orders.isActive());
    ASSERT_EQ(active.count(), 1);
    EXPECT_EQ(active.at(0).at(0), QVariant(true));
    // The model pointer is kept across close, which shows the same model is emptied to zero
    // columns rather than replaced.
    QAbstractItemModel* model = orders.model();
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal), QVariant("Company"));
    EXPECT_GT(model->rowCount(), 0);
    orders.close();
    EXPECT_EQ(active.count(), 2);
    EXPECT_EQ(active.at(1).at(0), QVariant(false));
    EXPECT_EQ(model->columnCount(), 0);
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(QueryObjectTest, FailuresAreResultsWithTheirMessageNeverExceptions)
{
    orvoquery::QueryObject orders;
    ASSERT_TRUE(orders.load(File));
    // Attached after the good load, this spy counts only the two failures below; a successful open
    // emits no error.
    QSignalSpy errors(&orders, &orvoquery::QueryObject::errorOccurred);
    const QString missing = Dir.filePath("missing.oqf");
    EXPECT_FALSE(orders.load(missing));
    // The failed load leaves the earlier definition in place, so the open below still succeeds.
    EXPECT_EQ(orders.errorString(), "Can't open file " + missing + ".");
    // The loaded definition is still there and runs.
    EXPECT_TRUE(orders.open()) << orders.errorString().toStdString();
    // A successful open clears the message left by the failed load.
    EXPECT_TRUE(orders.errorString().isEmpty());
    orders.close();
    // The SQL is changed straight through query(), so open fails on the unknown table named in the
    // message.
    orders.query()->SQL().SetText("SELECT * FROM ':DBDEMOS:NOSUCH'");
    EXPECT_FALSE(orders.open());
    EXPECT_TRUE(orders.errorString().contains("NOSUCH")) << orders.errorString().toStdString();
    EXPECT_EQ(errors.count(), 2);
}

// The editor is modal to the host's window only; OK changes the definition.
TEST_F(QueryObjectTest, TheEditorIsModalToItsWindowAndOkChangesTheDefinition)
{
    QWidget window;
    window.show();
    orvoquery::QueryObject orders;
    ASSERT_TRUE(orders.load(File));
    QSignalSpy definition(&orders, &orvoquery::QueryObject::definitionChanged);
    // Cancel runs first, then OK; only OK emits definitionChanged, which gives the single count
    // checked at the end.
    for (const bool ok : {false, true}) {
        bool modalToWindow = false;
        // The zero-delay timer fires once edit has entered its modal loop, so the editor is then
        // the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* editor = dynamic_cast<TFormQuery*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            // The result goes into a flag because an assertion inside the lambda returns only from
            // the lambda.
            modalToWindow = editor->windowModality() == Qt::WindowModal && editor->parentWidget() == &window;
            QTest::mouseClick(ok ? editor->BBOK : editor->BBCancel, Qt::LeftButton);
        });
        EXPECT_EQ(orders.edit(&window), ok);
        EXPECT_TRUE(modalToWindow);
    }
    EXPECT_EQ(definition.count(), 1);
}
