/*
 * Decides whether the user the program runs as may write a file. The file is checked first and
 * then the folder that holds its journal, and the first refusal found is turned into a kind of
 * write protection.
 */
#include "project/write_protection.h"

#include "files/file_paths.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The error of asking for the right to write aPath as the user the program
// runs as; 0 when it is granted.
int WriteDenial(const QString &aPath) {
    // AT_EACCESS checks with the effective user and group instead of the real ones, so the result
    // matches what an open for writing would get.
    return ::faccessat(AT_FDCWD, QFile::encodeName(aPath).constData(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

TWriteProtection ProtectionOf(int aError, bool aFolder) {
    switch (aError) {
    case EROFS:
        return TWriteProtection::ReadOnlyDisk;
    case EPERM:
        return aFolder ? TWriteProtection::FolderUnchangeable : TWriteProtection::FileUnchangeable;
    case EACCES:
        return aFolder ? TWriteProtection::FolderRights : TWriteProtection::FileRights;
    default:
        // Every other error, for example ENOENT for a file not yet created, counts as no
        // protection.
        return TWriteProtection::None;
    }
}

} // namespace

TWriteProtection WriteProtectionOf(const QString &aFile) {
    if (aFile.isEmpty())
        return TWriteProtection::None;
    const TWriteProtection file = ProtectionOf(WriteDenial(aFile), false);
    if (file != TWriteProtection::None)
        return file;
    // A writable or missing file is not enough: the folder of the file, found after following
    // links, must also let the journal be created there.
    return ProtectionOf(WriteDenial(JournalFolder(aFile)), true);
}

QString JournalFolder(const QString &aFile) {
    return QFileInfo(FollowLinks(aFile)).absolutePath();
}

bool RefusesWrites(const QString &aFile) {
    return WriteProtectionOf(aFile) != TWriteProtection::None;
}
