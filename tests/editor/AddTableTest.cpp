/*
 * Checks TFormOQAddTable, a dialog that lists the tables of a session's databases and hands the
 * chosen one, with an alias, to its editor through OnAddTable; with no handler set it closes with
 * mrOk. The fixture gives it a TCountingSession with five aliases after DBDEMOS, three of them on
 * folders in a temporary directory. OnException is routed into Errors so that every reported
 * failure is checked. The static LastDatabaseIndex carries the chosen database into the next
 * dialog, so the fixture resets it. Tests run the dialog modally through Run.
 */
#include "QtPrinters.h"

#include "DBGrid.h"
#include "DataSetModel.h"
#include "Exception.h"
#include "FileDialogs.h"
#include "OQAddTable.h"
#include "OQAliases.h"
#include "OQViewData.h"
#include "OrvoQuery.h"
#include "Session.h"
#include "editor/EditorTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>

using namespace orvoquery;

namespace {

// The databases of the test session, in the order the dialog lists them.
enum { kDemos, kFiles, kEmpty, kGone, kBare, kNwind };

// The folder of the Access sample files; the tests here that check for nwind.mdb skip without it.
const QString AccessFiles = QStringLiteral(OQ_TEST_ACCESS_DIR);

// A table's cursor that counts the cursors alive, so a test sees whether
// the tables it opened were closed again.
class TCountedCursor : public TCursor {
public:
    // Wraps the session's cursor and forwards field definitions and rows to it; the counter goes
    // up here and down in the destructor, so it equals the cursors alive. The counter is held by
    // reference and must outlive the cursor.
    TCountedCursor(std::unique_ptr<TCursor> inner, int& live)
        : FInner(std::move(inner))
        , FLive(live)
    {
        ++FLive;
    }
    ~TCountedCursor() override { --FLive; }
    QList<TFieldDef> FieldDefs() const override { return FInner->FieldDefs(); }
    bool Next(QVariantList& row) override { return FInner->Next(row); }

private:
    std::unique_ptr<TCursor> FInner;
    int& FLive;
};

// OpenTables is therefore the number of tables open now, not of tables ever opened: 0 after a
// browse means the table was closed again.
class TCountingSession : public TSession {
public:
    int OpenTables = 0;

