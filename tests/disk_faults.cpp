/*
 * Sets up a disk fault for a test: a size-limited tmpfs mounted over a folder, a read-only folder,
 * or a file with the immutable flag. fMounted, fChmodded and fUnchangeable record which changes
 * took effect, and the destructor reverts only those.
 */
#include "disk_faults.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<DiskFault> DiskFault::SmallDisk(const QString &aFolder, qint64 aBytes) {
    std::unique_ptr<DiskFault> fault(new DiskFault(aFolder));
    const QByteArray options = "size=" + QByteArray::number(aBytes);
    // When the mount fails fMounted stays false, and the fault that is still returned changes
    // nothing.
    fault->fMounted =
        ::mount("tmpfs", QFile::encodeName(aFolder).constData(), "tmpfs", 0, options.constData()) == 0;
    return fault;
}

std::unique_ptr<DiskFault> DiskFault::ReadOnly(const QString &aFolder) {
    std::unique_ptr<DiskFault> fault(new DiskFault(aFolder));
    const QByteArray folder = QFile::encodeName(aFolder);
    if (::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) == 0) {
        fault->fMounted = true;
        if (::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
            return fault;
    }
    // Fallback when the bind mount cannot be made read-only. Mode 0555 removes write permission
    // and the old permission bits are kept for the destructor; a bind mount already made stays
    // recorded in fMounted.
    struct stat info {};
    if (::stat(folder.constData(), &info) == 0 && ::chmod(folder.constData(), 0555) == 0) {
        fault->fChmodded = true;
        fault->fMode = info.st_mode & 07777;
    }
    return fault;
}

namespace {

bool SetUnchangeable(const QByteArray &aFile, bool aOn) {
    const int fd = ::open(aFile.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = aOn ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

std::unique_ptr<DiskFault> DiskFault::Unchangeable(const QString &aFile) {
    std::unique_ptr<DiskFault> fault(new DiskFault(aFile));
    fault->fUnchangeable = SetUnchangeable(QFile::encodeName(aFile), true);
    // Unlike the other factories, a failure here gives nullptr rather than a fault that does
    // nothing.
    if (!fault->fUnchangeable)
        return nullptr;
    return fault;
}

DiskFault::~DiskFault() {
    const QByteArray folder = QFile::encodeName(fFolder);
    if (fUnchangeable)
        SetUnchangeable(folder, false);
    if (fMounted)
        ::umount2(folder.constData(), MNT_DETACH);
    if (fChmodded)
        ::chmod(folder.constData(), fMode);
}
