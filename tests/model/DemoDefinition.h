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

    mutable QStringList Asked;
};
