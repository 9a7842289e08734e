#pragma once

#include "Persistent.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TStream;

// An ordered list of records of one fixed size, each a private copy owned by
// the list. The list never looks inside a record; finding one by a text key
// is left to its owner through OnFind and OnFindPt. The list stores itself as
// one binary property "Data": the record size and count as 32-bit
// little-endian integers, then every record byte for byte.
//
// Records are mostly zeros (the unused room of their text fields), so the
// list holds them packed and opens a record to its full size only when a
// caller asks for a pointer to it (Get, At, FindPt). Read gives a copy
// without opening it: a definition of a million records loaded, written as
// SQL, saved or described stays near the size of its file.
class TOQList : public TPersistent {
public:
    using TOQEventFind = std::function<void(TOQList* sender, QString st, int& iResult)>;
    using TOQEventFindPt = std::function<void(TOQList* sender, QString st, void*& pt)>;

    explicit TOQList(int size);
    ~TOQList() override;

    int Count() const { return int(FList.size()); }
    int Size() const { return FSize; }

    // Appends a copy of Size bytes of Record; returns its index.
    int Add(const void* record);
    // The list's own copy, changed in place by callers; null out of range.
    // It stays where it is until the record is deleted, the list cleared or
    // replaced (Move keeps it).
    void* Get(int index) const;
    template <typename R>
    R* At(int index) const { return static_cast<R*>(Get(index)); }
    // A copy of the record, for callers that only read it; raises EListError
    // out of range.
    void Read(int index, void* record) const;
    template <typename R>
    R Read(int index) const
    {
        R record;
        Read(index, &record);
        return record;
    }
    // Copies Size bytes over the record at Index; out of range does nothing.
    void Put(int index, const void* record);
    // Out of range does nothing.
    void Delete(int index);
    // Raises EListError for an index out of range; equal indexes do nothing.
    void Move(int curIndex, int newIndex);
    void Clear();

    // Takes over another list's size and copies of its records; the find
    // handlers stay. Anything other than a TOQList is ignored.
    void Assign(const TPersistent* source) override;
    // Exchanges records and record size with Other, without copying; the
    // find handlers stay. Pointers to records move with their records.
    void Swap(TOQList& other) noexcept;

    // Counts the changes to the list: it moves on with every change, and
    // with every pointer handed out (a record may be changed through it).
    // Equal counts mean the list is as it was.
    quint64 Generation() const { return FGeneration; }

    // The records in the list's own packed form, for taking a state back
    // later (undo): as small as the records' texts. Restore takes such a
    // state back; a state of another record size raises.
    QByteArray Snapshot() const;
    void Restore(const QByteArray& snapshot);

    int Find(const QString& st);
    void* FindPt(const QString& st);

    TOQEventFind OnFind;
    TOQEventFindPt OnFindPt;

    void DefineProperties(TFiler& filer) override;
    void ReadData(TStream& stream);
    void WriteData(TStream& stream) const;

private:
    // A record is held either packed or, once a pointer to it was handed
    // out, open at its full size (and no longer packed).
    struct TEntry {
        std::string Packed;
        std::unique_ptr<char[]> Open;
    };
    TEntry Pack(const void* record) const;

    int FSize;
    // Get opens records through a const list.
    mutable std::vector<TEntry> FList;
    mutable quint64 FGeneration = 0;
};
