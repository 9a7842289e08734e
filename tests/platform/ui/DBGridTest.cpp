#include "QtPrinters.h"

#include "Application.h"
#include "DBGrid.h"
#include "DataSetModel.h"
#include "LocalSQL.h"
#include "ProgressWindow.h"
#include "Query.h"
#include "CsvReader.h"
#include "LocalSQL.h"
#include "Session.h"
#include "platform/db/files/DamagedSampleTables.h"

#include <QFile>
#include <QScrollBar>
#include <QScopeGuard>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvoquery;

// A grid shows a large CSV file's first rows before its kinds are known
// from all its cells; where a later cell changes a kind, the rows shown
// are read again and end as the kinds of all cells give them, in the same
// fields.
TEST(DBGridTest, AGridReadsItsRowsAgainWhenALaterCellChangesAKind)
{
    const qint64 sampleBytes = TCsvReader::SampleBytes;
    TCsvReader::SampleBytes = 64;
    const auto restore = qScopeGuard([sampleBytes] { TCsvReader::SampleBytes = sampleBytes; });
    const struct {
        const char* Name;
        QByteArray Last;
        const char* Kind;
    } cases[] = {
        {"the kinds hold", "61,1\n", "Integer"},
        {"a word in the last row", "61,n/a\n", "String"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        QFile file(dir.filePath("t.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("n,v\n");
        for (int i = 1; i <= 600; ++i)
            file.write(QByteArray::number(i) + ',' + QByteArray::number(i % 7) + '\n');
        file.write(c.Last);
        file.close();
        TCsvReader::ForgetKnownKinds();
        TSession session;
        session.AddAlias("FILES", "STANDARD", {{"path", dir.path() + "/"}});
        session.LocalSQL().DirectReadRows = 0;
        TQuery query;
        query.SetDBSession(&session);
        query.SQL().Assign({"SELECT n, v FROM ':FILES:t'"});
        TDBGrid grid;
        grid.resize(400, 300);
        grid.SetDataSet(&query);
        grid.show();
        query.Open();
        TField* const value = query.FieldByName("v");
        TDataSetModel& model = grid.DataSource();
        for (int waited = 0; query.KindsState() != TKindsState::Known && waited < 10000; waited += 10)
            QTest::qWait(10);
        QTest::qWait(100);
        EXPECT_EQ(query.KindsState(), TKindsState::Known) << c.Name;
        EXPECT_EQ(query.FieldByName("v"), value) << c.Name << ": the field stays";
        EXPECT_EQ(FieldTypeName(value->DataType()), c.Kind) << c.Name;
        model.FetchAll();
        ASSERT_EQ(model.rowCount(), 601) << c.Name;
        EXPECT_FALSE(model.Incomplete()) << c.Name;
        const QString kind = QString::fromLatin1(c.Kind);
        EXPECT_EQ(model.data(model.index(0, 1), Qt::EditRole).typeId(),
                  kind == "String" ? QMetaType::QString : QMetaType::Int) << c.Name;
        EXPECT_EQ(model.DisplayText(model.index(600, 1)), QString::fromLatin1(c.Last).section(u',', 1).trimmed())
            << c.Name;
    }
}

// A result whose rows stop part way (a table file damaged past the rows
// shown, a server gone) must not look complete: the grid says so across
// its bottom until the query opens again.
TEST(DBGridTest, AResultCutShortIsMarkedIncomplete)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("ORDERS.db");
    ASSERT_NO_FATAL_FAILURE(WriteOrdersEndingAfterTheirFirstBlock(path));
    TSession session;
    session.AddAlias("FILES", "STANDARD", {{"path", dir.path() + "/"}});
    session.LocalSQL().DirectReadRows = 0;
    QStringList errors;
    const auto previous = TApplication::Instance()->OnException;
    TApplication::Instance()->OnException = [&errors](const QString& message) { errors.append(message); };

    TQuery query;
    query.SetDBSession(&session);
    query.SQL().Assign({"SELECT OrderNo FROM ':FILES:ORDERS'"});
    query.Open();
    TDBGrid grid;
    grid.resize(400, 300);
    grid.SetDataSet(&query);
    grid.show();
    TDataSetModel& model = grid.DataSource();
    EXPECT_FALSE(grid.LIncomplete->isVisible());
    while (model.canFetchMore({}))
        model.fetchMore({});
    QCoreApplication::processEvents();

    EXPECT_TRUE(model.Incomplete());
    EXPECT_TRUE(model.FailureMessage().contains("ORDERS.db")) << model.FailureMessage().toStdString();
    EXPECT_TRUE(grid.LIncomplete->isVisible());
    EXPECT_TRUE(grid.LIncomplete->text().startsWith(
        QStringLiteral("Incomplete result: only the first %1 rows could be read.").arg(model.rowCount())))
        << grid.LIncomplete->text().toStdString();
    EXPECT_GT(grid.LIncomplete->height(), 0);
    // Below the rows, not over the last of them.
    EXPECT_EQ(grid.LIncomplete->geometry().top(), grid.viewport()->geometry().bottom() + 1);
    EXPECT_EQ(errors.size(), 1);
    // A picture for people to look at, when asked for.
    if (const QString folder = qEnvironmentVariable("OQ_SCREENSHOT_DIR"); !folder.isEmpty())
        grid.grab().save(folder + "/grid-incomplete.png");

    // Opened again, the result starts whole until it fails again.
    query.Close();
    query.Open();
    EXPECT_FALSE(model.Incomplete());
    EXPECT_FALSE(grid.LIncomplete->isVisible());
    EXPECT_EQ(grid.viewport()->geometry().bottom(), grid.height() - grid.frameWidth() - 1 -
                                                        (grid.horizontalScrollBar()->isVisible()
                                                             ? grid.horizontalScrollBar()->height()
                                                             : 0));
    TApplication::Instance()->OnException = previous;
}

namespace {

// A grid shown over Sql, with its first batch of rows read.
struct TShownGrid {
    explicit TShownGrid(const QString& sql)
    {
        query.SetDBSession(&session);
        query.SQL().SetText(sql);
        query.Open();
        grid.resize(400, 300);
        grid.SetDataSet(&query);
        grid.show();
        QCoreApplication::processEvents();
        grid.setFocus();
        grid.setCurrentIndex(grid.model()->index(0, 0));
    }
    TSession session;
    TQuery query;
    TDBGrid grid;
};

const QString kThousandRows =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) SELECT i FROM n";

} // namespace

// The corner above the row numbers counts the rows; Ctrl+End reads the
// rest of them and goes to the last row of the result.
TEST(DBGridTest, CtrlEndReachesTheLastRowAndTheCornerCountsTheRows)
{
    const struct {
        const char* Name;
        QString Sql;
        QString Before; // a pattern: the rows read so far depend on the view
        QString After;
        int LastRow;
    } cases[] = {
        {"short", "SELECT 1 AS i UNION ALL SELECT 2 UNION ALL SELECT 3", "3", "3", 2},
        {"long", kThousandRows, "2\\d\\d\\+", "1000", 999},
        {"empty", "SELECT 1 AS i WHERE 0", "0", "0", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TShownGrid shown(c.Sql);
        EXPECT_TRUE(QRegularExpression("^" + c.Before + "$").match(shown.grid.LRowCount->text()).hasMatch())
            << shown.grid.LRowCount->text().toStdString();
        EXPECT_TRUE(shown.grid.LRowCount->isVisible());
        QTest::keyClick(&shown.grid, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(shown.grid.currentIndex().row(), c.LastRow);
        EXPECT_EQ(shown.grid.LRowCount->text(), c.After);
        EXPECT_EQ(shown.grid.DataSource().rowCount(), c.LastRow + 1);
        EXPECT_FALSE(shown.grid.LIncomplete->isVisible());
    }
}

// Reading the rest can take long: it shows the progress window, and its
// Cancel leaves the rows read so far, marked incomplete (the statement
// cannot go on), without a message box.
TEST(DBGridTest, ReadingTheRestCanBeCancelled)
{
    QStringList errors;
    const auto previous = TApplication::Instance()->OnException;
    TApplication::Instance()->OnException = [&errors](const QString& message) { errors.append(message); };
    // The first rows at once, the next only after hundreds of millions of
    // steps.
    TShownGrid shown("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                     "SELECT i FROM n WHERE i < 300 OR i % 1000000000 = 0");
    bool cancelled = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* window = dynamic_cast<TProgressWindow*>(QApplication::activeModalWidget()); window && !cancelled) {
            cancelled = true;
            QTest::mouseClick(window->BBCancel, Qt::LeftButton);
        }
    });
    watch.start();
    QTest::keyClick(&shown.grid, Qt::Key_End, Qt::ControlModifier);
    watch.stop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(shown.grid.DataSource().rowCount(), 299);
    EXPECT_EQ(shown.grid.currentIndex().row(), 298);
    EXPECT_TRUE(shown.grid.DataSource().Incomplete());
    EXPECT_TRUE(shown.grid.LIncomplete->isVisible());
    EXPECT_TRUE(shown.grid.LIncomplete->text().endsWith("The statement was cancelled"))
        << shown.grid.LIncomplete->text().toStdString();
    EXPECT_EQ(shown.grid.LRowCount->text(), "299+");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    TApplication::Instance()->OnException = previous;
}
