#include "project/file_lock.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <tuple>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(FileLock, ReportsFilesOthersHoldOrWeMayNotWrite) {
    QTemporaryDir dir;
    const QString free = dir.filePath(QStringLiteral("frei.pdf"));
    const QString readOnly = dir.filePath(QStringLiteral("schreibgeschützt.pdf"));
    const QString held = dir.filePath(QStringLiteral("geöffnet.pdf"));
    const QString recordLocked = dir.filePath(QStringLiteral("gesperrt.pdf"));
    for (const QString &name : {free, readOnly, held, recordLocked}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF");
    }
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);

    // Other processes hold locks of both kinds while the test asks.
    QProcess holder;
    QProcess recordHolder;
    for (const auto &[process, call, file] :
         {std::tuple{&holder, "fcntl.flock(f,fcntl.LOCK_EX)", held},
          std::tuple{&recordHolder, "fcntl.lockf(f,fcntl.LOCK_EX)", recordLocked}}) {
        process->start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-c"),
                        QStringLiteral("import fcntl,sys,time\nf=open(sys.argv[1],'r+')\n%1\n"
                                       "print('ok',flush=True)\ntime.sleep(30)")
                            .arg(QString::fromLatin1(call)),
                        file});
        ASSERT_TRUE(process->waitForReadyRead(10000));
    }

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
    for (QProcess *process : {&holder, &recordHolder}) {
        process->kill();
        process->waitForFinished();
    }
    EXPECT_FALSE(IsFileLocked(held));
}

} // namespace
