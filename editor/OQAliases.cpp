/*
 * A dialog that lists the session's aliases with their drivers and edits one at a time through a
 * name, a driver and the fields that driver uses, writing each save or removal straight to the
 * session's alias file through TAliasFile and then having the session reread it. FEditing ties the
 * fields to the listed alias they were loaded from, and is empty while a new alias is typed.
 * LBAliasesClick fills the fields from the current list item, CBDriverChange enables only the
 * fields the chosen driver uses, and TypedParams gathers what is typed for both Save and Test.
 * Test runs on a throwaway TSession, so nothing typed there reaches the file.
 */
#include "OQAliases.h"

#include "AliasFile.h"
#include "Application.h"
#include "Exception.h"
#include "FileDialogs.h"
#include "Session.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QIntValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace orvoquery;

namespace {

// The drivers a user can choose, with what each needs.
const QStringList kDrivers{QStringLiteral("STANDARD"),   QStringLiteral("SQLITE"),  QStringLiteral("MSACCESS"),
                           QStringLiteral("POSTGRESQL"), QStringLiteral("MARIADB"), QStringLiteral("MYSQL"),
                           QStringLiteral("ODBC")};

// The parameters the dialog's fields edit.
const QStringList kFieldKeys{QStringLiteral("path"),     QStringLiteral("host"), QStringLiteral("port"),
                             QStringLiteral("database"), QStringLiteral("user"), QStringLiteral("dsn")};

// Where a server's password comes from, as the dialog tells it: never
// from the alias file.
QString PasswordSource(const QString& driver)
{
    // ODBC is checked first and MARIADB and MYSQL share a text; every other driver gets the libpq
    // text, which CBDriverChange hides for any driver that needs a path.
    if (driver == QLatin1String("ODBC"))
        return QStringLiteral("The password is never kept here: the data source's own file (odbc.ini or "
                              "~/.odbc.ini) holds it.");
    if (driver == QLatin1String("MARIADB") || driver == QLatin1String("MYSQL"))
        return QStringLiteral("The password is never kept here: it comes from ~/.my.cnf (password= in its "
                              "[client] group) or MYSQL_PWD.");
    return QStringLiteral("The password is never kept here: libpq reads it from ~/.pgpass, PGPASSFILE or "
                          "PGPASSWORD.");
}

} // namespace

