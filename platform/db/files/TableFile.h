#pragma once

#include "Cursor.h"

#include <QString>
#include <QStringList>

#include <memory>

// Desktop table files, read-only: Paradox (".db"), xBase (".dbf") and CSV
// (".csv", a header row, column kinds inferred from the data).

namespace orvoquery {

// The extensions of table files, lower case with their dot.
QStringList TableFileExtensions();
// Whether FileName ends in one of them (letter case ignored).
bool IsTableFile(const QString& fileName);
// Whether Path is a regular file, links followed: a FIFO would block the
// program for ever when opened, a device would give bytes of no table.
bool IsRegularFile(const QString& path);

// Opens a table file by its extension. A missing, unreadable, truncated or
// corrupt file raises EDatabaseError naming the file; it never crashes or
// hangs.
// Kinds says where a CSV file's field kinds come from.
std::unique_ptr<TCursor> OpenTableFile(const QString& path, TKindSource kinds = TKindSource::AllRows);

} // namespace orvoquery
