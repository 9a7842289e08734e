#pragma once

#include <QString>

namespace orvoquery {

// Why Path cannot be reached, as a user reads it: empty when it is there
// (a file, a folder or anything else), "it does not exist" when nothing
// is, "permission denied" when a folder on the way may not be looked into.
// Qt's own checks answer "does not exist" to all of them alike.
QString PathProblem(const QString& path);

// The same, and "permission denied" also when what is there may not be
// read by this program.
QString ReadProblem(const QString& path);

// Whether nothing is at Path (rather than something out of reach).
bool PathIsMissing(const QString& path);

} // namespace orvoquery
