#pragma once

#include <QMap>
#include <QString>

// Changes to an alias file as a user's own text: a section is added at the
// end or taken out, and every other line (sections, comments, blank
// lines, their order) stays as it was. The new file replaces the old one
// only once it is complete, so a failure leaves the old one whole. A file
// that does not read as an alias file is not touched: its fault is raised.
class TAliasFile {
public:
    // Adds [Name] with its driver and parameters (path, host, ...). Raises
    // EDatabaseError for a name an alias cannot have or that the file
    // already holds, a driver the engine does not know, a password, or a
    // value of more than one line. Creates the file and its folder when
    // missing.
    static void Add(const QString& fileName, const QString& name, const QString& driver,
                    const QMap<QString, QString>& params);
    // Whether the file has a section [Name].
    static bool Holds(const QString& fileName, const QString& name);
    // Puts [NewName] with its driver and parameters in the place of [Name]
    // (its header and key lines; the comments around it stay). Raises as
    // Add does, and when the file holds no alias Name.
    static void Replace(const QString& fileName, const QString& name, const QString& newName, const QString& driver,
                        const QMap<QString, QString>& params);
    // The file's syntax, shared with the session that reads it: whether a
    // line is a comment (";" or "#" first), and whether it opens section
    // [Name] (Name then holds the name, blanks around it dropped).
    static bool IsComment(const QString& line);
    static bool IsSection(const QString& line, QString& name);

    // Whether aliases of Driver name a file or folder (path=) rather than a
    // server.
    static bool NeedsPath(const QString& driver);
    // Typed, a path as an alias keeps it: absolute (a relative one taken
    // from the working directory, where the user typed it, not from the
    // alias file's folder) and, for a folder of table files, ending in "/".
    static QString PathParam(const QString& driver, const QString& typed);

    // Takes [Name] and its lines out, with the comment lines right above
    // it (unless they begin the file); those right above the next section
    // stay with that one. Raises when the file holds no such alias.
    static void Remove(const QString& fileName, const QString& name);
};
