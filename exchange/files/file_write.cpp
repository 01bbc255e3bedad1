#include "files/file_write.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int OpenForWriting(const QString &aFilename, QFile &aFile) {
    const int fd =
        ::open(QFile::encodeName(aFilename).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return errno;
    struct stat info {};
    int error = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (error == 0 && !S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode))
        error = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
    // Emptied only now that it is known to be a plain file.
    if (error == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0)
        error = errno;
    if (error == 0 && ::fcntl(fd, F_SETFL, 0) != 0)
        error = errno;
    if (error == 0 &&
        !aFile.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        error = EBADF;
    if (error != 0)
        ::close(fd);
    return error;
}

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
