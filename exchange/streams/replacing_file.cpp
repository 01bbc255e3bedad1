#include "streams/replacing_file.h"

#include "streams/ade_base.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

[[noreturn]] void CannotCreate(const QString &aTarget, const QString &aReason) {
    throw EADEError(QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden: %2").arg(aTarget, aReason));
}

QFile::Permissions NewFilePermissions() {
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

TReplacingFile::TReplacingFile(const QString &aTarget) : fTarget(QFileInfo(aTarget).absoluteFilePath()) {
    // A link is followed, so the file it names is replaced and the link stays.
    if (QFileInfo(fTarget).isSymLink())
        fTarget = QFileInfo(fTarget).symLinkTarget();
    const QFileInfo target(fTarget);
    if (target.exists() && !target.isFile())
        CannotCreate(aTarget, QStringLiteral("Das Ziel ist keine Datei."));
    if (target.exists() && !target.isWritable())
        CannotCreate(aTarget, QStringLiteral("Die vorhandene Datei ist schreibgeschützt."));
    const QString suffix = target.suffix().isEmpty() ? QString() : u'.' + target.suffix();
    QTemporaryFile reserve(target.absolutePath() + QStringLiteral("/.") + target.completeBaseName() +
                           QStringLiteral(".XXXXXX") + suffix);
    reserve.setAutoRemove(false);
    if (!reserve.open())
        CannotCreate(aTarget, reserve.errorString());
    fTemporary = reserve.fileName();
}

TReplacingFile::~TReplacingFile() {
    if (!fCommitted)
        QFile::remove(fTemporary);
}

QString TReplacingFile::Folder() const {
    return QFileInfo(fTarget).absolutePath();
}

void TReplacingFile::Commit() {
    const QFileInfo target(fTarget);
    QFile::setPermissions(fTemporary, target.exists() ? target.permissions() : NewFilePermissions());
    // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(QFile::encodeName(fTemporary).constData(), QFile::encodeName(fTarget).constData()) != 0)
        CannotCreate(fTarget, QString::fromLocal8Bit(std::strerror(errno)));
    fCommitted = true;
}
