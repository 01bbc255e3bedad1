#include "streams/file_write.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int WriteFully(int aHandle, const char *aData, qsizetype aSize) {
    while (aSize > 0) {
        const ssize_t written = ::write(aHandle, aData, size_t(aSize));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        // No byte taken and no reason given: only a full disk does that.
        if (written == 0)
            return ENOSPC;
        aData += written;
        aSize -= written;
    }
    return 0;
}

int WriteWholeFile(const QString &aFilename, QByteArrayView aData) {
    const int fd =
        ::open(QFile::encodeName(aFilename).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int error = WriteFully(fd, aData.data(), aData.size());
    // Some file systems (NFS, a quota checked late) report only when closing.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}