    std::unique_ptr<TCursor> OpenTable(const QString& database, const QString& tableName) override
    {
        return std::make_unique<TCountedCursor>(TSession::OpenTable(database, tableName), OpenTables);
    }
};

// One handover as the test saw it; the defaulted == lets whole vectors of them be compared.
struct THanded {
    QString Database;
    QString Table;
    QString Alias;
    bool operator==(const THanded&) const = default;
};

// Google Test finds this through the argument's namespace, so a failed comparison prints the three
// names rather than raw bytes.
void PrintTo(const THanded& h, std::ostream* os)
{
    *os << '{' << h.Database.toStdString() << ", " << h.Table.toStdString() << ", " << h.Alias.toStdString()
        << '}';
}

// A session over folders of its own: FILES with a few table files, EMPTY
// without any, GONE whose folder is missing, BARE without a driver name,
// and the Access sample NWIND (its file may be absent), after the engine's
// DBDEMOS.
class AddTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(QDir(Dir.path()).mkpath("files"));
        ASSERT_TRUE(QDir(Dir.path()).mkpath("empty"));
        // notes.txt is not a table file; a.b.db has a dot inside its name, and the last file has a
        // name longer than thirty characters. Touch leaves all of them empty.
        for (const char* name : {"Order Details.csv", "orders.DB", "animals.dbf", "a.b.db", "notes.txt",
                                 "A_table_whose_name_runs_past_thirty.dbf"})
            Touch(Dir.filePath(QStringLiteral("files/") + name));
        // A real Paradox table, so Customer can be opened and browsed, whereas the empty orders.DB
        // cannot.
        ASSERT_TRUE(QFile::copy(QDir(SampleDataPath()).filePath("CUSTOMER.db"), Dir.filePath("files/Customer.DB")));
        Session.AddAlias("FILES", "STANDARD", {{"path", Dir.filePath("files")}});
        Session.AddAlias("EMPTY", "STANDARD", {{"path", Dir.filePath("empty")}});
        // GONE's folder is never made, so listing it fails.
        Session.AddAlias("GONE", "STANDARD", {{"path", Dir.filePath("missing")}});
        Session.AddAlias("BARE", "", {});
        Session.AddAlias("NWIND", "MSACCESS", {{"path", QDir(AccessFiles).filePath("nwind.mdb")}});
        // Kept to be put back in TearDown, since the handler applies to the whole application.
        PreviousHandler = TApplication::Instance()->OnException;
        TApplication::Instance()->OnException = [this](const QString& message) { Errors.append(message); };
        // A static member outlives each dialog and each test, so every test starts from database
        // 0.
        TFormOQAddTable::LastDatabaseIndex = 0;
        // Made after the aliases: the database list is already filled before the first showing, as
        // the first test checks.
        Dialog = std::make_unique<TFormOQAddTable>(nullptr, &Session);
    }

    void TearDown() override
    {
        Dialog.reset();
        SetFileDialogHandler(nullptr);
        TApplication::Instance()->OnException = PreviousHandler;
        TFormOQAddTable::LastDatabaseIndex = 0;
    }

    // The session reads an alias file of the user's (UserAliases, with a
    // comment) from a configuration folder; its path.
    QString UseUserAliasFile()
    {
        const QString path = Dir.filePath("config/aliases.ini");
        EXPECT_TRUE(QDir(Dir.path()).mkpath("config"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(UserAliases);
        file.close();
        // The file's FILES entry points at ../files/, which from the config folder is the same
        // files folder the fixture made.
        Session.LoadAliasFile(path);
        return path;
    }

    // A SQLite database of one table ITEMS (ItemNo 1, Part "bolt"), under
    // Name in the test's folder; its path.
    QString MakeShop(const QString& name)
    {
        const QString path = Dir.filePath(name);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE ITEMS (ItemNo INTEGER, Part TEXT); INSERT INTO ITEMS VALUES (1, 'bolt');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Closed so the file is complete before the session opens it.
        sqlite3_close(db);
        return path;
    }

    // Tests compare the alias file against this text with sections appended, so its comment line
    // and its FILES section must come through every save untouched.
    static constexpr char UserAliases[] = "; my folders\n[FILES]\ndriver=STANDARD\npath=../files/\n";

    static void Touch(const QString& path)
    {
        QFile file(path);
        // A failing ASSERT here returns only from Touch; the test goes on, but it is marked as
        // failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }

    // Shows the dialog modally and runs Act in it; closes it afterwards if
    // Act left it open. The result of the modal showing.
    TModalResult Run(const std::function<void()>& act) { return Run(*Dialog, act); }
    // The zero-delay timer fires only once ShowModal's loop is running, so act runs with the
    // dialog shown and modal. act is copied into the timer's lambda so that it lives until then; a
    // dialog that act leaves open is closed with done(-1).
    static TModalResult Run(TFormOQAddTable& dialog, const std::function<void()>& act)
    {
        QTimer::singleShot(0, [&dialog, act] {
            EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
            act();
            if (dialog.isVisible())
                dialog.done(-1);
        });
        return dialog.ShowModal();
    }

    // Picks a database in the drop-down list with the arrow keys.
    void ChooseDatabase(int index)
    {
        QComboBox* box = Dialog->CBDatabase;
        // Arrow keys change the database the way a user does. The guard of 20 presses ends the
        // loop when the index cannot be reached, and the assert then fails.
        for (int guard = 0; guard < 20 && box->currentIndex() != index; ++guard)
            QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(box->currentIndex(), index);
    }

    QStringList Tables() const
    {
        QStringList names;
        for (int i = 0; i < Dialog->LBTable->count(); ++i)
            names.append(Dialog->LBTable->item(i)->text());
        return names;
    }

    QPoint RowCentre(const QString& table) const
    {
        // Exactly one row must match; with none, the null point is returned and a click on it hits
        // no row.
        const QList<QListWidgetItem*> found = Dialog->LBTable->findItems(table, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << table.toStdString();
        return found.isEmpty() ? QPoint() : Dialog->LBTable->visualItemRect(found.first()).center();
    }

    void ClickTable(const QString& table)
    {
        QTest::mouseClick(Dialog->LBTable->viewport(), Qt::LeftButton, {}, RowCentre(table));
    }

    // Hands each table over into Handed.
    void Collect()
    {
        Dialog->OnAddTable = [this](TFormOQAddTable* sender) {
            EXPECT_EQ(sender, Dialog.get());
            // The sender must be the dialog, and its three fields are read at the moment of
            // handing over.
            Handed.push_back({sender->DatabaseName, sender->TableName, sender->TableAlias});
        };
    }

    // Members are destroyed in reverse order, so the folder goes last and Dialog, which holds a
    // pointer to Session, goes before Session.
    QTemporaryDir Dir;
    TCountingSession Session;
    std::unique_ptr<TFormOQAddTable> Dialog;
    QStringList Errors;
    std::vector<THanded> Handed;
    std::function<void(const QString&)> PreviousHandler;
};

} // namespace

TEST_F(AddTableTest, FirstShowingSelectsTheFirstDatabaseAtTheBottomOfTheScreen)
{
    QStringList items;
    for (int i = 0; i < Dialog->CBDatabase->count(); ++i)
        items.append(Dialog->CBDatabase->itemText(i));
    // Each item is the alias, four spaces and the driver in brackets; BARE has no driver, so its
    // item is its name alone.
    EXPECT_EQ(items, (QStringList{"DBDEMOS    (STANDARD)", "FILES    (STANDARD)", "EMPTY    (STANDARD)",
                                  "GONE    (STANDARD)", "BARE", "NWIND    (MSACCESS)"}));
    // Before the first showing no database is chosen; showing picks LastDatabaseIndex, which is 0
    // here.
    EXPECT_EQ(Dialog->CBDatabase->currentIndex(), -1);
    EXPECT_EQ(Dialog->GetDatabaseName(), "");

    Run([&] {
        EXPECT_EQ(Dialog->windowTitle(), "Add Table With BDE");
        EXPECT_EQ(Dialog->CBDatabase->currentIndex(), kDemos);
        EXPECT_EQ(Dialog->GetDatabaseName(), "DBDEMOS");
        EXPECT_EQ(Tables(), (QStringList{"CUSTOMER", "EMPLOYEE", "ITEMS", "ORDERS", "PARTS"}));
        EXPECT_TRUE(Dialog->LBTable->item(0)->isSelected());
        EXPECT_EQ(Dialog->EAlias->text(), "CUSTOMER");
        EXPECT_TRUE(Dialog->CBDatabase->isVisible());
        EXPECT_TRUE(Dialog->LDB->isVisible());

        const QRect screen = Dialog->screen()->availableGeometry();
        const QRect frame = Dialog->frameGeometry();
        EXPECT_EQ(frame.bottom(), screen.bottom());
        // Horizontally centred: left = screen left + half the screen width - half the frame width,
        // each half rounded down.
        EXPECT_EQ(frame.left(), screen.left() + screen.width() / 2 - frame.width() / 2);

        // Fixed in size, at least as drawn, and no caption is cut.
        EXPECT_EQ(Dialog->minimumSize(), Dialog->maximumSize());
        EXPECT_GE(Dialog->width(), 477);
        EXPECT_GE(Dialog->height(), 230);
        // Add is the default button, which Enter presses.
        EXPECT_FALSE(Dialog->BBHelp->isEnabled());
        EXPECT_TRUE(Dialog->BBAdd->isDefault());
        // Every direct child must lie inside the dialog, and labels and buttons must be at least
        // as wide as their text needs.
        for (QWidget* control : Dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            EXPECT_TRUE(Dialog->rect().contains(control->geometry())) << control->objectName().toStdString();
            if (qobject_cast<QLabel*>(control) || qobject_cast<QPushButton*>(control)) {
                EXPECT_GE(control->width(), control->sizeHint().width()) << control->objectName().toStdString();
            }
        }
    });
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// Beside its editor where there is room (right, else left), else at the
// bottom of the screen; always inside the screen's available area.
TEST_F(AddTableTest, TheDialogOpensBesideItsEditorInsideTheScreen)
{
    QWidget editor;
    editor.show();
    const QRect area = editor.screen()->availableGeometry();
    const struct {
        const char* Where;
        QRect Editor;
    } cases[] = {
        {"left half", QRect(area.left(), area.top() + 20, area.width() / 4, 200)},
        {"right half", QRect(area.right() - area.width() / 4, area.top() + 20, area.width() / 4, 200)},
        {"whole screen", area},
    };
    for (const auto& c : cases) {
        editor.setGeometry(c.Editor);
        // Lets the window system apply the new geometry before the editor's frame is read.
        QApplication::processEvents();
        const QRect owner = editor.frameGeometry();
        TFormOQAddTable dialog(&editor, &Session);
        QRect frame;
        // The frame is read inside the modal loop, once the dialog has been placed for its
        // showing.
        Run(dialog, [&] { frame = dialog.frameGeometry(); });
        EXPECT_TRUE(area.contains(frame)) << c.Where;
        // An editor on the left half leaves room on its right, so the dialog starts one pixel past
        // it. With the editor on the right half, the dialog ends one pixel before it. A
        // full-screen editor leaves no room on either side.
        if (c.Where == std::string("left half"))
            EXPECT_EQ(frame.left(), owner.right() + 1) << c.Where;
        else if (c.Where == std::string("right half"))
            EXPECT_EQ(frame.right() + 1, owner.left()) << c.Where;
        else
            EXPECT_EQ(frame.bottom(), area.bottom()) << c.Where;
    }
}

TEST_F(AddTableTest, ChoosingADatabaseListsItsTablesAndProposesAnAlias)
{
    Run([&] {
        ChooseDatabase(kFiles);
        // Sorted regardless of letter case, without extensions; no other
        // files.
        EXPECT_EQ(Tables(), (QStringList{"a.b", "A_table_whose_name_runs_past_thirty", "animals", "Customer",
                                         "Order Details", "orders"}));
        // Sorted ignoring case, a.b comes first; its proposed alias drops the dot, giving ab, just
        // as Order Details below loses its space.
        EXPECT_TRUE(Dialog->LBTable->item(0)->isSelected());
        EXPECT_EQ(Dialog->EAlias->text(), "ab");

        // Each row made current, by a click or an arrow key, proposes its alias at once.
        ClickTable("Order Details");
        EXPECT_EQ(Dialog->EAlias->text(), "OrderDetails");
        QTest::keyClick(Dialog->LBTable, Qt::Key_Down);
        EXPECT_EQ(Dialog->EAlias->text(), "orders");

        // Typing stops at 29 characters; a proposal is shown whole and can
        // be shortened, not lengthened.
        Dialog->EAlias->selectAll();
        // Thirty-five x's are typed over the selection, and only the first 29 are kept.
        QTest::keyClicks(Dialog->EAlias, QString(35, u'x'));
        EXPECT_EQ(Dialog->EAlias->text(), QString(29, u'x'));
        ClickTable("A_table_whose_name_runs_past_thirty");
        EXPECT_EQ(Dialog->EAlias->text(), "A_table_whose_name_runs_past_thirty");
        QTest::keyClick(Dialog->EAlias, Qt::Key_End);
        QTest::keyClicks(Dialog->EAlias, "z");
        EXPECT_EQ(Dialog->EAlias->text(), "A_table_whose_name_runs_past_thirty");
        // Backspace brings the 35-character proposal down to 34, which is still above 29, so y and
        // z are refused as well.
        QTest::keyClick(Dialog->EAlias, Qt::Key_Backspace);
        QTest::keyClicks(Dialog->EAlias, "yz");
        EXPECT_EQ(Dialog->EAlias->text(), "A_table_whose_name_runs_past_thirt");

        // A database without tables empties the list and keeps the alias.
        ChooseDatabase(kEmpty);
        EXPECT_EQ(Dialog->LBTable->count(), 0);
        EXPECT_EQ(Dialog->EAlias->text(), "A_table_whose_name_runs_past_thirt");
    });
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(AddTableTest, NothingToChooseListsNothing)
{
    // A remembered database that is no longer listed selects none.
    TFormOQAddTable::LastDatabaseIndex = 99;
    Run([&] {
        EXPECT_EQ(Dialog->CBDatabase->currentIndex(), -1);
        EXPECT_EQ(Dialog->LBTable->count(), 0);
        EXPECT_EQ(Dialog->EAlias->text(), "");
    });
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(AddTableTest, AFailingListingIsReportedAndLeavesTheListEmpty)
{
    // The first showing starts on kGone, whose folder does not exist.
    TFormOQAddTable::LastDatabaseIndex = kGone;
    Run([&] {
        // Reported while showing; the dialog shows nonetheless.
        ASSERT_EQ(Errors.size(), 1);
        EXPECT_TRUE(Errors.at(0).contains("does not exist")) << Errors.at(0).toStdString();
        EXPECT_EQ(Dialog->LBTable->count(), 0);

        ChooseDatabase(kFiles);
        EXPECT_EQ(Dialog->EAlias->text(), "ab");
        ChooseDatabase(kGone);
        // Choosing it again reports again: one error per listing.
        EXPECT_EQ(Errors.size(), 2);
        EXPECT_EQ(Dialog->LBTable->count(), 0);
        EXPECT_EQ(Dialog->EAlias->text(), "ab");
        // The hourglass and the list's drawing are back.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(Dialog->LBTable->updatesEnabled());
        EXPECT_TRUE(Dialog->isVisible());

        // A database without a driver fails the same way.
        ChooseDatabase(kBare);
        EXPECT_EQ(Errors.size(), 3);
        EXPECT_EQ(Dialog->LBTable->count(), 0);
    });
}

TEST_F(AddTableTest, AddHandsTheTableOverAndStaysOpen)
{
    Collect();
    const struct {
        const char* how;
        const char* table;
        std::function<void()> add;
        THanded handed;
    } cases[] = {
        {"double click", "Order Details",
         [this] { QTest::mouseDClick(Dialog->LBTable->viewport(), Qt::LeftButton, {}, RowCentre("Order Details")); },
         {"FILES", "Order Details", "OrderDetails"}},
        {"Add with an alias typed", "orders",
         [this] {
             Dialog->EAlias->selectAll();
             // A typed alias is handed over as typed, space and dot included, unlike a proposal.
             QTest::keyClicks(Dialog->EAlias, "O 2.x");
             QTest::mouseClick(Dialog->BBAdd, Qt::LeftButton);
         },
         {"FILES", "orders", "O 2.x"}},
        {"Enter in the list", "animals", [this] { QTest::keyClick(Dialog->LBTable, Qt::Key_Return); },
         {"FILES", "animals", "animals"}},
        {"Enter in the alias", "a.b", [this] { QTest::keyClick(Dialog->EAlias, Qt::Key_Enter); },
         {"FILES", "a.b", "ab"}},
    };
    // All four cases run in one showing; with OnAddTable set, each handover leaves the dialog
    // open.
    const TModalResult result = Run([&] {
        ChooseDatabase(kFiles);
        for (const auto& c : cases) {
            Handed.clear();
            ClickTable(c.table);
            c.add();
            EXPECT_EQ(Handed, std::vector<THanded>{c.handed}) << c.how;
            EXPECT_TRUE(Dialog->isVisible()) << c.how;
        }
        // Tables from a folder of table files leave the database choice shown.
        EXPECT_TRUE(Dialog->ShowDatabase);
        EXPECT_TRUE(Dialog->CBDatabase->isVisible());
    });
    // Closed by Run's done(-1), the showing reports mrCancel.
    EXPECT_EQ(result, mrCancel);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(AddTableTest, AddOrBrowseWithoutATableRaisesTheListIndexError)
{
    Collect();
    Run([&] {
        ChooseDatabase(kEmpty);
        // With EMPTY chosen no row is current, so both buttons report list index -1, and neither
        // hands a table over nor opens one.
        for (QPushButton* button : {Dialog->BBAdd, Dialog->BBBrow}) {
            Errors.clear();
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(Errors, QStringList{"List index out of bounds (-1)"}) << button->objectName().toStdString();
            EXPECT_TRUE(Dialog->isVisible());
        }
        EXPECT_TRUE(Handed.empty());
        EXPECT_EQ(Session.OpenTables, 0);
    });
}

TEST_F(AddTableTest, AddingAnAccessTableHidesTheDatabaseChoiceForGood)
{
    if (!QFile::exists(QDir(AccessFiles).filePath("nwind.mdb")))
        GTEST_SKIP() << "no Access test files in " << AccessFiles.toStdString();
    Collect();
    // The first showing starts on NWIND, so no choosing is needed.
    TFormOQAddTable::LastDatabaseIndex = kNwind;
    Run([&] {
        ASSERT_TRUE(Tables().contains("Orders")) << Tables().join(", ").toStdString();
        ClickTable("Orders");
        QTest::mouseClick(Dialog->BBAdd, Qt::LeftButton);
        EXPECT_EQ(Handed, (std::vector<THanded>{{"NWIND", "Orders", "Orders"}}));
        // After one Access table is added, the choice is hidden for the rest of the showing and
        // afterwards.
        EXPECT_FALSE(Dialog->ShowDatabase);
        EXPECT_FALSE(Dialog->CBDatabase->isVisible());
        EXPECT_FALSE(Dialog->LDB->isVisible());
        EXPECT_TRUE(Dialog->isVisible());
        // Further tables come from the same database.
        ClickTable("Order Details");
        QTest::mouseClick(Dialog->BBAdd, Qt::LeftButton);
        EXPECT_EQ(Handed.back(), (THanded{"NWIND", "Order Details", "OrderDetails"}));
    });
    // The flag stays false after the dialog has closed.
    EXPECT_FALSE(Dialog->ShowDatabase);

    // The editor hands the flag to its next dialog.
    TFormOQAddTable next(nullptr, &Session);
    // Given the flag before showing, a new dialog hides the choice and its label from the start.
    next.ShowDatabase = false;
    Run(next, [&] {
        EXPECT_FALSE(next.CBDatabase->isVisible());
        EXPECT_FALSE(next.LDB->isVisible());
    });
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// Given the query's tables, the dialog hands over no table that would mix
// an Access database with another one: it says why, and the database
// stays to be chosen again.
TEST_F(AddTableTest, ATableThatWouldMixAnAccessDatabaseWithAnotherIsNotHandedOver)
{
    if (!QFile::exists(QDir(AccessFiles).filePath("nwind.mdb")))
        GTEST_SKIP() << "no Access test files in " << AccessFiles.toStdString();
    const QString tail = QStringLiteral(" in one query: a query on an Access database reads that database alone.");
    const QString orders = Dir.filePath("files/orders.DB");
    const struct {
        const char* how;
        THanded inQuery;
        std::function<void()> add;
        std::vector<THanded> handed;
        QString error; // up to the tail
    } cases[] = {
        {"an Access table beside a desktop table",
         {"DBDEMOS", "ORDERS", "ORDERS"},
         [this] {
             ClickTable("Orders");
             QTest::mouseClick(Dialog->BBAdd, Qt::LeftButton);
         },
         {},
         "The table Orders of the Access database NWIND cannot be joined with tables of DBDEMOS"},
        {"a table file beside an Access table",
         {"NWIND", "Orders", "Orders"},
         [this] { QTest::mouseClick(Dialog->BBDataBaseFile, Qt::LeftButton); },
         {},
         "The table orders.DB of the folder " + Dir.filePath("files/") +
             " cannot be joined with tables of the Access database NWIND"},
        {"an Access table beside one of the same database",
         {"NWIND", "Orders", "Orders"},
         [this] {
             ClickTable("Customers");
             QTest::mouseClick(Dialog->BBAdd, Qt::LeftButton);
         },
         {{"NWIND", "Customers", "Customers"}},
         ""},
    };
    // Database File... picks the empty orders.DB of FILES in the case that presses it.
    SetFileDialogHandler([&](TFileDialogRequest& request) {
        request.FileName = orders;
        return true;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The dialog starts on NWIND.
        TFormOQAddTable::LastDatabaseIndex = kNwind;
        // A fresh dialog is made for each case, since a handover can change its ShowDatabase.
        Dialog = std::make_unique<TFormOQAddTable>(nullptr, &Session);
        Collect();
        Handed.clear();
        Errors.clear();
        TOrvoQuery query;
        const auto table = MakeTableRec(c.inQuery.Database, c.inQuery.Table, c.inQuery.Alias);
        query.OQTables().Add(&table);
        // The dialog checks each table against the query tables it is pointed at here, one table
        // per case.
        Dialog->QueryTables = &query.OQTables();
        bool databaseShown = false;
        Run([&] {
            c.add();
            // Noted inside the showing, since the dialog is hidden afterwards.
            databaseShown = Dialog->CBDatabase->isVisible();
        });
        EXPECT_EQ(Handed, c.handed);
        // A refusal is reported once, through OnException, as the case's text followed by tail; an
        // allowed handover reports nothing.
        EXPECT_EQ(Errors, c.error.isEmpty() ? QStringList() : QStringList{c.error + tail});
        // Refused, an Access table leaves the database to be chosen.
        if (!c.error.isEmpty() && c.inQuery.Database == "DBDEMOS") {
            EXPECT_TRUE(Dialog->ShowDatabase);
            EXPECT_TRUE(databaseShown);
        }
    }
}

TEST_F(AddTableTest, OnlyCloseAndEscapeRememberTheDatabase)
{
    // The file dialog is cancelled in the case that opens it.
    SetFileDialogHandler([](TFileDialogRequest&) { return false; });
    const struct {
        const char* how;
        std::function<void(TFormOQAddTable&)> leave;
        TModalResult result;
        bool remembered;
    } cases[] = {
        {"Close", [](TFormOQAddTable& d) { QTest::mouseClick(d.BBClose, Qt::LeftButton); }, mrCancel, true},
        {"Escape in the list", [](TFormOQAddTable& d) { QTest::keyClick(d.LBTable, Qt::Key_Escape); }, mrCancel,
         true},
        {"Escape in the alias", [](TFormOQAddTable& d) { QTest::keyClick(d.EAlias, Qt::Key_Escape); }, mrCancel,
         true},
        {"close box", [](TFormOQAddTable& d) { d.close(); }, mrCancel, false},
        {"Add without a handler", [](TFormOQAddTable& d) { QTest::mouseClick(d.BBAdd, Qt::LeftButton); }, mrOk,
         false},
        {"Database File... cancelled",
         [](TFormOQAddTable& d) { QTest::mouseClick(d.BBDataBaseFile, Qt::LeftButton); }, mrOk, false},
    };
    // Each case starts on DBDEMOS, chooses FILES and then leaves. Only Close and Escape keep FILES
    // for the next dialog; the close box, Add with no handler and a cancelled Database File... all
    // leave DBDEMOS.
    for (const auto& c : cases) {
        TFormOQAddTable::LastDatabaseIndex = kDemos;
        // A new dialog is made for each case, since each case closes it.
        Dialog = std::make_unique<TFormOQAddTable>(nullptr, &Session);
        bool closed = false;
        const TModalResult result = Run([&] {
            ChooseDatabase(kFiles);
            c.leave(*Dialog);
            // Noted inside the showing: each way of leaving must close the dialog before Run
            // would.
            closed = !Dialog->isVisible();
        });
        EXPECT_TRUE(closed) << c.how;
        EXPECT_EQ(result, c.result) << c.how;
        EXPECT_EQ(TFormOQAddTable::LastDatabaseIndex, c.remembered ? kFiles : kDemos) << c.how;

        // The next dialog starts on the database remembered.
        TFormOQAddTable next(nullptr, &Session);
        // The next dialog's first showing proves what was remembered.
        Run(next, [&] { EXPECT_EQ(next.GetDatabaseName(), c.remembered ? "FILES" : "DBDEMOS") << c.how; });
    }
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(AddTableTest, AddWithoutAHandlerClosesWithTheChoice)
{
    const TModalResult result = Run([&] {
        ChooseDatabase(kFiles);
        ClickTable("Customer");
        QTest::mouseClick(Dialog->BBAdd, Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    // With no handler, the dialog closes with mrOk and keeps the choice in DatabaseName, TableName
    // and TableAlias.
    EXPECT_EQ((THanded{Dialog->DatabaseName, Dialog->TableName, Dialog->TableAlias}),
              (THanded{"FILES", "Customer", "Customer"}));
}

TEST_F(AddTableTest, DatabaseFileOfOneTableIsHandedOverAndTheDialogCloses)
{
    const QString picked = Dir.filePath("picked/orders.backup.db");
    ASSERT_TRUE(QDir(Dir.path()).mkpath("picked"));
    Touch(picked);
    // A single table file's database is its folder with a trailing slash. The table keeps its
    // whole file name, while the alias drops the final db and the remaining dot, so
    // orders.backup.db gives ordersbackup.
    const QString folder = QFileInfo(picked).absolutePath() + u'/';
    const struct {
        const char* how;
        QString file; // empty: the file dialog is cancelled
        bool handlerFails;
        std::vector<THanded> handed;
        int errors;
    } cases[] = {
        {"chosen", picked, false, {{folder, "orders.backup.db", "ordersbackup"}}, 0},
        {"cancelled", {}, false, {}, 0},
        {"the editor fails to add it", picked, true, {{folder, "orders.backup.db", "ordersbackup"}}, 1},
    };
    for (const auto& c : cases) {
        Dialog = std::make_unique<TFormOQAddTable>(nullptr, &Session);
        Handed.clear();
        Errors.clear();
        // Made for each case, since the handler reads that case's handlerFails.
        Dialog->OnAddTable = [&](TFormOQAddTable* sender) {
            Handed.push_back({sender->DatabaseName, sender->TableName, sender->TableAlias});
            if (c.handlerFails)
                throw Exception("The Alias [ordersbackup] redefine.");
        };
        bool hiddenWhileAsking = false;
        // Stands in for the file dialog: it checks the request, then answers with the case's file,
        // or cancels when that file is empty.
        SetFileDialogHandler([&](TFileDialogRequest& request) {
            hiddenWhileAsking = !Dialog->isVisible();
            EXPECT_FALSE(request.Save);
            EXPECT_EQ(request.Title, "Select Database File");
            EXPECT_EQ(request.DefaultExt, "db");
            // Every kind of table file at once, then each kind; the
            // dialog starts where table files were last picked.
            EXPECT_TRUE(request.Filter.startsWith("All Tables (*.db *.dbf *.csv *.mdb *.accdb *.sqlite *.sqlite3)|"))
                << request.Filter.toStdString();
            for (const char* kind : {"Paradox Files (*.db)|*.db|", "xBase Files (*.dbf)|*.dbf|",
                                     "CSV Files (*.csv)|*.csv|", "Access File (*.mdb)|*.mdb|"})
                EXPECT_TRUE(request.Filter.contains(kind)) << kind;
            // Filters are pipe-separated pairs of a caption and its patterns.
            EXPECT_TRUE(request.Filter.endsWith("|All File (*.*)|*.*"));
            EXPECT_EQ(request.Purpose, "tables");
            request.FileName = c.file;
            return !c.file.isEmpty();
        });
        bool closed = false;
        const TModalResult result = Run([&] {
            QTest::mouseClick(Dialog->BBDataBaseFile, Qt::LeftButton);
            closed = !Dialog->isVisible();
        });
        EXPECT_TRUE(hiddenWhileAsking) << c.how;
        EXPECT_TRUE(closed) << c.how;
        // Whether the file is chosen, cancelled or fails in the editor, Database File... closes
        // the dialog with mrOk.
        EXPECT_EQ(result, mrOk) << c.how;
        EXPECT_EQ(Handed, c.handed) << c.how;
        EXPECT_EQ(Errors.size(), c.errors) << c.how << ": " << Errors.join('\n').toStdString();
    }
}

// A database of several tables (told by its content: the SQLite file has
// a Paradox table's extension) becomes an alias of the user's alias file
// under a name they confirm, and the dialog comes back on its tables; the
// same file again uses that alias without asking.
TEST_F(AddTableTest, DatabaseFileOfSeveralTablesComesBackAsAnAliasWithItsTables)
{
    // The user's alias file begins as UserAliases, and each new database adds a section to it.
    const QString aliasFile = UseUserAliasFile();
    const QByteArray before = UserAliases;
    const QString shop = MakeShop("shop.db");
    const QString nwind = QDir(AccessFiles).filePath("nwind.mdb");

    const struct {
        QString File;
        QString Proposed;
        QString Driver;
        QString FirstTable;
    } cases[] = {
        {nwind, "nwind", "MSACCESS", "Categories"},
        {shop, "shop", "SQLITE", "ITEMS"},
    };
    QByteArray expected = before;
    for (const auto& c : cases) {
        // Each file is picked twice. The first time the dialog asks for an alias name; the second
        // time it finds the alias already made and asks nothing.
        for (const bool again : {false, true}) {
            const std::string what = c.File.toStdString() + (again ? " again" : "");
            Dialog = std::make_unique<TFormOQAddTable>(nullptr, &Session);
            SetFileDialogHandler([&](TFileDialogRequest& request) {
                request.FileName = c.File;
                return true;
            });
            // Filled by the timer below, then checked once ShowModal returns.
            QString proposed;
            QString shownDatabase;
            QStringList shownTables;
            // Answers the alias name's question and, once the dialog is
            // back, notes what it shows and closes it.
            QTimer watch;
            watch.setInterval(20);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (auto* ask = qobject_cast<QInputDialog*>(modal)) {
                    proposed = ask->textValue();
                    ask->accept();
                } else if (modal == Dialog.get() && Dialog->isVisible()) {
                    // Once the dialog is back, it should be on the new alias and list that alias's
                    // tables.
                    shownDatabase = Dialog->GetDatabaseName();
                    for (int i = 0; i < Dialog->LBTable->count(); ++i)
                        shownTables.append(Dialog->LBTable->item(i)->text());
                    // Closing it as soon as it shows again ends ShowModal.
                    Dialog->done(QDialog::Rejected);
                }
            });
            QTimer::singleShot(0, [&] {
                watch.start();
                QTest::mouseClick(Dialog->BBDataBaseFile, Qt::LeftButton);
            });
            // Returns only when the timer has closed the dialog after it came back from the file.
            Dialog->ShowModal();
            watch.stop();
            EXPECT_TRUE(Errors.isEmpty()) << what << ": " << Errors.join('\n').toStdString();
            // The proposal is the file's name without its extension (nwind, shop); the second time
            // nothing is asked, so it stays empty.
            EXPECT_EQ(proposed, again ? QString() : c.Proposed) << what;
            EXPECT_EQ(shownDatabase, c.Proposed) << what;
            EXPECT_TRUE(shownTables.contains(c.FirstTable)) << what << ": " << shownTables.join(", ").toStdString();
        }
        // One section per file, although it was picked twice: its name, the driver found from the
        // content, and the file's path.
        expected += "\n[" + c.Proposed.toUtf8() + "]\ndriver=" + c.Driver.toUtf8() + "\npath=" + c.File.toUtf8() + "\n";
        QFile file(aliasFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), expected);
    }

    // Another run of the program finds the tables under the same aliases.
    TSession later;
    later.LoadAliasFile(aliasFile);
    EXPECT_TRUE(later.GetTableNames("nwind").contains("Customers"));
    auto items = later.OpenTable("shop", "ITEMS");
    QVariantList row;
    ASSERT_TRUE(items->Next(row));
    EXPECT_EQ(row.value(1), QVariant("bolt"));
}

// A name the user types for the alias is checked before it is kept: one
// that an alias cannot have or that is taken is refused with a word and
// can be mended.
TEST_F(AddTableTest, TheAliasNameOfADatabaseFileIsChecked)
{
    // A copy: the fixture's NWIND names the original.
    const QString nwind = Dir.filePath("north.mdb");
    ASSERT_TRUE(QFile::copy(QDir(AccessFiles).filePath("nwind.mdb"), nwind));
    // nw is taken, so NW is refused: names are compared without regard to case.
    Session.AddAlias("nw", "STANDARD", {{"path", Dir.filePath("files")}});
    QStringList typed{"NW", "north:wind", "Northwind"};
    QStringList warnings;
    QTimer watch;
    watch.setInterval(20);
    // Polls the modal window on top: each name question gets the next typed name, and each warning
    // is recorded and accepted.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* ask = qobject_cast<QInputDialog*>(modal); ask && !typed.isEmpty()) {
            ask->setTextValue(typed.takeFirst());
            ask->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            warnings.append(box->text());
            box->accept();
        }
    });
    watch.start();
    // After NW and north:wind are refused, Northwind is accepted and returned.
    EXPECT_EQ(TFormOQAddTable::AliasForDatabaseFile(Session, nwind, "MSACCESS", nullptr), "Northwind");
    watch.stop();
    EXPECT_EQ(warnings, (QStringList{"The name cannot be used: there is an alias NW already.",
                                     "The name cannot be used: the alias name north:wind holds ':', which an alias "
                                     "name cannot hold."}));
    // The new alias points at the copy that was picked.
    EXPECT_EQ(Session.GetAliasInfo("Northwind").Path(), nwind);
}

// The Aliases dialog of the add-table dialog: an alias typed in, tested,
// saved into the user's alias file, renamed in place and removed, each
// change read back by the session; a refused change leaves the file as it
// was. Back in the add-table dialog the saved alias is chosen.
TEST_F(AddTableTest, AliasesAreAddedChangedAndRemovedThroughTheAliasesDialog)
{
    const QString aliasFile = UseUserAliasFile();
    const QByteArray before = UserAliases;
    const QString shop = MakeShop("shop.sqlite");
    const auto fileText = [&] {
        QFile file(aliasFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto listed = [](const TFormOQAliases& aliases) {
        QStringList lines;
        for (int i = 0; i < aliases.LBAliases->count(); ++i)
            lines.append(aliases.LBAliases->item(i)->text());
        return lines;
    };

    Dialog = std::make_unique<TFormOQAddTable>(nullptr, &Session);
    QString chosen;
    QStringList tables;
    Run([&] {
        // The aliases dialog opens modally on the click below, and this callback acts in it.
        EditorTest::WhenShown([&](QWidget* modal) {
            auto* aliases = dynamic_cast<TFormOQAliases*>(modal);
            ASSERT_NE(aliases, nullptr);
            QTest::mouseClick(aliases->BBNew, Qt::LeftButton);
            QTest::keyClicks(aliases->EName, "SHOP");
            aliases->CBDriver->setCurrentText("SQLITE");
            QTest::keyClicks(aliases->EPath, shop);
            // SQLite needs no host, so the host field is disabled.
            EXPECT_FALSE(aliases->EHost->isEnabled());
            QTest::mouseClick(aliases->BBTest, Qt::LeftButton);
            // The test connects with the fields as typed, before anything is saved, and names the
            // one table it found.
            EXPECT_EQ(aliases->LTest->text(), "Connected: 1 table (ITEMS)");
            QTest::mouseClick(aliases->BBSave, Qt::LeftButton);
            EXPECT_EQ(fileText(), before + "\n[SHOP]\ndriver=SQLITE\npath=" + shop.toUtf8() + "\n");
            // Only FILES, SHOP and DBDEMOS are listed, not the fixture's other aliases.
            EXPECT_EQ(listed(*aliases), (QStringList{"FILES    (STANDARD)", "SHOP    (SQLITE)", "DBDEMOS    (STANDARD)"}));

            // A server alias shows where its password comes from instead.
            aliases->CBDriver->setCurrentText("POSTGRESQL");
            // For POSTGRESQL the label tells where the password is read from, and the path and
            // data-source fields are disabled.
            EXPECT_TRUE(aliases->LPassword->isVisibleTo(aliases));
            EXPECT_FALSE(aliases->EPath->isEnabled());
            EXPECT_FALSE(aliases->EDsn->isEnabled());
            EXPECT_TRUE(aliases->LPassword->text().contains("pgpass"));
            // MariaDB's from its option file; an ODBC data source's own file
            // holds its password, and the data source names the server.
            aliases->CBDriver->setCurrentText("MARIADB");
            EXPECT_TRUE(aliases->EHost->isEnabled());
            EXPECT_TRUE(aliases->LPassword->text().contains("~/.my.cnf"));
            aliases->CBDriver->setCurrentText("ODBC");
            EXPECT_TRUE(aliases->EDsn->isEnabled());
            EXPECT_FALSE(aliases->EHost->isEnabled());
            EXPECT_TRUE(aliases->LPassword->text().contains("odbc.ini"));
            aliases->CBDriver->setCurrentText("SQLITE");

            // A name an alias cannot have, or one taken: refused, file kept.
            for (const char* name : {"A:B", "FILES"}) {
                aliases->EName->setText(name);
                QTest::mouseClick(aliases->BBSave, Qt::LeftButton);
                EXPECT_EQ(fileText(), before + "\n[SHOP]\ndriver=SQLITE\npath=" + shop.toUtf8() + "\n") << name;
            }
            // Each refused save is reported once through OnException.
            EXPECT_EQ(Errors.size(), 2);
            Errors.clear();

            // Renamed where it stands, keeping what the fields do not show
            // (a time limit written into the file meanwhile); the test of a
            // wrong path says why.
            {
                QFile file(aliasFile);
                ASSERT_TRUE(file.open(QIODevice::Append));
                file.write("timeout=2\n");
            }
            // The session rereads the file, so the appended timeout line belongs to the alias
            // before the rename saves it.
            Session.RefreshAliasFile();
            aliases->EName->setText("STORE");
            QTest::mouseClick(aliases->BBSave, Qt::LeftButton);
            // Renamed in place: the section keeps its position and its timeout line, and only its
            // name changes.
            EXPECT_EQ(fileText(), before + "\n[STORE]\ndriver=SQLITE\npath=" + shop.toUtf8() + "\ntimeout=2\n");
            aliases->EPath->setText(Dir.filePath("nowhere.sqlite"));
            QTest::mouseClick(aliases->BBTest, Qt::LeftButton);
            // A path with no database file fails the test, with the reason given.
            EXPECT_TRUE(aliases->LTest->text().startsWith("Failed: Database file ")) << aliases->LTest->text().toStdString();
            aliases->EPath->setText(shop);
            // Saved again with the working path, so STORE can list ITEMS when it is chosen.
            QTest::mouseClick(aliases->BBSave, Qt::LeftButton);
            QTest::mouseClick(aliases->BBClose, Qt::LeftButton);
        });
        QTest::mouseClick(Dialog->BBAliases, Qt::LeftButton);
        // When the aliases dialog closes, the add-table dialog has the saved alias chosen and its
        // tables listed.
        chosen = Dialog->GetDatabaseName();
        tables = Tables();
        Dialog->done(QDialog::Rejected);
    });
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    EXPECT_EQ(chosen, "STORE");
    EXPECT_TRUE(tables.contains("ITEMS")) << tables.join(", ").toStdString();
    EXPECT_EQ(Session.GetAliasInfo("STORE").Params.value("timeout"), "2");

    // Removed after a question.
    TFormOQAliases aliases(nullptr, Session);
    // Every Alt key of the dialog does one thing: Alt+N once both went to
    // the name and cleared it through New.
    QStringList keys;
    // Collects the Alt key of each button and of each label that has a buddy.
    for (const QAbstractButton* button : aliases.findChildren<QAbstractButton*>())
        keys.append(QKeySequence::mnemonic(button->text()).toString());
    for (const QLabel* label : aliases.findChildren<QLabel*>()) {
        if (label->buddy())
            keys.append(QKeySequence::mnemonic(label->text()).toString());
    }
    // Captions without an & give an empty key, which is dropped here.
    keys.removeAll(QString());
    for (const QString& key : keys)
        EXPECT_EQ(keys.count(key), 1) << key.toStdString() << " in " << keys.join(' ').toStdString();
    aliases.show();
    aliases.LBAliases->setCurrentRow(int(Session.GetAliasNames().indexOf("STORE")));
    QString question;
    // The next question is answered Yes, and its text is kept.
    EditorTest::AnswerQuestion(true, &question);
    QTest::mouseClick(aliases.BBRemove, Qt::LeftButton);
    // The question names the alias and the file it will leave.
    EXPECT_TRUE(question.startsWith("Remove the alias STORE from the alias file?")) << question.toStdString();
    // After the removal, the file is back to what it began with.
    EXPECT_EQ(fileText(), before);
    EXPECT_FALSE(Session.IsAlias("STORE"));
}

TEST_F(AddTableTest, BrowsDataShowsTheRowsAndClosesTheTableAfterwards)
{
    Run([&] {
        ChooseDatabase(kFiles);
        ClickTable("Customer");
        int viewers = 0;
        int destroyed = 0;
        // Browse shows the viewer modally and blocks, so the checks run from a timer inside the
        // viewer's loop.
        QTimer::singleShot(0, [&] {
            auto* viewer = dynamic_cast<TFormOQViewData*>(QApplication::activeModalWidget());
            ASSERT_NE(viewer, nullptr);
            ++viewers;
            QObject::connect(viewer, &QObject::destroyed, [&] { ++destroyed; });
            // The viewer is a child of the add-table dialog.
            EXPECT_EQ(viewer->parentWidget(), Dialog.get());
            // While the viewer is shown, its table is the one open cursor.
            EXPECT_EQ(Session.OpenTables, 1);
            TDataSetModel& rows = viewer->DataSource();
            EXPECT_GT(rows.rowCount(), 0);
            EXPECT_EQ(rows.headerData(0, Qt::Horizontal), QVariant("CustNo"));
            // Escape in the grid closes the viewer, which is then destroyed.
            QTest::keyClick(viewer->DBGrid, Qt::Key_Escape);
        });
        QTest::mouseClick(Dialog->BBBrow, Qt::LeftButton);
        EXPECT_EQ(viewers, 1);
        EXPECT_EQ(destroyed, 1);
        // Back from the click, the viewer is gone and the table is closed.
        EXPECT_EQ(Session.OpenTables, 0);
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
        EXPECT_TRUE(Dialog->isVisible());

        // A table that cannot be opened shows no viewer.
        ClickTable("orders");
        // The empty orders.DB cannot be opened: this gives one error, no viewer and no cursor left
        // open.
        QTest::mouseClick(Dialog->BBBrow, Qt::LeftButton);
        EXPECT_EQ(Errors.size(), 1);
        EXPECT_EQ(Session.OpenTables, 0);
        EXPECT_EQ(QApplication::activeModalWidget(), Dialog.get());
    });
}

// A picture of the dialog for people to look at: written only when
// OQ_SCREENSHOT_DIR names a folder.
TEST_F(AddTableTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("OQ_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set OQ_SCREENSHOT_DIR to write screenshots";
    Run([&] {
        ChooseDatabase(kFiles);
        ClickTable("Order Details");
        // Gives the dialog time to paint the selected row before it is grabbed.
        QTest::qWait(50);
        EXPECT_TRUE(Dialog->grab().save(folder + "/add-table.png"));
    });
}

// A database of many tables is searched by typing part of a name (or a
// pattern) above the list; views are marked.
TEST_F(AddTableTest, TheFilterNarrowsTheListAndViewsAreMarked)
{
    const QString file = Dir.filePath("views.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    // Three tables and a view over orders, in a SQLite file that the session reads through a new
    // alias.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE orders (n INTEGER); CREATE TABLE order_lines (n INTEGER); "
                           "CREATE TABLE customer (n INTEGER); CREATE VIEW big_orders AS SELECT n FROM orders;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Session.AddAlias("VIEWS", "SQLITE", {{"path", file}});
    Dialog = std::make_unique<TFormOQAddTable>(nullptr, &Session);
    const auto shown = [this] {
        QStringList names;
        for (int i = 0; i < Dialog->LBTable->count(); ++i) {
            if (!Dialog->LBTable->item(i)->isHidden())
                names.append(Dialog->LBTable->item(i)->text());
        }
        return names;
    };
    Run([&] {
        // VIEWS, added last, is the last item of the list.
        ChooseDatabase(Dialog->CBDatabase->count() - 1);
        // The dialog lists system tables too.
        EXPECT_EQ(shown(), (QStringList{"big_orders", "customer", "order_lines", "orders", "sqlite_master"}));
        // The view is set apart by italics and a tool tip; a table is not italic.
        const QListWidgetItem* view = Dialog->LBTable->findItems("big_orders", Qt::MatchExactly).value(0);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->font().italic());
        EXPECT_EQ(view->toolTip(), "A view");
        EXPECT_FALSE(Dialog->LBTable->findItems("orders", Qt::MatchExactly).value(0)->font().italic());

        // Plain text matches anywhere in a name, ignoring case (ORD). With ? or *, the pattern
        // must match the whole name, so order? takes only orders, and *_*s takes big_orders and
        // order_lines but not sqlite_master.
        const struct {
            const char* Typed;
            QStringList Shown;
        } cases[] = {
            {"ORD", {"big_orders", "order_lines", "orders"}},
            {"order?", {"orders"}},
            {"*_*s", {"big_orders", "order_lines"}},
            {"nothing", {}},
            {"", {"big_orders", "customer", "order_lines", "orders", "sqlite_master"}},
        };
        for (const auto& c : cases) {
            // Cleared first, so each case filters the full list.
            Dialog->ETableFilter->clear();
            QTest::keyClicks(Dialog->ETableFilter, c.Typed);
            EXPECT_EQ(shown(), c.Shown) << c.Typed;
            // The table Add would add is one the list shows, with its alias.
            const QListWidgetItem* current = Dialog->LBTable->currentItem();
            // When nothing is shown, no row may stay selected and the alias is cleared.
            if (c.Shown.isEmpty()) {
                EXPECT_TRUE(!current || !current->isSelected()) << c.Typed;
                EXPECT_EQ(Dialog->EAlias->text(), "") << c.Typed;
            } else {
                ASSERT_NE(current, nullptr) << c.Typed;
                EXPECT_TRUE(c.Shown.contains(current->text())) << c.Typed;
                EXPECT_TRUE(current->isSelected()) << c.Typed;
                EXPECT_EQ(Dialog->EAlias->text(), current->text()) << c.Typed;
            }
        }
        // The filter sits between the database and the list, in the tab
        // order too.
        EXPECT_GT(Dialog->ETableFilter->y(), Dialog->CBDatabase->geometry().bottom());
        EXPECT_LT(Dialog->ETableFilter->geometry().bottom(), Dialog->LBTable->y());
        // The filter follows the database in the focus chain.
        EXPECT_EQ(Dialog->CBDatabase->nextInFocusChain(), Dialog->ETableFilter);
    });
}
