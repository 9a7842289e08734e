/*
 * Tests the value picker TFormOQSelectValue against a real SQLite file built with sqlite3
 * directly. The fixture registers aliases on a TCountingSession and routes application exceptions
 * into Errors. Each test loads one column through LoadValues and reads the list's lines.
 * Interactive tests queue their clicks and keys on a zero-delay timer before ShowModal, so they
 * run inside the dialog's modal loop. TCountingSession wraps each cursor it opens in a
 * TCountedCursor, so a test can see how many rows the picker pulled. TearDown fails the test if
 * any exception message was collected.
 */
#include "QtPrinters.h"

#include "Exception.h"
#include "OQSelectV.h"
#include "Query.h"
#include "Session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <memory>

using namespace orvoquery;

namespace {

// The folder of the Access test files, given by the build as a string literal because
// QStringLiteral needs one; the Access case runs only when nwind.mdb is found there.
const QString AccessFiles = QStringLiteral(OQ_TEST_ACCESS_DIR);

// A statement's cursor that counts the rows handed out, so a test sees how
// far the picker read a result.
class TCountedCursor : public TCursor {
public:
    // Keeps a reference to the counter, so the counter must outlive the cursor; here it is the
    // session's RowsRead, a fixture member.
    TCountedCursor(std::unique_ptr<TCursor> inner, int& rows)
        : FInner(std::move(inner))
        , FRows(rows)
    {
    }
    QList<TFieldDef> FieldDefs() const override { return FInner->FieldDefs(); }
    bool Next(QVariantList& row) override
    {
        const bool more = FInner->Next(row);
        // Adds one only when Next produced a row; the closing call that returns false adds
        // nothing, so reading 300 rows counts 300, not 301.
        FRows += more ? 1 : 0;
        return more;
    }

private:
    std::unique_ptr<TCursor> FInner;
    int& FRows;
};

// Every statement run through this session goes through ExecuteSQL, so RowsRead is the total row
// count over all statements since the fixture was made.
class TCountingSession : public TSession {
public:
    int RowsRead = 0;

    std::unique_ptr<TCursor> ExecuteSQL(const QString& sql, const QString& databaseName, TRowReading reading) override
    {
        // Runs the statement exactly as the base session does and only wraps the returned cursor.
        return std::make_unique<TCountedCursor>(TSession::ExecuteSQL(sql, databaseName, reading), RowsRead);
    }
};

// A SQLite database SALES with a CUSTOMER table holding a column of each
// kind the picker tells apart, NULLs among them, and a table MANY of 1000
// distinct codes; a folder with an apostrophe in its name holding a CSV
// table. The picker is made fresh for each test.
class SelectValueTest : public testing::Test {
protected:
    void SetUp() override
    {
        // QTemporaryDir deletes its folder when the fixture is destroyed, so each test gets a
        // fresh database file.
        ASSERT_TRUE(Dir.isValid());
        SalesFile = Dir.filePath("sales.sqlite");
        // Row 1351 is NULL in every column but CustNo, so those columns list an empty line first.
        // Account 9007199254740993 is 2^53 + 1, which a double cannot hold, and
        // 0.30000000000000004 needs 17 significant digits; both show whether values pass through a
        // double. Two rows share 42, 'CA' and 2.5, which tests DISTINCT.
        ExecOnSales(R"(
            CREATE TABLE CUSTOMER (CustNo INTEGER, Company VARCHAR(30), State CHAR(2), Account BIGINT,
                                   Rate REAL, Since DATE, LastCall DATETIME, Opens TIME, Active BOOLEAN);
            INSERT INTO CUSTOMER VALUES
                (1221, 'O''Brien', 'CA', 9007199254740993, 2.5, '1998-12-31', '1998-12-31 13:45:00',
                 '13:45:00', 1),
                (1231, 'Unisco', 'HI', 42, 0.30000000000000004, '2001-07-04', '2001-07-04 08:05:09', '08:05:09', 0),
                (1351, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
                (1354, 'Cayman Divers', 'CA', 42, 2.5, '1998-12-31', '1998-12-31 13:45:00', '13:45:00', 1);
            CREATE TABLE MANY (Code INTEGER);
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)
            INSERT INTO MANY SELECT i FROM n;
        )");
        Session.AddAlias("SALES", "SQLITE", {{"path", SalesFile}});
        // A second alias for the same file whose name holds an apostrophe, so the quoting of alias
        // names is tested.
        Session.AddAlias("O'NEIL", "SQLITE", {{"path", SalesFile}});
        Session.AddAlias("NWIND", "MSACCESS", {{"path", QDir(AccessFiles).filePath("nwind.mdb")}});
        // Ends in a slash because the folder itself is used as the database name and the table's
        // file name is appended to it directly, as the expected FROM line shows.
        Folder = Dir.filePath("O'Hara's tables") + u'/';
        ASSERT_TRUE(QDir().mkpath(Folder));
        QFile csv(Folder + "regions.csv");
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("Code,State\n1,CA\n2,HI\n3,CA\n");
        csv.close();

        // Saved so TearDown can put it back; the replacement captures this, so it must not be left
        // installed after the fixture is gone.
        PreviousHandler = TApplication::Instance()->OnException;
        TApplication::Instance()->OnException = [this](const QString& message) { Errors.append(message); };
        // Made after the handler is installed, so errors raised while the picker is built are
        // collected too.
        Picker = std::make_unique<TFormOQSelectValue>();
    }

