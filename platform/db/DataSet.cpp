#include "DataSet.h"

#include "BusyCursor.h"
#include "Exception.h"
#include "Session.h"

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() = default;

void TDataSet::SetDatabaseName(const QString& name)
{
    if (name == FDatabaseName)
        return;
    if (FActive)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    FDatabaseName = name;
}

TSession* TDataSet::DBSession() const
{
    return FSession ? FSession : &Session();
}

void TDataSet::SetActive(bool active)
{
    if (Loading()) {
        FStreamedActive = active;
        return;
    }
    if (active == FActive)
        return;
    if (active) {
        TBusyCursor busy;
        std::unique_ptr<TCursor> cursor = CreateCursor();
        const QList<TFieldDef> defs = cursor->FieldDefs();
        FCursor = std::move(cursor);
        for (int i = 0; i < defs.size(); ++i)
            FFields.push_back(std::make_unique<TField>(*this, i, defs.at(i)));
        FActive = true;
        FAllFetched = false;
        First();
    } else {
        FActive = false;
        FCursor.reset();
        FFields.clear();
        FRows.clear();
        FCurrent = -1;
        FEof = true;
        FAllFetched = false;
        DoAfterClose();
    }
    NotifyState();
}

void TDataSet::Loaded()
{
    TComponent::Loaded();
    if (FStreamedActive) {
        FStreamedActive = false;
        SetActive(true);
    }
}

bool TDataSet::FetchRow()
{
    if (FAllFetched || !FCursor)
        return false;
    // Read once, front to back, the one row is refilled in place.
    if (UniDirectional && !FRows.empty()) {
        if (!FCursor->Next(FRows.front())) {
            FAllFetched = true;
            return false;
        }
        return true;
    }
    QVariantList row;
    if (!FCursor->Next(row)) {
        FAllFetched = true;
        return false;
    }
    FRows.push_back(std::move(row));
    return true;
}

int TDataSet::FetchMore(int count)
{
    int fetched = 0;
    while (fetched < count && FetchRow())
        ++fetched;
    return fetched;
}

void TDataSet::First()
{
    if (!FActive)
        return;
    if (UniDirectional && FCurrent > 0)
        throw EDatabaseError(QStringLiteral("Operation not applicable to a unidirectional data set"));
    if (FRows.empty())
        FetchRow();
    FCurrent = 0;
    FEof = FRows.empty();
}

void TDataSet::Next()
{
    if (!FActive || FEof)
        return;
    const size_t held = UniDirectional ? 1 : size_t(FCurrent) + 1;
    if (held >= FRows.size() && !FetchRow()) {
        FEof = true;
        return;
    }
    ++FCurrent;
}

bool TDataSet::IsEmpty()
{
    if (!FActive)
        return true;
    if (FRows.empty())
        FetchRow();
    return FRows.empty();
}

TField* TDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        return nullptr;
    return FFields[size_t(index)].get();
}

TField* TDataSet::FindField(const QString& name) const
{
    for (const auto& field : FFields) {
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    }
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    if (TField* field = FindField(name))
        return field;
    throw EDatabaseError(FormatMessage("Field '%s' not found", {name}));
}

QVariant TDataSet::CurrentValue(int index) const
{
    if (FEof || FCurrent < 0 || FRows.empty())
        return QVariant();
    const QVariantList& row = UniDirectional ? FRows.back() : FRows[size_t(FCurrent)];
    return row.value(index);
}

void TDataSet::AddStateObserver(void* owner, TStateHandler handler)
{
    FObservers.emplace_back(owner, std::move(handler));
}

void TDataSet::RemoveStateObserver(void* owner)
{
    std::erase_if(FObservers, [owner](const auto& observer) { return observer.first == owner; });
}

void TDataSet::NotifyState()
{
    const auto observers = FObservers;
    for (const auto& observer : observers)
        observer.second(this);
}
