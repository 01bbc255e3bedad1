#pragma once

// The faults of a disk for tests: a small file system that fills up, and a
// folder that takes no writes. Both need the right to mount (root in CI);
// without it a read-only folder falls back to its permissions, and a full
// disk is not available (Mounted() false).

#include <QString>

#include <memory>

class DiskFault {
public:
    // A tmpfs of aBytes mounted on the existing folder aFolder.
    static std::unique_ptr<DiskFault> SmallDisk(const QString &aFolder, qint64 aBytes);
    // aFolder mounted read-only onto itself; without the right to mount,
    // its permissions take away writing (which the owner of the files keeps
    // only as root).
    static std::unique_ptr<DiskFault> ReadOnly(const QString &aFolder);
    // aFile marked unchangeable (the immutable attribute) while it stays
    // open elsewhere; null without the right to set it or on a file system
    // without it.
    static std::unique_ptr<DiskFault> Unchangeable(const QString &aFile);
    // Unmounts, or gives the folder its permissions or the file its attribute back.
    ~DiskFault();
    DiskFault(const DiskFault &) = delete;
    DiskFault &operator=(const DiskFault &) = delete;

    bool Mounted() const { return fMounted; }

private:
    explicit DiskFault(const QString &aFolder) : fFolder(aFolder) {}

    QString fFolder;
    bool fMounted = false;
    bool fChmodded = false;
    bool fUnchangeable = false;
    unsigned fMode = 0;
};
