#include "streams/replacing_file.h"

#include "streams/ade_base.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

TReplacingFile::TReplacingFile(const QString &aTarget) : fTarget(QFileInfo(aTarget).absoluteFilePath()) {
    // A link is followed, so the file it names is replaced and the link stays.
    if (QFileInfo(fTarget).isSymLink())
        fTarget = QFileInfo(fTarget).symLinkTarget();
    const QFileInfo target(fTarget);
    if (target.exists() && !target.isFile())
        throw EADEError(
            QStringLiteral("\"%1\" ist keine Datei und kann nicht überschrieben werden!").arg(aTarget));
    const QString suffix = target.suffix().isEmpty() ? QString() : u'.' + target.suffix();
    QTemporaryFile reserve(target.absolutePath() + QStringLiteral("/.") + target.completeBaseName() +
                           QStringLiteral(".XXXXXX") + suffix);
    reserve.setAutoRemove(false);
    if (!reserve.open())
        throw EADEError(QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden: %2")
                            .arg(fTarget, reserve.errorString()));
    fTemporary = reserve.fileName();
}

TReplacingFile::~TReplacingFile() {
    if (!fCommitted)
        QFile::remove(fTemporary);
}

void TReplacingFile::Commit() {
    // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(QFile::encodeName(fTemporary).constData(), QFile::encodeName(fTarget).constData()) != 0)
        throw EADEError(QStringLiteral("Die Datei \"%1\" konnte nicht ersetzt werden: %2")
                            .arg(fTarget, QString::fromLocal8Bit(std::strerror(errno))));
    fCommitted = true;
}
