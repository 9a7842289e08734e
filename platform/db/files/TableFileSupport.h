#pragma once

// Helpers the table file readers share; not part of the engine's interface.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace orvoquery {

// Raises EDatabaseError "Corrupt table file PATH: REASON".
[[noreturn]] void RaiseCorruptTableFile(const QString& path, const QString& reason);
// Raises EDatabaseError "Cannot read table file PATH: REASON".
[[noreturn]] void RaiseUnreadableTableFile(const QString& path, const QString& reason);

// A decoder for the legacy code page named (an ICU name such as "IBM850");
// Windows-1252 when the name is empty or unknown.
QStringDecoder LegacyTextDecoder(const char* codecName);
// Decodes one field's bytes on their own.
QString DecodeField(QStringDecoder& decoder, QByteArrayView bytes);

// The file beside Path with the same base name and one of the suffixes
// (".mb", ".fpt", ...), letter case ignored; empty when there is none.
QString FindCompanionFile(const QString& path, const QStringList& suffixes);

// Lets the system take back the pages of a mapped file between offsets
// From and To (rounded down to pages): they leave the program's memory and
// stay in the system's file cache, read again if touched. Returns where
// the released pages end, From for the next call. A scan releases a few
// megabytes at a time: each call costs a system call and, in a program of
// several threads, a flush of every processor's page table cache.
qint64 ReleaseMappedPages(const uchar* map, qint64 from, qint64 to);
constexpr qint64 kReleaseStep = 4 * 1024 * 1024;

} // namespace orvoquery