// The widgets are created without a parent; adding them to the layouts that end on this dialog's
// QVBoxLayout makes the dialog their parent.
TFormOQAliases::TFormOQAliases(QWidget* owner, TSession& session)
    : TForm(owner), LBAliases(new QListWidget), EName(new QLineEdit), CBDriver(new QComboBox), EPath(new QLineEdit),
      BBPath(new QPushButton(QStringLiteral("..."))), EHost(new QLineEdit), EPort(new QLineEdit),
      EDatabase(new QLineEdit), EUser(new QLineEdit), EDsn(new QLineEdit), LPassword(new QLabel), LTest(new QLabel),
      BBNew(new QPushButton(QStringLiteral("Ne&w"))), BBSave(new QPushButton(QStringLiteral("&Save"))),
      BBRemove(new QPushButton(QStringLiteral("&Remove"))), BBTest(new QPushButton(QStringLiteral("&Test"))),
      BBClose(new QPushButton(QStringLiteral("&Close"))), FSession(session)
{
    setWindowTitle(QStringLiteral("Aliases"));
    setObjectName(QStringLiteral("FormOQAliases"));
    // Each control gets its member's name as its object name, so findChild can look it up by that
    // name.
    const struct {
        QWidget* control;
        const char* name;
    } names[] = {
        {LBAliases, "LBAliases"}, {EName, "EName"},     {CBDriver, "CBDriver"},   {EPath, "EPath"},
        {BBPath, "BBPath"},       {EHost, "EHost"},     {EPort, "EPort"},         {EDatabase, "EDatabase"},
        {EUser, "EUser"},         {EDsn, "EDsn"},       {LPassword, "LPassword"}, {LTest, "LTest"},
        {BBNew, "BBNew"},
        {BBSave, "BBSave"},       {BBRemove, "BBRemove"}, {BBTest, "BBTest"},     {BBClose, "BBClose"},
    };
    for (const auto& n : names)
        n.control->setObjectName(QLatin1String(n.name));

    CBDriver->addItems(kDrivers);
    // The validator is owned by EPort, so it is deleted with the field; only whole numbers up to
    // 65535 can be typed.
    EPort->setValidator(new QIntValidator(1, 65535, EPort));
    LPassword->setWordWrap(true);
    EDsn->setToolTip(QStringLiteral("The name of a data source of unixODBC"));
    LTest->setWordWrap(true);
    LTest->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* path = new QHBoxLayout;
    path->addWidget(EPath, 1);
    path->addWidget(BBPath);
    // The caption's width plus 24 pixels for the button's frame: if "..." measures 12 pixels, the
    // button is 36 wide.
    BBPath->setFixedWidth(BBPath->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    BBPath->setToolTip(QStringLiteral("Choose the file (or a file in the folder)"));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Name"), EName);
    fields->addRow(QStringLiteral("&Driver"), CBDriver);
    // The row holds a layout rather than a widget, so the label is made here to give its &P
    // mnemonic a buddy.
    auto* pathLabel = new QLabel(QStringLiteral("&Path"));
    pathLabel->setBuddy(EPath);
    fields->addRow(pathLabel, path);
    fields->addRow(QStringLiteral("&Host"), EHost);
    fields->addRow(QStringLiteral("P&ort"), EPort);
    fields->addRow(QStringLiteral("Data&base"), EDatabase);
    fields->addRow(QStringLiteral("&User"), EUser);
    fields->addRow(QStringLiteral("D&ata source"), EDsn);
    fields->addRow(LPassword);
    fields->addRow(LTest);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {BBNew, BBSave, BBRemove, BBTest})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(BBClose);
    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addStretch();
    auto* top = new QHBoxLayout;
    // The list gets one part of the width and the fields two, a third and two thirds.
    top->addWidget(LBAliases, 1);
    top->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    // Enter in any field saves.
    BBSave->setDefault(true);
    resize(640, 380);

    // Moving through the list reloads the fields, and changing the driver re-enables them; Close
    // accepts without saving anything.
    connect(LBAliases, &QListWidget::currentRowChanged, this, EventHandler([this](int) { LBAliasesClick(); }));
    connect(CBDriver, &QComboBox::currentIndexChanged, this, EventHandler([this](int) { CBDriverChange(); }));
    connect(BBNew, &QPushButton::clicked, this, EventHandler([this](bool) { BBNewClick(); }));
    connect(BBSave, &QPushButton::clicked, this, EventHandler([this](bool) { BBSaveClick(); }));
    connect(BBRemove, &QPushButton::clicked, this, EventHandler([this](bool) { BBRemoveClick(); }));
    connect(BBTest, &QPushButton::clicked, this, EventHandler([this](bool) { BBTestClick(); }));
    connect(BBPath, &QPushButton::clicked, this, EventHandler([this](bool) { BBPathClick(); }));
    connect(BBClose, &QPushButton::clicked, this, [this] { accept(); });

    // Without an alias file (a host's own session) nothing can be kept.
    if (FSession.AliasFile().isEmpty()) {
        // Test stays enabled, since it never writes to the file.
        for (QPushButton* button : {BBNew, BBSave, BBRemove})
            button->setEnabled(false);
        LTest->setText(QStringLiteral("This program's session has no alias file: its aliases cannot be changed here."));
    }
    // Starts with nothing selected and blank fields for a new alias; BBNewClick leaves LTest
    // alone, so the no-file message stays.
    ListAliases(QString());
    BBNewClick();
}

TFormOQAliases::~TFormOQAliases() = default;

void TFormOQAliases::ListAliases(const QString& name)
{
    // Clearing the list and setting its current item would otherwise emit currentRowChanged and
    // reload the fields halfway through the rebuild; callers that want the fields loaded call
    // LBAliasesClick themselves.
    const QSignalBlocker quiet(LBAliases);
    LBAliases->clear();
    for (const QString& alias : FSession.GetAliasNames()) {
        // An alias Sales with driver SQLITE shows as "Sales    (SQLITE)"; the bare name goes in
        // UserRole, so lookups never parse the shown text.
        auto* item = new QListWidgetItem(alias + QStringLiteral("    (") + FSession.GetAliasDriverName(alias) + u')',
                                         LBAliases);
        item->setData(Qt::UserRole, alias);
        // A name that is empty or not among the aliases leaves no item current.
        if (alias == name)
            LBAliases->setCurrentItem(item);
    }
}

