#pragma once

#include "DataSet.h"
#include "StringList.h"

class TSession;

// An SQL query data set: SQL text lines, a database name and a session.
// Changing the SQL text closes the query, so a text is never shown with the
// rows of another.
class TQuery : public TDataSet {
public:
    TQuery();
    ~TQuery() override;

    QString ClassName() const override { return QStringLiteral("TQuery"); }

    TStringList& SQL() { return FSQL; }
    const TStringList& SQL() const { return FSQL; }

    const QString& DatabaseName() const { return FDatabaseName; }
    // Changing the name of an open query raises EDatabaseError
    // "Cannot perform this operation on an open dataset".
    void SetDatabaseName(const QString& name);

    // The query's session; the default session when none was given.
    TSession* DBSession() const;
    void SetDBSession(TSession* session) { FSession = session; }

    void DefineProperties(TFiler& filer) override;

protected:
    // Runs the SQL text on the session's local SQL engine.
    std::unique_ptr<TCursor> CreateCursor() override;

private:
    TStringList FSQL;
    QString FDatabaseName;
    TSession* FSession = nullptr;
};
