#include "TableFileSupport.h"

#include "Exception.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

using namespace orvoquery;

void orvoquery::RaiseCorruptTableFile(const QString& path, const QString& reason)
{
    throw EDatabaseError(FormatMessage("Corrupt table file %s: %s", {path, reason}));
}

void orvoquery::RaiseUnreadableTableFile(const QString& path, const QString& reason)
{
    throw EDatabaseError(FormatMessage("Cannot read table file %s: %s", {path, reason}));
}

QStringDecoder orvoquery::LegacyTextDecoder(const char* codecName)
{
    // Qt decodes legacy code pages through ICU; a build without it falls back
    // to Latin-1, which differs from Windows-1252 only in 0x80-0x9F.
    if (codecName && *codecName) {
        QStringDecoder decoder(codecName);
        if (decoder.isValid())
            return decoder;
    }
    QStringDecoder windows("windows-1252");
    if (windows.isValid())
        return windows;
    return QStringDecoder(QStringConverter::Latin1);
}

QString orvoquery::DecodeField(QStringDecoder& decoder, QByteArrayView bytes)
{
    // Most fields are printable ASCII, which every code page read here
    // writes alike (control bytes differ in IBM's): no need to go through
    // the converter.
    const auto plain = [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r'; };
    if (std::all_of(bytes.begin(), bytes.end(), plain))
        return QString::fromLatin1(bytes);
    decoder.resetState();
    return decoder.decode(bytes);
}

QString orvoquery::FindCompanionFile(const QString& path, const QStringList& suffixes)
{
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    const QDir folder = info.absoluteDir();
    // Files made on Windows often carry upper-case names ("ORDERS.MB" beside
    // "orders.db"), so the names are compared without letter case.
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& suffix : suffixes) {
        const QString wanted = base + suffix;
        if (folder.exists(wanted))
            return folder.filePath(wanted);
        for (const QString& entry : entries) {
            if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
                return folder.filePath(entry);
        }
    }
    return QString();
}

qint64 orvoquery::ReleaseMappedPages(const uchar* map, qint64 from, qint64 to)
{
    const qint64 page = sysconf(_SC_PAGESIZE);
    const qint64 start = from / page * page;
    const qint64 end = to / page * page;
    if (end <= start)
        return from;
    madvise(const_cast<uchar*>(map) + start, size_t(end - start), MADV_DONTNEED);
    return end;
}
