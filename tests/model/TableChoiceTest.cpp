/*
 * Tests the table choice helpers: proposing an alias from a table or file name, refusing aliases
 * and names that SQL or a table record cannot hold, and turning a file path into a folder, a file
 * name and an alias. The file tests write into a temporary folder. They also check that files
 * holding several tables are refused whatever their extension.
 */
#include "QtPrinters.h"

#include "Exception.h"
#include "OQTableChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvoquery;

TEST(TableChoiceAlias, KeepsTheNameBeforeATableExtensionMadeAnAliasSQLTakesBare)
{
    // With the extension dropped the name is 60 characters, which is more than an alias keeps; the
    // last case expects only its first 50.
    const QString longName = QString(60, u'x');
    const struct {
        QString table;
        QString alias;
    } cases[] = {
        {"CUSTOMER", "CUSTOMER"},
        {"customer.db", "customer"},
        {"Animals.DBF", "Animals"},
        {"Sales 2024.dbf", "Sales2024"},
        {"my orders.db", "myorders"},
        {"order.db", "order_"},
        {"2024.dbf", "_2024"},
        {"Übersicht.db", "Übersicht"},
        {"---.db", "Tbl"},
        {"Order Details", "OrderDetails"},
        {"dbo.Orders", "dboOrders"},
        // The tail from the first dot is ".B.DB", no table extension.
        {"a.b.db", "abdb"},
        // A dot in the first place is no extension.
        {".db", "db"},
        {"", ""},
        // Cut as a table record keeps an alias.
        {longName + ".db", longName.left(50)},
    };
    // The table name is streamed with each failure, so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(ProposeTableAlias(c.table), c.alias) << c.table.toStdString();
}

TEST(TableChoiceAlias, RefusesWhatSQLCannotTakeAsABareName)
{
    // An alias is taken when AliasProblem returns an empty text. Otherwise the message must
    // contain the given word, which is either the reason or the corrected alias it proposes.
    const struct {
        QString alias;
        const char* problem; // a word of the message, or null when taken
    } cases[] = {
        {"CUSTOMER", nullptr},
        {"_2024", nullptr},
        {"Übersicht", nullptr},
        {QString(50, u'x'), nullptr},
        {"", "Type an alias"},
        {QString(51, u'x'), "50 characters"},
        {"my orders", "myorders"},
        {"orders.backup", "ordersbackup"},
        {"O'Brien", "OBrien"},
        {"2024", "_2024"},
        {"order", "word of SQL"},
        {"Group", "word of SQL"},
        {"user", "word of SQL"},
    };
    for (const auto& c : cases) {
        const QString problem = AliasProblem(c.alias);
        if (!c.problem)
            EXPECT_TRUE(problem.isEmpty()) << c.alias.toStdString() << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << c.alias.toStdString() << ": "
                                                                    << problem.toStdString();
    }
    // Names a record would cut.
    EXPECT_TRUE(TableProblem("DBDEMOS", QString(51, u't'), "T").contains("50 characters"));
    // The folder is 257 characters with both slashes, over the 255 a record keeps, so the database
    // problem is reported.
    EXPECT_TRUE(TableProblem(u'/' + QString(255, u'd') + u'/', "t.db", "T").contains("255 characters"));
    // Exactly 50 characters is still accepted, which makes 50 the upper bound for a table name.
    EXPECT_TRUE(TableProblem("DBDEMOS", QString(50, u't'), "T").isEmpty());
}

class TableChoiceFileTest : public testing::Test {
protected:
    // Writes the bytes into the temporary folder and returns the full path. The QFile closes when
    // it goes out of scope, after its name has been taken.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(Dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Removed with its files when the fixture is destroyed, so every test starts from an empty
    // folder.
    QTemporaryDir Dir;
};

TEST_F(TableChoiceFileTest, GivesTheFolderTheFileNameAndTheNameBeforeTheLastDot)
{
    ASSERT_TRUE(Dir.isValid());
    // The expected folder ends with a slash, as choice.Database does.
    const QString folder = QDir(Dir.path()).absolutePath() + u'/';
    const QString longName = QString(60, u'L');
    const struct {
        QString file;
        QString alias;
    } cases[] = {
        {"Orders.db", "Orders"},
        // Only letters, digits and underscores, as for a listed table.
        {"My Data.dbf", "MyData"},
        {"orders.backup.db", "ordersbackup"},
        {"it's.db", "its"},
        {"group.dbf", "group_"},
        {"README", "README"},
        // Cut as the table record keeps it.
        {longName + ".db", longName.left(50)},
    };
    for (const auto& c : cases) {
        const TOQTableChoice choice = TableOfDatabaseFile(Write(c.file, "a table's bytes"));
        EXPECT_EQ(choice.Database, folder) << c.file.toStdString();
        // TableName keeps the whole file name, extension and all; only the alias drops it.
        EXPECT_EQ(choice.TableName, c.file);
        EXPECT_EQ(choice.Alias, c.alias) << c.file.toStdString();
    }
}

TEST_F(TableChoiceFileTest, FilesOfSeveralTablesRaiseWhateverTheirExtension)
{
    ASSERT_TRUE(Dir.isValid());
    // Each content starts with the header bytes that its format's check reads; the padding gives
    // the file some length beyond the header.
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
            // The message must name the refused file.
            EXPECT_TRUE(e.Message().contains(c.file)) << e.Message().toStdString();
        }
    }
    // Real Access files, where they are kept.
    const QDir access(QStringLiteral(OQ_TEST_ACCESS_DIR));
    for (const char* file : {"nwind.mdb", "ASampleDatabase.accdb"}) {
        // These files are checked only when present in that folder, so the test passes without
        // them.
        if (access.exists(file)) {
            EXPECT_THROW(TableOfDatabaseFile(access.filePath(file)), Exception) << file;
        }
    }
}
