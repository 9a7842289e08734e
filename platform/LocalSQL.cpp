#include "LocalSQL.h"

#include "Exception.h"

#include <sqlite3.h>

TLocalSQL::TLocalSQL() {}
TLocalSQL::~TLocalSQL() {}

std::unique_ptr<TCursor> TLocalSQL::Execute(TSession&, const QString&, const QString&)
{
    throw EDatabaseError(QStringLiteral("not yet"));
}
