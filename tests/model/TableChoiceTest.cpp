#include "QtPrinters.h"

#include "Exception.h"
#include "OQTableChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(TableChoiceAlias, KeepsTheNameBeforeATableExtensionElseDropsBlanksAndDots)
{
    const QString longName = QString(60, u'x');
    const struct {
        QString table;
        QString alias;
    } cases[] = {
        {"CUSTOMER", "CUSTOMER"},
        {"customer.db", "customer"},
        {"Animals.DBF", "Animals"},
        {"Sales 2024.dbf", "Sales 2024"},
        {"Order Details", "OrderDetails"},
        {"dbo.Orders", "dboOrders"},
        // The tail from the first dot is ".B.DB", no table extension.
        {"a.b.db", "abdb"},
        // A dot in the first place is no extension.
        {".db", "db"},
        {"", ""},
        // Proposals are not cut: the edit shows them whole.
        {longName + ".db", longName},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProposeTableAlias(c.table), c.alias) << c.table.toStdString();
}

class TableChoiceFileTest : public testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(Dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir Dir;
};

TEST_F(TableChoiceFileTest, GivesTheFolderTheFileNameAndTheNameBeforeTheLastDot)
{
    ASSERT_TRUE(Dir.isValid());
    const QString folder = QDir(Dir.path()).absolutePath() + u'/';
    const QString longName = QString(60, u'L');
    const struct {
        QString file;
        QString alias;
    } cases[] = {
        {"Orders.db", "Orders"},
        // Unlike the proposal for a listed table, nothing is removed.
        {"My Data.dbf", "My Data"},
        {"orders.backup.db", "orders.backup"},
        {"README", "README"},
        // Cut as the table record keeps it.
        {longName + ".db", longName.left(50)},
    };
    for (const auto& c : cases) {
        const TOQTableChoice choice = TableOfDatabaseFile(Write(c.file, "a table's bytes"));
        EXPECT_EQ(choice.Database, folder) << c.file.toStdString();
        EXPECT_EQ(choice.TableName, c.file);
        EXPECT_EQ(choice.Alias, c.alias) << c.file.toStdString();
    }
}

TEST_F(TableChoiceFileTest, FilesOfSeveralTablesRaiseWhateverTheirExtension)
{
    ASSERT_TRUE(Dir.isValid());
    const QByteArray jet = QByteArray("\0\1\0\0", 4) + "Standard Jet DB" + QByteArray(16, '\0');
    const QByteArray ace = QByteArray("\0\1\0\0", 4) + "Standard ACE DB" + QByteArray(16, '\0');
    const QByteArray sqlite = QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\0');
    const struct {
        const char* file;
        QByteArray bytes;
    } cases[] = {
        {"nwind.mdb", jet},
        {"assets.accdb", ace},
        {"notes.db", sqlite},
        {"sales.sqlite", sqlite},
    };
    for (const auto& c : cases) {
        const QString path = Write(c.file, c.bytes);
        try {
            TableOfDatabaseFile(path);
            ADD_FAILURE() << c.file << " was taken for one table";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(c.file)) << e.Message().toStdString();
        }
    }
    // Real Access files, where they are kept.
    const QDir access(QStringLiteral(OQ_TEST_ACCESS_DIR));
    for (const char* file : {"nwind.mdb", "ASampleDatabase.accdb"}) {
        if (access.exists(file)) {
            EXPECT_THROW(TableOfDatabaseFile(access.filePath(file)), Exception) << file;
        }
    }
}
