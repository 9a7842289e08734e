#pragma once

#include "Driver.h"

#include "FileDialogs.h"
#include "Form.h"

#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TAliasLengthValidator;
class TOQList;
class TSession;

// The dialog of the query editor that picks tables through the database
// engine: a database alias, one of its tables and an alias for the table
// inside the query. Each Add hands the three values to OnAddTable and the
// dialog stays open for the next table; without OnAddTable the dialog closes
// with OK after one. A table can also be picked as a database file, and a
// table's rows can be looked at before adding it.
//
// The caller creates the dialog, shows it modally and destroys it; the
// dialog never deletes itself.
class TFormOQAddTable : public TForm {
public:
    // Session: the engine session whose aliases and tables are offered; the
    // default session when null.
    explicit TFormOQAddTable(QWidget* owner = nullptr, TSession* session = nullptr);
    ~TFormOQAddTable() override;

    // The table last handed over: its database (an alias, or after
    // "Database File..." a directory ending in "/"), its name there and its
    // alias in the query.
    QString DatabaseName;
    QString TableName;
    QString TableAlias;
    // Whether the database can be chosen. The caller may clear it before
    // showing; the dialog clears it once an Access table has been added,
    // because every later table has to come from that same Access file.
    bool ShowDatabase = true;
    // Called for each table handed over.
    std::function<void(TFormOQAddTable* sender)> OnAddTable;
    // The tables of the query the dialog adds to, when the caller gives
    // them: a table that would mix an Access database with another
    // database is not handed over, and the dialog says why.
    const TOQList* QueryTables = nullptr;

    QLabel* LDB;
    QComboBox* CBDatabase;
    QLabel* Label2;
    QListWidget* LBTable;
    QLabel* Label3;
    QLineEdit* EAlias;
    QPushButton* BBAdd;
    QPushButton* BBClose;
    QPushButton* BBHelp;
    QPushButton* BBDataBaseFile;
    // The aliases of the alias file, to add, change and remove.
    QPushButton* BBAliases;
    QPushButton* BBBrow;
    // Narrows the list to the tables whose names hold its text (or match
    // its pattern of * and ?): a server lists thousands.
    QLineEdit* ETableFilter;
    // The file dialog of "Database File...".
    TFileDialogRequest OpenDBDlg;

    // The database item selected when a dialog was last left through Close
    // (or Escape); the next dialog starts on it. One for the whole program.
    static int LastDatabaseIndex;
    // At most this many characters can be typed into EAlias; a proposed
    // alias is shown whole even when longer.
    static constexpr int AliasTypingLimit = 29;

    // Fills Items with one entry per alias of the session, in the session's
    // order: "ALIAS    (DRIVER)", or the bare alias when its driver name is
    // empty. Remembers the raw alias names for GetDatabaseName.
    void GetDatabaseList(QComboBox* items);
    // The raw alias name of the selected database item; empty when none is
    // selected.
    QString GetDatabaseName() const;
    // Empties Items and fills it with the table names of DatabaseName that
    // match Pattern (every table when empty) and ETableFilter finds when
    // Items is LBTable. Items stays empty when the engine fails; its error
    // goes on to the caller.
    void GetTableList(QListWidget* items, const QString& databaseName, const QString& pattern, bool extensions,
                      bool systemTables);
    // Lists in LBTable the tables of the database that ETableFilter finds;
    // Typed: the user changed the filter, which then keeps a listed table
    // selected.
    void FilterTables(bool typed);

    // Writes Text into EAlias whole, whatever its length.
    void SetAliasText(const QString& text);

    // The alias through which the database file at Path (of several
    // tables, read by Driver) is reached: the alias that names it already,
    // or a new one under a name the user confirms (proposed from the file's
    // name), added to the session's alias file so that queries saved with
    // its tables open again later. Empty when the user cancels.
    static QString AliasForDatabaseFile(TSession& session, const QString& path, const QString& driver,
                                        QWidget* parent);

    // Raises when a query whose tables all come from Database (an Access
    // file's, which a query opens once) would get a table of Alias.
    static void CheckOneDatabase(const QString& database, const QString& alias);

    // Shows the dialog, again after "Database File..." picked a database
    // of several tables, on that database's tables.
    int exec() override;

    void FormShow();
    void CBDatabaseChange();
    void LBTableClick();
    void LBTableDblClick();
    void BBAddClick();
    void BBDataBaseFileClick();
    void BBAliasesClick();
    void BBBrowClick();
    void BBCloseClick();
    void BBHelpClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LayOut();
    // Raises when the table DatabaseName, TableName, TableAlias would mix
    // databases in the query of QueryTables.
    void RefuseDatabaseMix() const;
    // Set by "Database File...": the dialog comes back on this database.
    bool FReopen = false;
    // The selected table name; raises the list's index error when no table
    // is selected.
    QString SelectedTableName() const;

    TSession* FSession;
    QStringList AliasNames;
    // The tables of the chosen database, as LBTable lists them unfiltered.
    QList<TTableEntry> FTableEntries;
    TAliasLengthValidator* FAliasLimit;
};
