/*
 * Measures names in the platform's file-name encoding, finds the name and path byte limits,
 * shortens names to fit, and follows symbolic links.
 */
#include "files/file_paths.h"

#include <QFile>
#include <QFileInfo>

#include <climits>

#include <unistd.h>

qsizetype NativeBytes(const QString &aName) {
    return QFile::encodeName(aName).size();
}

qsizetype NameMaxBytes(const QString &aFolder) {
    QString folder = QFileInfo(aFolder).absoluteFilePath();
    for (;;) {
        // pathconf fails for a folder that does not exist yet, so the loop asks each parent in
        // turn and falls back to NAME_MAX at the root.
        const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
        if (limit > 0)
            return qsizetype(limit);
        const QString above = QFileInfo(folder).path();
        if (above == folder)
            return NAME_MAX;
        folder = above;
    }
}

qsizetype PathMaxBytes() {
    return PATH_MAX - 1;
}

QString LeftBytes(const QString &aName, qsizetype aBytes) {
    QString name = aName;
    while (!name.isEmpty() && NativeBytes(name) > aBytes)
        name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
    return name;
}

namespace {

constexpr int cMaxLinks = 40;

} // namespace

QString FollowLinks(const QString &aPath) {
    QString path = QFileInfo(aPath).absoluteFilePath();
    // Stops after 40 hops, so a cycle ends still on a link, which is what LinksLoop detects.
    for (int hops = 0; hops < cMaxLinks && QFileInfo(path).isSymLink(); ++hops)
        path = QFileInfo(path).symLinkTarget();
    return path;
}

bool LinksLoop(const QString &aPath) {
    return QFileInfo(FollowLinks(aPath)).isSymLink();
}
