#pragma once

#include "Component.h"
#include "Cursor.h"
#include "Field.h"
#include "RowStore.h"

#include <memory>
#include <vector>

class TSession;

// A set of rows read through a cursor, with a current row. Rows read are
// kept (unless UniDirectional), so First and the grid can go back; rows not
// yet needed are not read, so opening a huge result is immediate and memory
// grows with what was looked at.
class TDataSet : public TComponent, public TFieldValues {
public:
    TDataSet();
    ~TDataSet() override;

    // The database the data set reads: an alias, a directory (ending in "/"
    // or "\"), or empty. Changing it on an open data set raises
    // EDatabaseError "Cannot perform this operation on an open dataset".
    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& name);

    // The data set's session; the default session when none was given.
    TSession* DBSession() const;
    void SetDBSession(TSession* session) { FSession = session; }

    bool Active() const { return FActive; }
    // While loading, the value waits for Loaded.
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    // Moving through the rows.
    void First();
    void Next();
    bool Eof() const { return FEof; }
    bool IsEmpty();
    int RecNo() const { return FCurrent; }

    // The fields of the open data set. They live while it is open: Close
    // (and destroying the data set) deletes them, so a TField* must not be
    // kept across a Close.
    int FieldCount() const { return int(FFields.size()); }
    TField* Fields(int index) const;
    // Letter case is ignored; null when there is none.
    TField* FindField(const QString& name) const;
    // As FindField; raises EDatabaseError "Field '%s' not found" when there
    // is none.
    TField* FieldByName(const QString& name) const;

    // Keep no rows behind the current one: for reading a result once.
    bool UniDirectional = false;
    // Set by a grid's model, which watches KindsState: the first rows of a
    // large CSV file come before the kinds of all its cells are known, and
    // where those turn out other than the first rows gave, the rows read
    // are read again (ReadAgainIfKindsWrong). Otherwise no row comes before
    // its kinds are known.
    bool FirstRowsAtOnce = false;
    // How the engine is told the rows will be read: a result read once is
    // read front to back, one kept is looked at from its first rows.
    TRowReading Reading() const
    {
        if (UniDirectional)
            return TRowReading::FrontToBack;
        return FirstRowsAtOnce ? TRowReading::FirstRowsAtOnce : TRowReading::FirstRowsSoon;
    }
    // Whether the kinds of the rows read hold: Checking while a large CSV
    // file is still read for them (FirstRowsAtOnce only).
    TKindsState KindsState() const { return FCursor ? FCursor->KindsState() : TKindsState::Known; }
    // When the kinds of the rows read turned out wrong: runs the statement
    // again and reads as many rows as before, with the kinds of all cells.
    // The fields stay (their kinds may change), the current row keeps its
    // number, and observers are told as on an open. Whether it did.
    bool ReadAgainIfKindsWrong();

    // Random access for grids. Rows are read from the cursor as asked;
    // a value is converted when it is asked for, not when its row is read.
    int FetchedCount() const;
    bool AllFetched() const { return FAllFetched; }
    // Reads up to Count more rows; returns how many came.
    int FetchMore(int count);
    // The value of field Column in fetched row Row (the current row when
    // UniDirectional).
    QVariant RowValue(int row, int column) const;

    // The value of field Index in the current row.
    QVariant CurrentValue(int index) const override;
    // The current row's value of field Index as the cursor holds it, before
    // it is made a Qt value: only while the data set reads once front to
    // back (UniDirectional) over a cursor that gives raw values; false
    // otherwise, and CurrentValue gives it.
    bool CurrentRawValue(int index, TRawValue& raw) const;

    // Observers of opening and closing (a grid model), told also when the
    // data set goes: Destroying() is then true, and the observer must let
    // go of it.
    using TStateHandler = std::function<void(TDataSet* sender)>;
    void AddStateObserver(void* owner, TStateHandler handler);
    void RemoveStateObserver(void* owner);
    bool Destroying() const { return FDestroying; }

    void Loaded() override;

protected:
    // The engine's part: a cursor on the data set's rows.
    virtual std::unique_ptr<TCursor> CreateCursor() = 0;
    // Called when closed, for descendants that hold more than the cursor.
    virtual void DoAfterClose() {}

private:
    void NotifyState();
    // Back to the state of a closed data set: no cursor, fields or rows.
    void Release();
    bool FetchRow();
    // The data set's fields, one per definition, in place of any before.
    void MakeFields(const QList<TFieldDef>& defs);
    // Reads the next row from the cursor into the rows kept.
    bool StepRow();

    QString FDatabaseName;
    TSession* FSession = nullptr;
    bool FActive = false;
    bool FStreamedActive = false;
    std::unique_ptr<TCursor> FCursor;
    std::vector<std::unique_ptr<TField>> FFields;
    TRowStore FRows;       // the rows read, unless UniDirectional
    qint64 FFetched = 0;   // how many rows were read
    int FCurrent = -1;
    bool FEof = true;
    bool FAllFetched = false;
    std::vector<std::pair<void*, TStateHandler>> FObservers;
    bool FDestroying = false;
};
