#pragma once

#include <QString>

// What keeps the user from changing a file: its rights, its disk mounted
// read-only, the unchangeable (immutable) attribute, each either of the file
// itself or of its folder, where SQLite makes its journal beside the file.
enum class TWriteProtection {
    None,
    FileRights,
    FolderRights,
    ReadOnlyDisk,
    FileUnchangeable,
    FolderUnchangeable,
};

// The protection the system reports for writing aFile (when it exists) and
// for making files in its JournalFolder; None for a file that is merely missing, a
// missing folder or a disk that failed.
TWriteProtection WriteProtectionOf(const QString &aFile);

// The folder where SQLite makes aFile's journal: that of the file a link
// leads to.
QString JournalFolder(const QString &aFile);

// Whether the system refuses writes to aFile or to its folder for a write
// protection.
bool RefusesWrites(const QString &aFile);