void TFormOQAliases::LBAliasesClick()
{
    const QListWidgetItem* item = LBAliases->currentItem();
    // With no current item (a cleared list, or row -1) the fields keep what they show.
    if (!item)
        return;
    const TAliasInfo info = FSession.GetAliasInfo(item->data(Qt::UserRole).toString());
    // The name the session reports becomes the one Save and Remove act on.
    FEditing = info.Name;
    EName->setText(info.Name);
    // A driver missing from kDrivers gives index -1, which max turns into 0, STANDARD.
    CBDriver->setCurrentIndex(std::max(0, int(kDrivers.indexOf(info.Driver))));
    EPath->setText(info.Params.value(QStringLiteral("path")));
    EHost->setText(info.Params.value(QStringLiteral("host")));
    EPort->setText(info.Params.value(QStringLiteral("port")));
    EDatabase->setText(info.Params.value(QStringLiteral("database")));
    EUser->setText(info.Params.value(QStringLiteral("user")));
    EDsn->setText(info.Params.value(QStringLiteral("dsn")));
    LTest->clear();
    // Setting the same index emits no change signal, so the enabling is run here either way.
    CBDriverChange();
}

void TFormOQAliases::CBDriverChange()
{
    const QString driver = CBDriver->currentText();
    const bool server = !TAliasFile::NeedsPath(driver);
    const bool dataSource = driver == QLatin1String("ODBC");
    for (QWidget* field : {static_cast<QWidget*>(EPath), static_cast<QWidget*>(BBPath)})
        field->setEnabled(!server);
    // Host, port and database serve servers other than ODBC; user serves every server, ODBC
    // included; the data source serves only ODBC. For ODBC this leaves user and data source on and
    // path, host, port and database off.
    for (QLineEdit* field : {EHost, EPort, EDatabase})
        field->setEnabled(server && !dataSource);
    EUser->setEnabled(server);
    EDsn->setEnabled(dataSource);
    LPassword->setText(PasswordSource(driver));
    LPassword->setVisible(server);
}

void TFormOQAliases::BBNewClick()
{
    // Deselecting the list must not reload the fields from the old alias.
    const QSignalBlocker quiet(LBAliases);
    LBAliases->setCurrentRow(-1);
    FEditing.clear();
    for (QLineEdit* field : {EName, EPath, EHost, EPort, EDatabase, EUser, EDsn})
        field->clear();
    // If STANDARD was already chosen no signal comes, so the enabling is called directly.
    CBDriver->setCurrentIndex(0);
    CBDriverChange();
    EName->setFocus();
}

QMap<QString, QString> TFormOQAliases::TypedParams() const
{
    QMap<QString, QString> params;
    const QString driver = CBDriver->currentText();
    if (TAliasFile::NeedsPath(driver)) {
        // Whitespace alone counts as empty, but the text as typed is what goes to PathParam.
        if (EPath->text().trimmed().isEmpty())
            throw Exception(QStringLiteral("The driver %1 needs a path").arg(driver));
        params.insert(QStringLiteral("path"), TAliasFile::PathParam(driver, EPath->text()));
        return params;
    }
    // A path driver yields only "path"; a server yields only its enabled, non-empty fields,
    // trimmed. MYSQL with host "db1", port blank and user "reader" gives {host: db1, user:
    // reader}.
    for (const auto& [key, field] : {std::pair{"host", EHost}, std::pair{"port", EPort},
                                     std::pair{"database", EDatabase}, std::pair{"user", EUser},
                                     std::pair{"dsn", EDsn}}) {
        // Driver changes do not clear the fields, so text left in a field the driver no longer
        // uses is dropped here by the enabled check.
        if (field->isEnabled() && !field->text().trimmed().isEmpty())
            params.insert(QLatin1String(key), field->text().trimmed());
    }
    return params;
}

