#include "QtPrinters.h"

#include "FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvoquery;

// The program's own file dialog, as the query component and the editor ask
// for it.
TEST(FileDialogTest, AllFilesAreEveryFileAndTheDialogCarriesItsTitle)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file without an extension, as a Unix user often has them.
    QFile file(dir.filePath("customers"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    TFileDialogRequest request;
    request.Title = "Select Database File";
    request.DefaultExt = "db";
    request.Filter = "Paradox Files (*.db)|*.db|All File (*.*)|*.*";
    QStringList filters;
    QString title;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        title = dialog->windowTitle();
        dialog->selectNameFilter(filters.value(1));
        dialog->selectFile(dir.filePath("customers"));
        static_cast<QDialog*>(dialog)->accept();
        // Should the dialog refuse the file, it must not hang the test.
        if (dialog->isVisible())
            dialog->reject();
    });
    ASSERT_TRUE(ExecuteFileDialog(request));
    EXPECT_EQ(filters, QStringList({"Paradox Files (*.db)", "All File (*)"}));
    EXPECT_EQ(title, "Select Database File");
    EXPECT_EQ(request.FileName, dir.filePath("customers"));
}

// Each purpose's dialog starts in the folder a file was last picked from
// for that purpose, in this run of the program and the next.
TEST(FileDialogTest, EachPurposeStartsInTheFolderLastUsedForIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    for (const char* folder : {"queries", "tables"}) {
        ASSERT_TRUE(QDir(dir.path()).mkdir(folder));
        QFile file(dir.filePath(QString(folder) + "/one"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Picks File when given, else cancels; tells the folder shown first.
    const auto ask = [&](const QString& purpose, const QString& file) {
        TFileDialogRequest request;
        request.Filter = "All File (*.*)|*.*";
        request.Purpose = purpose;
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->directory().absolutePath();
            if (file.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept();
            if (dialog->isVisible())
                dialog->reject();
        });
        EXPECT_EQ(ExecuteFileDialog(request), !file.isEmpty());
        return shown;
    };
    ask("queries", dir.filePath("queries/one"));
    ask("tables", dir.filePath("tables/one"));
    EXPECT_EQ(ask("queries", {}), dir.filePath("queries"));
    EXPECT_EQ(ask("tables", {}), dir.filePath("tables"));
    // A cancelled dialog keeps the folder; a folder since removed is not
    // offered.
    EXPECT_EQ(ask("queries", {}), dir.filePath("queries"));
    ASSERT_TRUE(QDir(dir.filePath("tables")).removeRecursively());
    EXPECT_NE(ask("tables", {}), dir.filePath("tables"));
    qputenv("XDG_CONFIG_HOME", previousConfig);
}
