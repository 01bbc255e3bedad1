#include "project/write_protection.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <unistd.h>

bool RefusesWrites(const QString &aFile) {
    if (aFile.isEmpty())
        return false;
    for (const QString &path : {aFile, QFileInfo(aFile).absolutePath()})
        if (::access(QFile::encodeName(path).constData(), W_OK) != 0 &&
            (errno == EROFS || errno == EPERM || errno == EACCES))
            return true;
    return false;
}