void TFormOQAliases::BBSaveClick()
{
    const QString name = EName->text().trimmed();
    // A missing path throws here, before anything is written.
    QMap<QString, QString> params = TypedParams();
    // What the alias says beyond these fields (timeout=, locktimeout=, ...)
    // stays as it was.
    if (!FEditing.isEmpty()) {
        const TAliasInfo before = FSession.GetAliasInfo(FEditing);
        // Only keys outside the dialog's fields carry over: an alias with timeout=30 keeps it, but
        // switching it from a server to SQLITE drops its old host and port.
        for (auto it = before.Params.cbegin(); it != before.Params.cend(); ++it) {
            if (!kFieldKeys.contains(it.key()) && !params.contains(it.key()))
                params.insert(it.key(), it.value());
        }
    }
    const QString file = FSession.AliasFile();
    // Saving under the alias's own name is allowed; renaming onto another alias, or a new alias
    // taking a name already in use, is refused before the file is touched.
    if (name != FEditing && FSession.IsAlias(name))
        throw Exception(QStringLiteral("There is an alias %1 already").arg(name));
    // An alias the file holds is changed where it stands; one it does not
    // (a new one, or DBDEMOS as the engine knows it) is added.
    if (!FEditing.isEmpty() && TAliasFile::Holds(file, FEditing))
        TAliasFile::Replace(file, FEditing, name, CBDriver->currentText(), params);
    else
        TAliasFile::Add(file, name, CBDriver->currentText(), params);
    // The session rereads the file before ListAliases looks it up, so the saved alias is listed
    // and selected. Because the list rebuild is silent, LBAliasesClick reloads the fields from
    // what the session now reports and sets FEditing to the new name.
    FSession.RefreshAliasFile();
    SavedAlias = name;
    ListAliases(name);
    LBAliasesClick();
}

void TFormOQAliases::BBRemoveClick()
{
    // A new, unsaved alias has nothing in the file to remove.
    if (FEditing.isEmpty())
        return;
    if (!MessageConfirm(QStringLiteral("Remove the alias %1 from the alias file?\n\nQueries that use it will not find "
                                       "their tables until it is added again.")
                            .arg(FEditing),
                        QStringLiteral("&Remove")))
        return;
    TAliasFile::Remove(FSession.AliasFile(), FEditing);
    FSession.RefreshAliasFile();
    // Afterwards nothing is selected and the fields are blank for a new alias.
    ListAliases(QString());
    BBNewClick();
}

void TFormOQAliases::BBTestClick()
{
    // What is typed, tried on a session of its own: nothing is kept.
    TSession trial;
    // An empty name is tried as TEST.
    const QString name = EName->text().trimmed().isEmpty() ? QStringLiteral("TEST") : EName->text().trimmed();
    // TypedParams is outside the try, so a missing path throws past it and is not shown as a
    // "Failed:" line.
    trial.AddAlias(name, CBDriver->currentText(), TypedParams());
    LTest->clear();
    try {
        const QStringList tables = trial.GetTableNames(name);
        // Seven tables a to g show as "Connected: 7 tables (a, b, c, d, e, ...)", one as
        // "Connected: 1 table (a)", and none as "Connected: 0 tables" with no list.
        QString text = tables.size() == 1 ? QStringLiteral("Connected: 1 table")
                                          : QStringLiteral("Connected: %1 tables").arg(tables.size());
        if (!tables.isEmpty())
            text += QStringLiteral(" (") + QStringList(tables.mid(0, 5)).join(QStringLiteral(", ")) +
                    (tables.size() > 5 ? QStringLiteral(", ...)") : QStringLiteral(")"));
        LTest->setText(text);
    } catch (const Exception& e) {
        // Only Exception is caught and shown here; any other exception type passes on.
        LTest->setText(QStringLiteral("Failed: ") + e.Message());
    }
}

void TFormOQAliases::BBPathClick()
{
    TFileDialogRequest request;
    request.Title = QStringLiteral("Select Database File");
    request.Filter = QStringLiteral("All File (*.*)|*.*");
    request.Purpose = QStringLiteral("tables");
    // The dialog starts from the path already typed.
    request.FileName = EPath->text();
    if (CBDriver->currentText() == QLatin1String("STANDARD")) {
        // A folder of table files: any file in it names it.
        if (ExecuteFileDialog(request))
            EPath->setText(QFileInfo(request.FileName).absolutePath() + u'/');
        return;
    }
    // Every other path driver takes the chosen file itself.
    if (ExecuteFileDialog(request))
        EPath->setText(request.FileName);
}
