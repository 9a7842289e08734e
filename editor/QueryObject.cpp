/*
 * Wraps a TOrvoQuery as a QObject for Qt programs. The constructor picks between a query of its
 * own and a borrowed one, then Attach links the row model and a state observer to it. Every
 * operation that can throw runs through Guarded, which turns an exception into false,
 * errorString() and errorOccurred. Because the observer and the model both read FQuery, the
 * destructor detaches them before the query can go.
 */
#include "QueryObject.h"

#include "Application.h"
#include "DataSetModel.h"
#include "Exception.h"
#include "OrvoQuery.h"
#include "QueryEditor.h"

#include <QApplication>

using namespace orvoquery;

namespace orvoquery {

QueryObject::QueryObject(QObject* parent) : QueryObject(nullptr, parent) {}

QueryObject::QueryObject(TOrvoQuery* query, QObject* parent)
    : QObject(parent), FOwned(query ? nullptr : std::make_unique<TOrvoQuery>()),
      FQuery(query ? query : FOwned.get()), FModel(new TDataSetModel(this))
{
    // Under any QApplication: the dialogs, cursor and progress window the
    // component shows, and the editor that edit() runs.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        InstallWindowHooks();
        // The editor is installed only when CreateQueryEditor returns nothing.
        if (!CreateQueryEditor())
            InstallQueryEditor();
    }
    Attach();
}

QueryObject::~QueryObject()
{
    // Detached first so the observer's lambda, which captures this, never runs on a half-destroyed
    // object.
    FQuery->RemoveStateObserver(this);
    // The model goes first, while the query it reads is still there.
    delete FModel;
}

void QueryObject::Attach()
{
    FModel->SetDataSet(FQuery);
    FActive = FQuery->Active();
    FQuery->AddStateObserver(this, [this](TDataSet* sender) {
        // A query being destroyed counts as inactive, so it reports false during teardown.
        const bool active = sender->Active() && !sender->Destroying();
        if (active != FActive) {
            FActive = active;
            emit activeChanged(active);
        }
    });
}

bool QueryObject::Guarded(const std::function<bool()>& action)
{
    // Cleared first, so errorString() stays empty after a call that returns false without
    // throwing; errorOccurred is emitted only when something is caught.
    FError.clear();
    try {
        return action();
    } catch (const Exception& e) {
        FError = e.Message();
    } catch (const std::exception& e) {
        FError = QString::fromLocal8Bit(e.what());
    }
    emit errorOccurred(FError);
    return false;
}

bool QueryObject::load(const QString& fileName)
{
    const bool loaded = Guarded([&] { return FQuery->LoadFromFile(fileName); });
    if (loaded)
        emit definitionChanged();
    return loaded;
}

bool QueryObject::save(const QString& fileName)
{
    return Guarded([&] { return FQuery->SaveToFile(fileName); });
}

bool QueryObject::open()
{
    return Guarded([&] {
        FQuery->Open();
        return FQuery->Active();
    });
}

void QueryObject::close()
{
    FQuery->Close();
}

bool QueryObject::isActive() const
{
    return FQuery->Active();
}

bool QueryObject::edit(QWidget* parent)
{
    bool changed = false;
    const bool ok = Guarded([&] {
        changed = FQuery->EditQuery(0, parent);
        return true;
    });
    if (changed)
        emit definitionChanged();
    // False both when an exception was caught and when the user leaves without OK.
    return ok && changed;
}

QAbstractItemModel* QueryObject::model() const
{
    return FModel;
}

} // namespace orvoquery
