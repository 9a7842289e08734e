#include "FilePaths.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The errno of looking at Path; 0 when something is there.
int StatError(const QString& path)
{
    if (path.isEmpty())
        return ENOENT;
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? 0 : errno;
}

} // namespace

QString orvoquery::PathProblem(const QString& path)
{
    switch (const int error = StatError(path)) {
    case 0:
        return QString();
    case ENOENT:
        return QStringLiteral("it does not exist");
    case ENOTDIR:
        return QStringLiteral("a part of its path is no folder");
    case EACCES:
        return QStringLiteral("permission denied");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString orvoquery::ReadProblem(const QString& path, TPathKind kind)
{
    if (QString problem = PathProblem(path); !problem.isEmpty())
        return problem;
    const QByteArray name = QFile::encodeName(path);
    if (::access(name.constData(), R_OK) != 0)
        return errno == EACCES ? QStringLiteral("permission denied") : QString::fromLocal8Bit(std::strerror(errno));
    struct stat status {};
    if (kind != TPathKind::Any && ::stat(name.constData(), &status) == 0) {
        if (kind == TPathKind::File && !S_ISREG(status.st_mode))
            return QStringLiteral("it is no file");
        if (kind == TPathKind::Folder && !S_ISDIR(status.st_mode))
            return QStringLiteral("it is no folder");
    }
    return QString();
}

bool orvoquery::PathIsMissing(const QString& path)
{
    const int error = StatError(path);
    return error == ENOENT || error == ENOTDIR;
}

namespace {

TFileStamp StampOfStatus(const struct stat& status)
{
    TFileStamp stamp;
    const auto nanoseconds = [](const timespec& time) { return qint64(time.tv_sec) * 1000000000 + time.tv_nsec; };
    stamp.Size = qint64(status.st_size);
    stamp.Modified = nanoseconds(status.st_mtim);
    stamp.Changed = nanoseconds(status.st_ctim);
    stamp.Inode = quint64(status.st_ino);
    stamp.Device = quint64(status.st_dev);
    return stamp;
}

} // namespace

TFileStamp orvoquery::FileStampOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return TFileStamp();
    return StampOfStatus(status);
}

TFileStamp orvoquery::FileStampOf(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return TFileStamp();
    return StampOfStatus(status);
}
