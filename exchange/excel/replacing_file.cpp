/*
 * Replaces a file only once its new content is complete. The constructor checks the target and
 * reserves a hidden temporary name in the same folder, and the caller writes to that path. Commit
 * then gives the temporary file the right permissions and renames it over the target; until Commit
 * succeeds, the temporary file goes away with the object.
 */
#include "excel/replacing_file.h"

#include "streams/ade_base.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

[[noreturn]] void CannotCreate(const QString &aTarget, const QString &aReason) {
    throw EADEError(QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden: %2").arg(aTarget, aReason));
}

QFile::Permissions NewFilePermissions() {
    // The umask can only be read by setting it, so it is set to 0 and at once put back; with a
    // mask of 022 the mode is 0644, which gives owner read and write and read for group and
    // others.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFile::Permissions permissions;
    const std::pair<mode_t, QFile::Permission> bits[] = {
        {S_IRUSR, QFile::ReadOwner},  {S_IWUSR, QFile::WriteOwner}, {S_IRGRP, QFile::ReadGroup},
        {S_IWGRP, QFile::WriteGroup}, {S_IROTH, QFile::ReadOther},  {S_IWOTH, QFile::WriteOther}};
    for (const auto &[bit, permission] : bits)
        if (mode & bit)
            permissions |= permission;
    return permissions;
}

} // namespace

TReplacingFile::TReplacingFile(const QString &aTarget) : fTarget(aTarget) {
    const QFileInfo target(aTarget);
    if (target.exists() && (!target.isFile() || !target.isWritable()))
        CannotCreate(aTarget, QStringLiteral("Die vorhandene Datei ist schreibgeschützt."));
    // Same folder as the target, so that the rename in Commit stays within one file system.
    fTemp.setFileTemplate(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!fTemp.open())
        CannotCreate(aTarget, fTemp.errorString());
    fTemp.close();
}

QString TReplacingFile::Folder() const {
    return QFileInfo(fTarget).absolutePath();
}

void TReplacingFile::Commit() {
    const QFileInfo target(fTarget);
    fTemp.setPermissions(target.exists() ? target.permissions() : NewFilePermissions());
    if (std::rename(QFile::encodeName(fTemp.fileName()).constData(),
                    QFile::encodeName(fTarget).constData()) != 0)
        CannotCreate(fTarget, QString::fromLocal8Bit(std::strerror(errno)));
    fTemp.setAutoRemove(false);
}
