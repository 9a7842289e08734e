#include "TablesPage.h"

#include "Application.h"
#include "FileDialogs.h"
#include "OQEditing.h"
#include "OQRecords.h"
#include "OQAddTable.h"
#include "OQTableChoice.h"
#include "OrvoQuery.h"
#include "QueryEditorFrame.h"
#include "Session.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace orvoquery;

TTablesPage::TTablesPage(TQueryEditorFrame& frame, QWidget* parent)
    : QWidget(parent), LBTable(new QListWidget), BBBDE(new QPushButton(QStringLiteral("With BDE"))),
      BBTable(new QPushButton(QStringLiteral("With Database File"))),
      BBRemoveTable(new QPushButton(QStringLiteral("Remove Table"))),
      CBRemove(new QCheckBox(QStringLiteral("Remove Duplicate Records"))), FFrame(frame)
{
    LBTable->setObjectName(QStringLiteral("LBTable"));
    BBBDE->setObjectName(QStringLiteral("BBBDE"));
    BBTable->setObjectName(QStringLiteral("BBTable"));
    BBRemoveTable->setObjectName(QStringLiteral("BBRemoveTable"));
    CBRemove->setObjectName(QStringLiteral("CBRemove"));

    auto* tables = new QGroupBox(QStringLiteral("Tables in report"));
    tables->setMinimumSize(221, 325);
    (new QVBoxLayout(tables))->addWidget(LBTable);

    auto* add = new QGroupBox(QStringLiteral("Add Tables"));
    add->setMinimumSize(169, 113);
    auto* addLayout = new QVBoxLayout(add);
    addLayout->addWidget(BBBDE);
    addLayout->addWidget(BBTable);
    addLayout->addStretch();

    auto* remove = new QGroupBox(QStringLiteral("Remove Tables"));
    remove->setMinimumSize(170, 113);
    auto* removeLayout = new QVBoxLayout(remove);
    removeLayout->addWidget(BBRemoveTable);
    removeLayout->addStretch();

    auto* options = new QGroupBox(QStringLiteral("Database &Options"));
    options->setMinimumSize(209, 105);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(CBRemove);
    optionsLayout->addStretch();

    auto* layout = new QGridLayout(this);
    layout->addWidget(tables, 0, 0, 3, 1);
    layout->addWidget(add, 0, 1);
    layout->addWidget(remove, 0, 2);
    layout->addWidget(options, 1, 1, 1, 2, Qt::AlignLeft);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(3, 1);

    connect(BBBDE, &QPushButton::clicked, this, EventHandler([this](bool) { BBBDEClick(); }));
    connect(BBTable, &QPushButton::clicked, this, EventHandler([this](bool) { BBTableClick(); }));
    connect(BBRemoveTable, &QPushButton::clicked, this, EventHandler([this](bool) { BBRemoveTableClick(); }));
}

void TTablesPage::BBBDEClick()
{
    // The editor destroys the dialog after it closed; the database choice
    // it may have taken away stays away for the rest of this editor.
    TFormOQAddTable dialog(FFrame.Window(), FFrame.Query().DBSession());
    dialog.ShowDatabase = FFrame.CanChooseDatabase();
    dialog.OnAddTable = [this](TFormOQAddTable* sender) { AddTableFromDialog(sender); };
    dialog.QueryTables = &FFrame.Query().OQTables();
    dialog.ShowModal();
    FFrame.SetCanChooseDatabase(dialog.ShowDatabase);
}

void TTablesPage::BBTableClick()
{
    TFileDialogRequest request = DatabaseFileRequest();
    if (!ExecuteFileDialog(request))
        return;
    // A database of several tables: its tables are picked in the add-table
    // dialog, through the alias that names the file.
    if (const QString driver = DatabaseFileDriver(request.FileName); !driver.isEmpty()) {
        TSession& session = *FFrame.Query().DBSession();
        const QString alias = TFormOQAddTable::AliasForDatabaseFile(session, request.FileName, driver, this);
        if (alias.isEmpty())
            return;
        if (!FFrame.CanChooseDatabase()) {
            const TOQList& tables = FFrame.Query().OQTables();
            const QString database =
                tables.Count() > 0 ? tables.Read<TOQTableRec>(0).Database.Text() : QString();
            TFormOQAddTable::CheckOneDatabase(database, alias);
        }
        TFormOQAddTable::LastDatabaseIndex = int(session.GetAliasNames().indexOf(alias));
        BBBDEClick();
        return;
    }
    const TOQTableChoice table = TableOfDatabaseFile(request.FileName);
    FFrame.AddQueryTable(table.Database, table.TableName, table.Alias);
}

void TTablesPage::BBRemoveTableClick()
{
    const int row = LBTable->currentRow();
    if (row < 0 || !LBTable->item(row)->isSelected())
        return;
    const QString alias = LBTable->item(row)->text();
    // Everything that names the table goes with it; the user sees what
    // before anything is lost.
    const TOQTableDependents dependents = TableDependents(FFrame.Query(), alias);
    const QStringList links = FFrame.LinkLinesOf(alias);
    QStringList going;
    const auto note = [&going](const QStringList& lines, const char* one, const char* many) {
        if (!lines.isEmpty())
            going.append(QStringLiteral("- %1 %2: %3")
                             .arg(lines.size())
                             .arg(QLatin1String(lines.size() == 1 ? one : many), lines.join(QStringLiteral("; "))));
    };
    note(links, "link", "links");
    note(dependents.Columns, "output field", "output fields");
    note(dependents.Criteria, "criterion", "criteria");
    note(dependents.Groups, "group", "groups");
    note(dependents.Sorts, "sort", "sorts");
    if (!going.isEmpty() &&
        !MessageConfirm(QStringLiteral("Remove the table %1 from the query?\n\nWith it go:\n%2")
                            .arg(alias, going.join(u'\n')),
                        QStringLiteral("Remove Table")))
        return;
    delete LBTable->takeItem(row);
    FFrame.RemoveQueryTable(alias);
}

void TTablesPage::AddTableFromDialog(TFormOQAddTable* sender)
{
    FFrame.AddQueryTable(sender->DatabaseName, sender->TableName, sender->TableAlias);
}
