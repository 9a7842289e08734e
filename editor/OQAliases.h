#pragma once

#include "Form.h"

#include <QMap>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TSession;

// The aliases of the session's alias file, listed with their drivers, to
// add, change and take out without editing the file: a name, a driver and
// what that driver needs (a path for files and folders; host, port,
// database and user for a server; never a password). Test connects with
// what is typed and lists the tables. Every change is written to the alias
// file at once, its other lines kept, and the session reads it again.
class TFormOQAliases : public TForm {
public:
    explicit TFormOQAliases(QWidget* owner, TSession& session);
    ~TFormOQAliases() override;

    QListWidget* LBAliases;
    QLineEdit* EName;
    QComboBox* CBDriver;
    QLineEdit* EPath;
    QPushButton* BBPath;
    QLineEdit* EHost;
    QLineEdit* EPort;
    QLineEdit* EDatabase;
    QLineEdit* EUser;
    QLineEdit* EDsn;
    QLabel* LPassword;
    QLabel* LTest;
    QPushButton* BBNew;
    QPushButton* BBSave;
    QPushButton* BBRemove;
    QPushButton* BBTest;
    QPushButton* BBClose;

    // The alias last saved, for the caller to select.
    QString SavedAlias;

    void LBAliasesClick();
    void CBDriverChange();
    void BBNewClick();
    void BBSaveClick();
    void BBRemoveClick();
    void BBTestClick();
    void BBPathClick();

private:
    // Lists the session's aliases again and selects Name (none when empty).
    void ListAliases(const QString& name);
    // The parameters typed for the chosen driver.
    QMap<QString, QString> TypedParams() const;

    TSession& FSession;
    // The alias shown in the fields; empty for a new one.
    QString FEditing;
};
