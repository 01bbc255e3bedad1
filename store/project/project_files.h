#pragma once

// The project files themselves: where a new project's file goes, the name a
// copy is offered under, copying and deleting a project file with what
// belongs to it.

#include <QString>

// $XDG_DATA_HOME/veTAK/Database: where projects go by default.
QString ProjectsFolder();

// aText on one line, as a project name is listed and a line logged: control
// characters (line breaks, tabs) become spaces, runs of blanks one, trimmed.
QString SingleLineText(QString aText);

// The file name that follows a typed project name: the plain name with
// ".sdb", without path separators, ".." and leading dots, so a name can never
// leave the projects folder nor make a hidden file. Empty when nothing of the
// name is left.
QString ProjectFileNameFromName(const QString &aProjectName);

// Why aFileName (a file name without folder) cannot name a project file:
// hidden (a leading dot) or holding control characters; empty when it can.
QString UnfitFileNameText(const QString &aFileName);

// The project file for the text of the file field: trimmed, ".sdb" appended
// unless it ends exactly in ".sdb", and a file without folder or with a
// relative folder placed under the projects folder.
QString CompleteProjectFileName(const QString &aFileText);

// The first of <folder>/<base>1<ext> ... <base>999<ext> that does not exist
// beside aSource; the one with 999 when all do. The base is cut where the name
// would pass ProjectFileNameMaxBytes.
QString ProposeCopyFileName(const QString &aSource);

// Whether two names denote the same file (also through links or "..").
bool SameProjectFile(const QString &aFirst, const QString &aSecond);

// Copies the project file aSource to aTarget through SQLite's backup
// interface, so a transaction of another program is never copied half. The
// copy is written under a temporary name beside aTarget and renamed over it at
// the end: a failure leaves aTarget as it was and no partial file. Raises
// when aTarget is aSource, and with the reason on any failure.
void CopyProjectFile(const QString &aSource, const QString &aTarget);

// Deletes a project file with its journal, WAL and shared-memory side files
// and its sort database ("<base>.tmp" beside it and aSortDatabase, when given).
// Raises "Datenbank ist noch geöffnet, löschen ist zur Zeit nicht möglich."
// and deletes nothing when another program holds the file or it cannot be
// deleted. A missing file is no error.
void DeleteProjectFile(const QString &aFile, const QString &aSortDatabase = QString());

inline constexpr const char *cProjectInUseText =
    "Datenbank ist noch geöffnet, löschen ist zur Zeit nicht möglich.";
