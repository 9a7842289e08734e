/*
 * A dialog where a SELECT statement is typed or pasted and, on Import, converted by ImportSQL into
 * a scratch TOrvoQuery bound to the given session. The result is assigned to FResult, and the
 * dialog accepted, only when the conversion succeeds. Table names are resolved through the
 * session, and the user is asked to choose when a table is found in more than one alias. A failed
 * conversion keeps the dialog open with its text and moves the cursor to the position the error
 * reports.
 */
#include "OQImportSQL.h"

#include "Application.h"
#include "Memo.h"
#include "OQSQLImport.h"
#include "OrvoQuery.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace orvoquery;

// FResult exists from the start, so Result() always has an object even after Cancel; FSession is
// dereferenced on Import, so a session must be given.
TFormOQImportSQL::TFormOQImportSQL(QWidget* owner, TSession* session)
    : TForm(owner),
      LabelHint(new QLabel(QStringLiteral(
          "Paste or type a SELECT statement. Its tables, links, fields, criteria, groups and sorts replace the "
          "query being edited (Undo brings the query back). Ctrl+Enter imports."))),
      MemoSQL(new TMemo(this)), BBImport(new QPushButton(QStringLiteral("&Import"))),
      BBCancel(new QPushButton(QStringLiteral("&Cancel"))), FSession(session), FResult(std::make_unique<TOrvoQuery>())
{
    setObjectName(QStringLiteral("FormOQImportSQL"));
    setWindowTitle(QStringLiteral("Import SQL"));
    LabelHint->setObjectName(QStringLiteral("LabelHint"));
    LabelHint->setWordWrap(true);
    MemoSQL->setObjectName(QStringLiteral("MemoSQL"));
    MemoSQL->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MemoSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab types a tab into the statement rather than moving the focus.
    MemoSQL->setTabChangesFocus(false);
    BBImport->setObjectName(QStringLiteral("BBImport"));
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    // Enter makes a new line in the statement; the button is reached by
    // its key, a click or Ctrl+Enter.
    BBImport->setAutoDefault(false);
    BBCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBImport);
    buttons->addWidget(BBCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelHint);
    layout->addWidget(MemoSQL, 1);
    layout->addLayout(buttons);
    setMinimumSize(420, 260);
    SetClientSizeCentred(640, 400);

    connect(BBImport, &QPushButton::clicked, this, EventHandler([this](bool) { BBImportClick(); }));
    connect(BBCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Ctrl with either the main Return key or the keypad Enter imports; the shortcuts belong to
    // the dialog window, so they work while the memo has the focus.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, EventHandler([this] { BBImportClick(); }));
    }
    MemoSQL->setFocus();
}

TFormOQImportSQL::~TFormOQImportSQL() = default;

void TFormOQImportSQL::BBImportClick()
{
    const QString sql = MemoSQL->toPlainText();
    TOQTableResolver resolver = SessionTableResolver(*FSession);
    // Offers the aliases that hold the table, with the first preselected and no free typing;
    // Cancel returns an empty string.
    resolver.Choose = [this](const QString& tableName, const QStringList& databases) {
        bool ok = false;
        const QString chosen = QInputDialog::getItem(
            this, QStringLiteral("Choose an Alias"),
            QStringLiteral("The table %1 is in several aliases. Which one does the statement mean?").arg(tableName),
            databases, 0, false, &ok);
        return ok ? chosen : QString();
    };
    // A local query takes the import, so a failed statement leaves FResult as it was.
    TOrvoQuery imported;
    imported.SetDBSession(FSession);
    try {
        ImportSQL(sql, imported, resolver);
    } catch (const ESQLImportError& e) {
        // The text stays; the cursor goes where the statement goes wrong.
        QTextCursor cursor(MemoSQL->document());
        // The reported position is capped at the text's length, so a position past the end puts
        // the cursor at the end.
        cursor.setPosition(int(std::min<qsizetype>(e.Position, sql.size())));
        MemoSQL->setTextCursor(cursor);
        MemoSQL->setFocus();
        MessageWarning(e.Message());
        return;
    }
    // Only ESQLImportError is caught above; any other exception leaves before FResult is assigned.
    FResult->Assign(&imported);
    accept();
}
