#include "QtPrinters.h"

#include "FileDialogs.h"

#include <QApplication>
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