    void TearDown() override
    {
        // The picker goes first, while the collecting handler is still installed, so messages
        // raised during its teardown still count.
        Picker.reset();
        TApplication::Instance()->OnException = PreviousHandler;
        // Any collected message fails the test, so a test that expects an error must catch it, as
        // the engine-error test does.
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    }

    void ExecOnSales(const char* sql)
    {
        sqlite3* db = nullptr;
        // sqlite3_open creates the file if it is missing; an ASSERT here leaves only this helper,
        // not the test.
        ASSERT_EQ(sqlite3_open(SalesFile.toUtf8().constData(), &db), SQLITE_OK);
        char* error = nullptr;
        // sqlite3_exec runs every statement in the text in turn and allocates its error message;
        // sqlite3_free also accepts the null pointer left on success.
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    void Load(const QString& field, const QString& table = QStringLiteral("CUSTOMER"))
    {
        // Always queries the SALES alias with table alias C.
        Picker->LoadValues("SALES", table, "C", field, &Session);
    }

    QStringList Lines() const
    {
        QStringList lines;
        // The texts in list order, the same order the picker filled them.
        for (int i = 0; i < Picker->LBValue->count(); ++i)
            lines.append(Picker->LBValue->item(i)->text());
        return lines;
    }

    // Shows the picker modally and runs Act in it; closes it afterwards if
    // Act left it open, so a failed check cannot hang the test.
    TModalResult Run(const std::function<void()>& act)
    {
        // A zero-delay timer fires only once ShowModal's event loop runs, that is, when the dialog
        // is already showing.
        QTimer::singleShot(0, [this, act] {
            EXPECT_EQ(QApplication::activeModalWidget(), Picker.get());
            act();
            // Rejected is used here, so a dialog Act failed to close ends as a cancel.
            if (Picker->isVisible())
                Picker->done(QDialog::Rejected);
        });
        // Blocks until the dialog closes, by Act or by the line above.
        return Picker->ShowModal();
    }

    QPoint LineCentre(const QString& line) const
    {
        // Exactly one match is expected; on a miss the check fails and the default point is
        // returned.
        const QList<QListWidgetItem*> found = Picker->LBValue->findItems(line, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << "line \"" << line.toStdString() << '"';
        if (found.isEmpty())
            return {};
        // Scrolls first, because a line below the visible part has a rectangle outside the
        // viewport and a click there would miss it.
        Picker->LBValue->scrollToItem(found.first());
        return Picker->LBValue->visualItemRect(found.first()).center();
    }

    void ClickLine(const QString& line)
    {
        // Clicks go to the viewport, the widget that receives a list's mouse events.
        QTest::mouseClick(Picker->LBValue->viewport(), Qt::LeftButton, {}, LineCentre(line));
    }

    QTemporaryDir Dir;
    QString SalesFile;
    QString Folder;
    TCountingSession Session;
    // Declared after Session, so it is destroyed before the session its query uses.
    std::unique_ptr<TFormOQSelectValue> Picker;
    QStringList Errors;
    std::function<void(const QString&)> PreviousHandler;
};

} // namespace

// Per database kind: an alias is quoted as ':alias:table' with inner apostrophes doubled, and a
// folder path is quoted the same way. An Access table goes in brackets with the query bound to the
// alias. The CSV case has no empty line because no State there is empty.
TEST_F(SelectValueTest, NamesTheTableAsEachKindOfDatabaseNeeds)
{
    const bool haveAccess = QFile::exists(QDir(AccessFiles).filePath("nwind.mdb"));
    const struct {
        const char* Name;
        QString Database;
        QString Table;
        QString Alias;
        QString Field;
        QString Source;
        QString QueryDatabase;
        QStringList Lines;
    } cases[] = {
        {"alias", "SALES", "CUSTOMER", "CUST", "State", "FROM ':SALES:CUSTOMER' CUST", "", {"", "CA", "HI"}},
        {"alias with an apostrophe", "O'NEIL", "CUSTOMER", "CUST", "State", "FROM ':O''NEIL:CUSTOMER' CUST", "",
         {"", "CA", "HI"}},
        {"directory", Folder, "regions.csv", "REGIONS", "State",
         "FROM '" + QString(Folder).replace("'", "''") + "regions.csv' REGIONS", "", {"CA", "HI"}},
        {"Access", "NWIND", "Shippers", "SHIP", "CompanyName", "FROM [Shippers]SHIP", "NWIND",
         {"Federal Shipping", "Speedy Express", "United Package"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Skipped inside the loop so the other cases still run; the skip is reported once at the
        // end.
        if (c.Database == "NWIND" && !haveAccess)
            continue;
        // A fresh picker per case, so no lines or query carry over.
        Picker = std::make_unique<TFormOQSelectValue>();
        Picker->LoadValues(c.Database, c.Table, c.Alias, c.Field, &Session);
        ASSERT_NE(Picker->ValueQuery, nullptr);
        // The statement is four lines: SELECT DISTINCT, the field indented by a tab, the FROM
        // line, and ORDER BY 1.
        EXPECT_EQ(Picker->ValueQuery->SQL().Lines(), (QStringList{"SELECT DISTINCT", '\t' + c.Field, c.Source, "ORDER BY 1"}));
        EXPECT_EQ(Picker->ValueQuery->DatabaseName(), c.QueryDatabase);
        EXPECT_EQ(Picker->ValueField, c.Field);
        EXPECT_EQ(Picker->LValue->text(), "Select value");
        // For example, the CUSTOMER rows give NULL, CA, HI and CA for State, so DISTINCT with
        // ORDER BY 1 yields "", "CA" and "HI".
        EXPECT_EQ(Lines(), c.Lines);
    }
    if (!haveAccess)
        GTEST_SKIP() << "Access case left out: no Access test files in " << AccessFiles.toStdString();
}

// Dates and times come as the engine writes their literals; NULL is an
// empty line whatever the column's kind; the lines are in the column's
// order.
TEST_F(SelectValueTest, ListsEachDistinctValueOnceAsTheEngineWritesIt)
{
    // In each case the NULL line sorts first; Account 42 appears in two rows but is listed once;
    // Active's 0 and 1 are listed as False and True.
    const struct {
        const char* Field;
        QStringList Lines;
    } cases[] = {
        {"CustNo", {"1221", "1231", "1351", "1354"}},
        {"Company", {"", "Cayman Divers", "O'Brien", "Unisco"}},
        {"Account", {"", "42", "9007199254740993"}},
        {"Rate", {"", "0.30000000000000004", "2.5"}},
        {"Since", {"", "1998-12-31", "2001-07-04"}},
        {"LastCall", {"", "1998-12-31 13:45:00", "2001-07-04 08:05:09"}},
        {"Opens", {"", "08:05:09", "13:45:00"}},
        {"Active", {"", "False", "True"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field);
        Picker = std::make_unique<TFormOQSelectValue>();
        Load(c.Field);
        EXPECT_EQ(Lines(), c.Lines);
    }
}

// The value chosen goes into a criterion: it must be valid SQL for its
// column and find the row it came from.
TEST_F(SelectValueTest, QuotesTheChosenValueByTheColumnsKind)
{
    // Row defaults to 1221, the row holding most of the chosen values; only the
    // 0.30000000000000004 case names another.
    const struct {
        const char* Field;
        QString Line;
        QString Value;
        const char* Row = "1221";
    } cases[] = {
        {"Company", "O'Brien", "'O''Brien'"},
        {"CustNo", "1221", "1221"},
        {"Account", "9007199254740993", "'9007199254740993'"},
        {"Rate", "2.5", "2.5"},
        // A double whole: with fewer digits it is another number.
        {"Rate", "0.30000000000000004", "0.30000000000000004", "1231"},
        {"Active", "True", "True"},
        {"Since", "1998-12-31", "'1998-12-31'"},
        {"LastCall", "1998-12-31 13:45:00", "'1998-12-31 13:45:00'"},
        {"Opens", "13:45:00", "'13:45:00'"},
        // NULL lines: no value compares equal to NULL, the picker says so
        // (the Where page then asks IS NULL).
        {"Company", "", ""},
        {"Rate", "", ""},
        {"Since", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Field) + " \"" + c.Line.toStdString() + '"');
        Picker = std::make_unique<TFormOQSelectValue>();
        Load(c.Field);
        // Clicks one line, then OK.
        const TModalResult result = Run([&] {
            ClickLine(c.Line);
            QTest::mouseClick(Picker->BBOK, Qt::LeftButton);
        });
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(Picker->SelectedValue, c.Value);
        // SelectedNull is set exactly when the empty line was chosen.
        EXPECT_EQ(Picker->SelectedNull, c.Line.isEmpty());
        if (c.Line.isEmpty())
            continue;
        TQuery check;
        check.SetDBSession(&Session);
        // Puts the chosen value back into a WHERE on the same column; for example, Company with
        // 'O''Brien' must find CustNo 1221.
        check.SQL().Assign({QStringLiteral("SELECT CustNo FROM ':SALES:CUSTOMER' C WHERE %1 = %2")
                                .arg(QLatin1String(c.Field), Picker->SelectedValue)});
        check.Open();
        ASSERT_FALSE(check.Eof());
        EXPECT_EQ(check.Fields(0)->AsString(), QLatin1String(c.Row));
    }
}

// The value lists the chosen lines in list order, not click order: HI then CA gives 'CA' , 'HI'.
// Clicking 1351 twice deselects it, leaving 1221 , 1231.
TEST_F(SelectValueTest, InJoinsTheClickedLinesInListOrder)
{
    const struct {
        const char* Field;
        QStringList Clicks;
        QString Value;
    } cases[] = {
        {"State", {"HI", "CA"}, "'CA' , 'HI'"},
        {"CustNo", {"1221", "1351", "1231", "1351"}, "1221 , 1231"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field);
        Picker = std::make_unique<TFormOQSelectValue>();
        Load(c.Field);
        // The test switches on multiple selection itself; the picker is left in its own mode
        // otherwise.
        Picker->LBValue->setSelectionMode(QAbstractItemView::MultiSelection);
        const TModalResult result = Run([&] {
            // A click toggles its line alone; clicking a line twice
            // leaves it out.
            for (const QString& line : c.Clicks)
                ClickLine(line);
            QTest::mouseClick(Picker->BBOK, Qt::LeftButton);
        });
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(Picker->SelectedValue, c.Value);
    }
}

TEST_F(SelectValueTest, ReadsNoMoreThanItsThreeHundredLines)
{
    // MANY holds 1 to 1000, so the first MaxValues codes in order are expected.
    Load("Code", "MANY");
    QStringList first;
    for (int i = 1; i <= TFormOQSelectValue::MaxValues; ++i)
        first.append(QString::number(i));
    EXPECT_EQ(Lines(), first);
    // The engine handed out those rows and no more: the other 700 were
    // never read.
    EXPECT_EQ(Session.RowsRead, 300);
    // The query's own count agrees with the session's, so no rows were fetched ahead and dropped.
    EXPECT_EQ(Picker->ValueQuery->FetchedCount(), 300);
    // Still open for OK to ask for the column's kind.
    EXPECT_TRUE(Picker->ValueQuery->Active());
}

// Each case starts with SelectedValue set to 'CA' and must end with exactly its expected value.
// Cancel, Escape and the close box give an empty value. A double click or Enter on a chosen line
// gives that line. OK or Enter with nothing selected gives empty.
TEST_F(SelectValueTest, HowThePickerIsLeftDecidesTheResult)
{
    const struct {
        const char* Name;
        bool Multiple;
        std::function<void()> Act;
        TModalResult Result;
        QString Value;
    } cases[] = {
        {"Cancel after choosing", false,
         [this] {
             ClickLine("HI");
             QTest::mouseClick(Picker->BBCancel, Qt::LeftButton);
         },
         mrCancel, ""},
        {"Escape after choosing", true,
         [this] {
             ClickLine("HI");
             // Escape is tried in multiple-selection mode, where a click alone does not end the
             // choice.
             QTest::keyClick(Picker->LBValue, Qt::Key_Escape);
         },
         mrCancel, ""},
        {"close box after choosing", false,
         [this] {
             ClickLine("HI");
             // Closing the window counts as a cancel.
             Picker->close();
         },
         mrCancel, ""},
        {"double click", false,
         [this] {
             // As the mouse does it: a click, then the second press that
             // makes it a double click.
             const QPoint at = LineCentre("HI");
             QTest::mouseClick(Picker->LBValue->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(Picker->LBValue->viewport(), Qt::LeftButton, {}, at);
         },
         mrOk, "'HI'"},
        {"Enter after choosing", false,
         [this] {
             ClickLine("HI");
             QTest::keyClick(Picker->LBValue, Qt::Key_Return);
         },
         mrOk, "'HI'"},
        {"OK with nothing chosen", false,
         [this] {
             // Focus makes the first line current, which is no choice.
             Picker->activateWindow();
             // Waits for the window to be active, since focus moves only within an active window.
             EXPECT_TRUE(QTest::qWaitForWindowActive(Picker.get()));
             Picker->LBValue->setFocus();
             // A current item exists here, yet the expected value is empty: current is not the
             // same as selected.
             EXPECT_NE(Picker->LBValue->currentItem(), nullptr);
             QTest::mouseClick(Picker->BBOK, Qt::LeftButton);
         },
         mrOk, ""},
        {"Enter with nothing chosen", false,
         [this] { QTest::keyClick(Picker->LBValue, Qt::Key_Return); }, mrOk, ""},
        {"OK after a line was chosen and left out again", true,
         [this] {
             ClickLine("HI");
             ClickLine("HI");
             QTest::mouseClick(Picker->BBOK, Qt::LeftButton);
         },
         mrOk, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Picker = std::make_unique<TFormOQSelectValue>();
        Load("State");
        if (c.Multiple)
            Picker->LBValue->setSelectionMode(QAbstractItemView::MultiSelection);
        // A result left from an earlier showing must not come back.
        Picker->SelectedValue = "'CA'";
        // Every case must leave the dialog hidden, as checked below.
        const TModalResult result = Run(c.Act);
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(Picker->SelectedValue, c.Value);
        EXPECT_FALSE(Picker->isVisible());
    }
}

// Three failures: an unknown column (the engine's own message), an unknown table, and an unknown
// alias. Each must reach the caller as an Exception, with no busy cursor left, list updates back
// on, and no lines listed.
TEST_F(SelectValueTest, EngineErrorsReachTheCallerWithTheCursorRestored)
{
    const struct {
        QString Database;
        QString Table;
        QString Field;
        QString Message;
    } cases[] = {
        {"SALES", "CUSTOMER", "NoSuchColumn", "no such column: NoSuchColumn"},
        {"SALES", "NOSUCHTABLE", "State", "Table NOSUCHTABLE does not exist in database SALES"},
        {"NOWHERE", "CUSTOMER", "State", "Invalid alias name NOWHERE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message.toStdString());
        Picker = std::make_unique<TFormOQSelectValue>();
        try {
            Picker->LoadValues(c.Database, c.Table, "C", c.Field, &Session);
            // Reached only if LoadValues returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_TRUE(error.Message().contains(c.Message)) << error.Message().toStdString();
        }
        // A null override cursor means every cursor LoadValues pushed was popped again.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(Picker->LBValue->updatesEnabled());
        EXPECT_EQ(Picker->LBValue->count(), 0);
    }
}

// The window must not be resizable, must be at least 257 by 298, and must be centred on its
// screen. Every named control must lie inside it. OK, Cancel and Help must sit in a row below the
// list in that order, each wider than its caption. OK is the default button and Help is disabled.
TEST_F(SelectValueTest, ShowsAFixedCentredWindowWithNothingCut)
{
    Load("Company");
    Run([&] {
        EXPECT_EQ(Picker->windowTitle(), "Select Value");
        EXPECT_EQ(Picker->minimumSize(), Picker->maximumSize());
        EXPECT_GE(Picker->width(), 257);
        EXPECT_GE(Picker->height(), 298);
        const QRect screen = Picker->screen()->availableGeometry();
        // Centred, give or take the frame's margins, which the window
        // system adds outside the client area.
        const QSize frame = Picker->frameGeometry().size() - Picker->size();
        // The centres' Manhattan distance may exceed the frame's extra width plus height by at
        // most 2, to allow for rounding.
        EXPECT_LE((Picker->geometry().center() - screen.center()).manhattanLength(),
                  frame.width() + frame.height() + 2);
        for (QWidget* control : {static_cast<QWidget*>(Picker->LValue), static_cast<QWidget*>(Picker->LBValue),
                                 static_cast<QWidget*>(Picker->BBOK), static_cast<QWidget*>(Picker->BBCancel),
                                 static_cast<QWidget*>(Picker->BBHelp)}) {
            const std::string name = control->objectName().toStdString();
            // findChild by name returns this same widget, so each control has its own object name.
            EXPECT_EQ(Picker->findChild<QWidget*>(control->objectName()), control) << name;
            EXPECT_TRUE(Picker->rect().contains(control->geometry())) << name;
        }
        // The buttons side by side below the list, OK first, none narrower
        // than its caption.
        const QList<QPushButton*> buttons = {Picker->BBOK, Picker->BBCancel, Picker->BBHelp};
        for (int i = 0; i < buttons.size(); ++i) {
            QPushButton* button = buttons.at(i);
            EXPECT_GT(button->y(), Picker->LBValue->geometry().bottom()) << i;
            // The ampersand marks a mnemonic and is not drawn, so it is left out of the width.
            EXPECT_GT(button->width(), button->fontMetrics().horizontalAdvance(button->text().remove('&'))) << i;
            if (i > 0) {
                EXPECT_EQ(button->y(), buttons.at(i - 1)->y()) << i;
                EXPECT_GT(button->x(), buttons.at(i - 1)->geometry().right()) << i;
            }
        }
        EXPECT_GE(Picker->LValue->height(), Picker->LValue->sizeHint().height());
        EXPECT_TRUE(Picker->BBOK->isDefault());
        EXPECT_FALSE(Picker->BBHelp->isEnabled());
    });
}

// A long value must fit in the list's visible width, while the window stays fixed in size; a value
// wider than the screen must not make the window wider than the screen's available area.
TEST_F(SelectValueTest, WidensToShowItsWidestValueWhole)
{
    ExecOnSales(R"(
        CREATE TABLE TOKENS (Token VARCHAR(400));
        INSERT INTO TOKENS VALUES ('0f8fad5b-d9cb-469f-a165-70867728950e'), ('short');
    )");
    Load("Token", "TOKENS");
    // Shown and given one event pass, so the layout gives the viewport its real width before it is
    // measured.
    Picker->show();
    QCoreApplication::processEvents();
    const int uuidWidth = Picker->LBValue->fontMetrics().horizontalAdvance("0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_GT(Picker->LBValue->viewport()->width(), uuidWidth);
    EXPECT_EQ(Picker->minimumSize(), Picker->maximumSize());
    // A value longer than any screen widens the window only so far.
    ExecOnSales(QStringLiteral("INSERT INTO TOKENS VALUES ('%1')").arg(QString(2000, 'W')).toUtf8().constData());
    Picker = std::make_unique<TFormOQSelectValue>();
    Load("Token", "TOKENS");
    EXPECT_LE(Picker->width(), Picker->screen()->availableGeometry().width());
}

// A picture of the picker for people to look at: written only when
// OQ_SCREENSHOT_DIR names a folder.
TEST_F(SelectValueTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("OQ_SCREENSHOT_DIR");
    // Without the variable the test is skipped, not failed.
    if (folder.isEmpty())
        GTEST_SKIP() << "set OQ_SCREENSHOT_DIR to write screenshots";
    Load("Company");
    Run([&] {
        ClickLine("O'Brien");
        QTest::qWait(50);
        // grab renders the dialog into a pixmap, and save reports whether the file was written.
        EXPECT_TRUE(Picker->grab().save(folder + "/select-value.png"));
    });
}
