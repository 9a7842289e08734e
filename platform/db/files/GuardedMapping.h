#pragma once

#include <QString>
#include <QtGlobal>

struct TGuardSlot;

// A table file mapped into memory for reading, guarded against the file
// shrinking under it. Another program that truncates the file in place
// (rather than saving a new one) takes pages away from a mapping, and
// touching such a page would end the whole program with SIGBUS. Here the
// page is replaced by one of zeros instead, and Changed() turns true: the
// reader checks it after reading bytes and raises TableChanged() rather
// than hand on what the zeros made.
//
// Why a guarded mapping and not reads that check the file's size: a size
// checked before each read can still change before the bytes are touched,
// and checking costs a system call per row, where mapped rows cost none
// (a lookup of a row by key is the engine's hot path over large files).
class TGuardedMapping {
public:
    TGuardedMapping() = default;
    ~TGuardedMapping();
    TGuardedMapping(const TGuardedMapping&) = delete;
    TGuardedMapping& operator=(const TGuardedMapping&) = delete;

    // Maps the first Size bytes of the open file Fd read-only; false (and
    // nothing mapped) when it cannot, so the reader reads the file instead.
    bool Map(int fd, qint64 size);
    void Unmap();

    const uchar* Data() const { return FData; }
    qint64 Size() const { return FSize; }
    // Whether a page of the file went away under the mapping.
    bool Changed() const;

private:
    uchar* FData = nullptr;
    qint64 FSize = 0;
    TGuardSlot* FSlot = nullptr;
};
