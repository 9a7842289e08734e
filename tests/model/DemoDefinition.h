#pragma once

#include "OrvoQuery.h"
#include "Session.h"

#include <QByteArray>
#include <QStringList>

// The demonstration window's definition: CUSTOMER and ORDERS of DBDEMOS
// linked on CustNo, four output fields, sorted by CustNo and OrderNo.
void BuildDemonstration(TOrvoQuery& query);

// The 13 lines of SQL text that definition produces.
QStringList DemonstrationSQL();

// A list's stored "Data" block.
QByteArray StoredBlock(const TOQList& list);

// A session whose aliases the test names: DBDEMOS is STANDARD, ACCESS is
// MSACCESS, and every question is counted.
class TTestSession : public TSession {
public:
    TTestSession()
    {
        AddAlias(QStringLiteral("DBDEMOS"), QStringLiteral("STANDARD"));
        AddAlias(QStringLiteral("ACCESS"), QStringLiteral("MSACCESS"));
    }

    QString GetAliasDriverName(const QString& alias) const override
    {
        Asked.append(alias);
        return TSession::GetAliasDriverName(alias);
    }

    // Opening a query gives an empty result: these tests are about the
    // definition, not about data.
    std::unique_ptr<TCursor> ExecuteSQL(const QString& sql, const QString&, TRowReading) override
    {
        Executed.append(sql);
        return std::make_unique<TNoRows>();
    }

    mutable QStringList Asked;
    QStringList Executed;

private:
    struct TNoRows : TCursor {
        QList<TFieldDef> FieldDefs() const override { return {}; }
        bool Next(QVariantList&) override { return false; }
    };
};
