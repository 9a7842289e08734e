#pragma once

#include "Component.h"
#include "StringList.h"

class TSession;

// An SQL query data set: SQL text lines, a database name, a session and the
// open/closed state. Changing the SQL text closes the query, so a text is
// never shown with the rows of another.
class TQuery : public TComponent {
public:
    TQuery();
    ~TQuery() override;

    QString ClassName() const override { return QStringLiteral("TQuery"); }

    TStringList& SQL() { return FSQL; }
    const TStringList& SQL() const { return FSQL; }

    bool Active() const { return FActive; }
    // While loading, the value waits for Loaded, when every other property
    // (the SQL text above all) is in place.
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    const QString& DatabaseName() const { return FDatabaseName; }
    // Changing the name of an open query raises EDatabaseError
    // "Cannot perform this operation on an open dataset".
    void SetDatabaseName(const QString& name);

    // The query's session; the default session when none was given.
    TSession* DBSession() const;
    void SetDBSession(TSession* session) { FSession = session; }

    void DefineProperties(TFiler& filer) override;
    void Loaded() override;

protected:
    // The engine's part of opening and closing; called with the SQL text set.
    virtual void OpenCursor();
    virtual void CloseCursor();

private:
    TStringList FSQL;
    bool FActive = false;
    bool FStreamedActive = false;
    QString FDatabaseName;
    TSession* FSession = nullptr;
};
