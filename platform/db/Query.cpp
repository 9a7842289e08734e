#include "Query.h"

#include "Exception.h"
#include "Filer.h"
#include "Session.h"

using namespace orvoquery;

TQuery::TQuery()
{
    FSQL.SetOwnerNotify([this](TStringList*) { Close(); });
}

TQuery::~TQuery()
{
    FSQL.SetOwnerNotify(nullptr);
}

void TQuery::DefineProperties(TFiler& filer)
{
    filer.DefineProperty(
        QStringLiteral("DatabaseName"),
        [this](const QVariant& value) { SetDatabaseName(value.toString()); },
        [this] { return QVariant(DatabaseName()); }, !DatabaseName().isEmpty());
    filer.DefineProperty(
        QStringLiteral("SQL"), [this](const QVariant& value) { FSQL.Assign(value.toStringList()); },
        [this] { return QVariant(FSQL.Lines()); }, FSQL.Count() > 0);
    filer.DefineProperty(
        QStringLiteral("Active"), [this](const QVariant& value) { SetActive(value.toBool()); },
        [this] { return QVariant(Active()); }, Active());
}

std::unique_ptr<TCursor> TQuery::CreateCursor()
{
    if (FSQL.Count() == 0)
        throw EDatabaseError(QStringLiteral("No SQL statement available"));
    return DBSession()->ExecuteSQL(FSQL.Text(), DatabaseName(), Reading());
}
