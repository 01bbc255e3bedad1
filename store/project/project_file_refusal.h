#pragma once

// Why a file cannot serve as a project file, found before SQLite touches it,
// and what a failure at opening a project means for the user.

#include <QString>

#include <exception>

// Empty when aFile may be opened or replaced as a project (an existing
// regular file that may be read, or a new name the system accepts);
// otherwise the German reason, naming the file: a name too long for the
// system, a folder or another special file (never opened: a pipe would
// block), a file that may not be read, the program's own projects database.
QString ProjectFileRefusal(const QString &aFile);

// The longest name a project file may have in aFolder: the file system's
// limit less the longest suffix SQLite adds for the files it makes beside it
// ("-journal").
qsizetype ProjectFileNameMaxBytes(const QString &aFolder);

// Empty when the name of aFile (or of the file a link leads to) leaves room
// for SQLite's files beside it; otherwise the German reason with the bytes
// the name has and may have. Looks at the file system only for its limit.
QString ProjectNameLengthRefusal(const QString &aFile);

// Empty when aFile may be opened and written as a project (a project is
// written already when it is opened, and is never opened only for reading);
// otherwise the German reason, naming the file: a ProjectNameLengthRefusal,
// a ProjectFileRefusal, or a write protection of the
// file or of its folder, where SQLite makes its journal.
QString ProjectChangeRefusal(const QString &aFile);

// The text the user reads when opening aFile as a project failed with
// aError: a write protection is told as found at opening, a stop through the
// wait dialog as the opening stopped; anything else as UserErrorText.
QString OpeningFailureText(const std::exception &aError, const QString &aFile);
