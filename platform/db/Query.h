#pragma once

#include "DataSet.h"
#include "StringList.h"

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


    void DefineProperties(TFiler& filer) override;

protected:
    // Runs the SQL text on the session's local SQL engine.
    std::unique_ptr<TCursor> CreateCursor() override;

private:
    TStringList FSQL;
};
