#pragma once

#include <QString>

// What tells one version of a file from another. The modification time
// alone misses a file rewritten in place whose time was put back (a copy
// that keeps times, a program that restores them); its status change time
// moves all the same, and a file replaced by another has another inode.
struct TFileStamp {
    qint64 Size = -1;
    qint64 Modified = 0; // nanoseconds since the epoch
    qint64 Changed = 0;  // of the last status change, nanoseconds
    quint64 Inode = 0;
    quint64 Device = 0;
    bool operator==(const TFileStamp&) const = default;
};

namespace orvoquery {

// Why Path cannot be reached, as a user reads it: empty when it is there
// (a file, a folder or anything else), "it does not exist" when nothing
// is, "permission denied" when a folder on the way may not be looked into.
// Qt's own checks answer "does not exist" to all of them alike.
QString PathProblem(const QString& path);

// What a path is expected to name.
enum class TPathKind { Any, File, Folder };

// The same, "permission denied" also when what is there may not be read by
// this program, and "it is no file" or "it is no folder" when it is not of
// Kind.
QString ReadProblem(const QString& path, TPathKind kind = TPathKind::Any);

// Whether nothing is at Path (rather than something out of reach).
bool PathIsMissing(const QString& path);

// The stamp of the file at Path, following links; Size -1 when there is
// no such file.
TFileStamp FileStampOf(const QString& path);
// The stamp of the open file Descriptor; Size -1 when it cannot be read.
TFileStamp FileStampOf(int descriptor);

} // namespace orvoquery
