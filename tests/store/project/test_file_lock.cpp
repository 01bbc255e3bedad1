/*
 * Checks IsFileLocked against six kinds of path: missing, free, read-only, a folder, one held with
 * flock and one held with a POSIX record lock. Two Python child processes take the two locks, and
 * the test waits for each to print "ok" before it asks. A read-only file counts as locked unless
 * the test runs as root. After the holders are killed, the flock-held file reads as free again.
 */
#include "child_process.h"
#include "project/file_lock.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(FileLock, ReportsFilesOthersHoldOrWeMayNotWrite) {
    QTemporaryDir dir;
    const QString free = dir.filePath(QStringLiteral("frei.pdf"));
    const QString readOnly = dir.filePath(QStringLiteral("schreibgeschützt.pdf"));
    const QString held = dir.filePath(QStringLiteral("geöffnet.pdf"));
    const QString recordLocked = dir.filePath(QStringLiteral("gesperrt.pdf"));
    // Each file is created with a few bytes, then one is made readable by its owner only.
    for (const QString &name : {free, readOnly, held, recordLocked}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF");
    }
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);

    // Other processes hold locks of both kinds while the test asks.
    const auto hold = [](const char *aCall, const QString &aFile) {
        return std::make_unique<ChildProcess>(
            QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("import fcntl,sys,time\nf=open(sys.argv[1],'r+')\n%1\n"
                                       "print('ok',flush=True)\ntime.sleep(30)")
                            .arg(QString::fromLatin1(aCall)),
                        aFile});
    };
    const std::unique_ptr<ChildProcess> holders[] = {hold("fcntl.flock(f,fcntl.LOCK_EX)", held),
                                                     hold("fcntl.lockf(f,fcntl.LOCK_EX)", recordLocked)};
    // Waits up to 10 seconds for each holder, so no case is asked before its lock is taken.
    for (const auto &holder : holders)
        ASSERT_TRUE(holder->WaitForLine("ok", 10000)) << holder->Errors().toStdString();

    struct Case {
        const char *name;
        QString file;
        bool locked;
    };
    const bool root = geteuid() == 0; // root may write a read-only file
    const Case cases[] = {
        {"missing", dir.filePath(QStringLiteral("fehlt.pdf")), false},
        {"free", free, false},
        {"read-only", readOnly, !root},
        {"a folder", dir.path(), true},
        {"flock held by another process", held, true},
        {"record lock held by another process", recordLocked, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsFileLocked(c.file), c.locked);
    }
    // Killing the holders releases their locks, and only the flock file is checked afterwards.
    for (const auto &holder : holders)
        holder->Kill();
    EXPECT_FALSE(IsFileLocked(held));
}

} // namespace
