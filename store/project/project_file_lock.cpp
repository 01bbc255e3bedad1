#include "project/project_file_lock.h"

#include "project/storage_failure.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// SQLite's lock bytes end at 0x400001FF (pending, reserved and shared bytes
// from 1 GiB on); this byte is clear of them and of the file's pages alike.
constexpr off_t cLockByte = 0x40000400;

} // namespace

TProjectFileLock::~TProjectFileLock() {
    Release();
}

void TProjectFileLock::Acquire(const QString &aFileName) {
    Release();
    const QByteArray path = QFile::encodeName(aFileName);
    bool writable = true;
    int handle = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (handle < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        writable = false;
        handle = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (handle < 0)
        return;
    struct flock lock {};
    lock.l_type = writable ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = cLockByte;
    lock.l_len = 1;
    if (::fcntl(handle, F_OFD_SETLK, &lock) == 0) {
        fHandle = handle;
        return;
    }
    const int error = errno;
    ::close(handle);
    if (error == EAGAIN || error == EACCES)
        throw EStorageFailure(ProjectFileInUseText(aFileName));
}

void TProjectFileLock::Release() noexcept {
    if (fHandle < 0)
        return;
    ::close(fHandle);
    fHandle = -1;
}
