/*
 * Opens a data set by asking the descendant for a cursor, making one TField per definition and
 * reading the first row. Rows then come one at a time through FetchRow and StepRow, into FRows
 * unless UniDirectional, where only the cursor's current row exists. FFetched counts rows read,
 * FCurrent indexes the current one, and FEof and FAllFetched mark the two ends. Observers are told
 * after each open, close, reread and on destruction.
 */
#include "DataSet.h"

#include "BusyCursor.h"
#include "Exception.h"
#include "LongWork.h"
#include "Session.h"

#include <algorithm>

using namespace orvoquery;

TDataSet::TDataSet() = default;

TDataSet::~TDataSet()
{
    // A grid model still attached lets go of the data set here, instead
    // of reading it after it is gone.
    FDestroying = true;
    FActive = false;
    NotifyState();
}

void TDataSet::SetDatabaseName(const QString& name)
{
    // The same name on an open data set is no change, so it returns before the open check can
    // raise.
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
        // The cursor and its definitions come before any member changes, so when CreateCursor or
        // FieldDefs raises, the data set stays closed and observers are not told.
        TBusyCursor busy;
        TLongWork work;
        std::unique_ptr<TCursor> cursor = CreateCursor();
        const QList<TFieldDef> defs = cursor->FieldDefs();
        FCursor = std::move(cursor);
        MakeFields(defs);
        FActive = true;
        FAllFetched = false;
        try {
            First();
        } catch (...) {
            // Stopped (or failed) before its first row: nothing is open.
            Release();
            throw;
        }
    } else {
        Release();
        DoAfterClose();
    }
    NotifyState();
}

void TDataSet::Release()
{
    FActive = false;
    FCursor.reset();
    FFields.clear();
    FRows.Clear();
    FFetched = 0;
    FCurrent = -1;
    FEof = true;
    FAllFetched = false;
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
    TLongWork work;
    // Rows read after the check found other kinds would not match those
    // before them.
    ReadAgainIfKindsWrong();
    return StepRow();
}

bool TDataSet::ReadAgainIfKindsWrong()
{
    if (!FActive || !FCursor || FCursor->KindsState() != TKindsState::Wrong)
        return false;
    TBusyCursor busy;
    TLongWork work;
    std::unique_ptr<TCursor> cursor = CreateCursor();
    const QList<TFieldDef> defs = cursor->FieldDefs();
    // Fields are kept when the names match in order, so a TField* held elsewhere stays valid and
    // only its kind changes through SetDef.
    const bool sameFields = defs.size() == FieldCount() &&
                            std::equal(defs.cbegin(), defs.cend(), FFields.cbegin(), [](const TFieldDef& def, const auto& field) {
                                return def.Name == field->FieldName();
                            });
    const qint64 fetched = FFetched;
    const int current = FCurrent;
    const bool eof = FEof;
    FCursor = std::move(cursor);
    FRows.Clear();
    FFetched = 0;
    FAllFetched = false;
    if (sameFields) {
        for (int i = 0; i < defs.size(); ++i)
            FFields[size_t(i)]->SetDef(defs.at(i));
    } else {
        // Not seen: a file saved with other columns in the meantime.
        MakeFields(defs);
    }
    // Reads as many rows as before, at least one so a current row exists: with 500 fetched and
    // current 400, a rerun giving only 300 rows leaves current at 299.
    while (FFetched < qMax<qint64>(fetched, 1) && StepRow()) {
    }
    FCurrent = FFetched == 0 ? 0 : int(qMin<qint64>(current, FFetched - 1));
    // An end reached before stays reached, and no rows at all is an end too.
    FEof = eof || FFetched == 0;
    NotifyState();
    return true;
}

void TDataSet::MakeFields(const QList<TFieldDef>& defs)
{
    FFields.clear();
    for (int i = 0; i < defs.size(); ++i)
        FFields.push_back(std::make_unique<TField>(*this, i, defs.at(i)));
}

bool TDataSet::StepRow()
{
    if (!FCursor->Step()) {
        // Once the cursor says no more, FAllFetched stops every later FetchRow from asking it
        // again.
        FAllFetched = true;
        return false;
    }
    ++FFetched;
    // Read once, front to back, the current row is the cursor's own.
    if (!UniDirectional)
        FRows.Append(*FCursor, FieldCount());
    return true;
}

int TDataSet::FetchedCount() const
{
    // Nothing is kept when UniDirectional, so at most the one current row counts.
    return UniDirectional ? int(qMin<qint64>(FFetched, 1)) : int(FRows.Count());
}

int TDataSet::FetchMore(int count)
{
    TLongWork work; // one stretch of work, however many rows
    int fetched = 0;
    while (fetched < count && FetchRow())
        ++fetched;
    return fetched;
}

void TDataSet::First()
{
    if (!FActive)
        return;
    // Read once, it can go back to its first row only while still on it.
    if (UniDirectional && FCurrent > 0)
        throw EDatabaseError(QStringLiteral("Operation not applicable to a unidirectional data set"));
    if (FFetched == 0)
        FetchRow();
    FCurrent = 0;
    FEof = FFetched == 0;
}

void TDataSet::Next()
{
    if (!FActive || FEof)
        return;
    // Kept rows are reused until the last kept one: with 3 kept and FCurrent 1, Next moves to row
    // 2 without reading; from 2 it fetches. Read once, every Next fetches.
    const bool needRow = UniDirectional || FCurrent + 1 >= FRows.Count();
    if (needRow && !FetchRow()) {
        FEof = true;
        return;
    }
    ++FCurrent;
}

bool TDataSet::IsEmpty()
{
    if (!FActive)
        return true;
    if (FFetched == 0)
        FetchRow();
    return FFetched == 0;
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
    if (FEof || FCurrent < 0 || FFetched == 0)
        return QVariant();
    return RowValue(FCurrent, index);
}

bool TDataSet::CurrentRawValue(int index, TRawValue& raw) const
{
    // The cursor's raw value belongs to its own current row, which is the data set's current row
    // only when UniDirectional and before the cursor went past its end.
    if (!UniDirectional || !FCursor || !FCursor->HasRawValues() || FEof || FCurrent < 0 || FFetched == 0 ||
        FAllFetched || index < 0 || index >= FieldCount())
        return false;
    raw = FCursor->RawValue(index);
    return true;
}

QVariant TDataSet::RowValue(int row, int column) const
{
    if (!FCursor || column < 0 || column >= FieldCount())
        return QVariant();
    if (UniDirectional)
        return FFetched > 0 && !FAllFetched ? FCursor->Value(column) : QVariant();
    return FRows.Value(*FCursor, row, column);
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
    // A copy, so a handler that adds or removes observers does not disturb the loop.
    const auto observers = FObservers;
    for (const auto& observer : observers)
        observer.second(this);
}
