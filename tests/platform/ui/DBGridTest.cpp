#include "QtPrinters.h"

#include "Application.h"
#include "DBGrid.h"
#include "DataSetModel.h"
#include "LocalSQL.h"
#include "Query.h"
#include "Session.h"

#include <QFile>
#include <QScrollBar>
#include <QPixmap>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A result whose rows stop part way (a table file damaged past the rows
// shown, a server gone) must not look complete: the grid says so across
// its bottom until the query opens again.
TEST(DBGridTest, AResultCutShortIsMarkedIncomplete)
{
    // ORDERS.db whose first data block says it is the last: the header
    // still counts every order, so the table is damaged past that block.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("ORDERS.db");
    ASSERT_TRUE(QFile::copy(SampleDataPath() + "/ORDERS.db", path));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray head = file.read(0x10);
        const int headerSize = quint8(head[2]) | quint8(head[3]) << 8;
        const int blockSize = quint8(head[5]) * 1024;
        const int firstBlock = quint8(head[0x0E]) | quint8(head[0x0F]) << 8;
        ASSERT_TRUE(file.seek(headerSize + qint64(firstBlock - 1) * blockSize));
        ASSERT_EQ(file.write(QByteArray(2, '\0')), 2);
    }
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
