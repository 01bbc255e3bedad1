#include "child_process.h"
#include "project/early_writeback.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>

#include <gtest/gtest.h>

namespace {

// Whether another process can take a write lock on the file right now.
bool OthersCanLock(const QString &aFile) {
    const ChildRun probe =
        RunChild(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import fcntl,sys\nf=open(sys.argv[1],'r+')\n"
                                 "try:\n fcntl.lockf(f,fcntl.LOCK_EX|fcntl.LOCK_NB)\n print('free')\n"
                                 "except OSError:\n print('held')"),
                  aFile},
                 10000);
    EXPECT_TRUE(probe.Succeeded()) << probe.errors.toStdString();
    return probe.output.trimmed() == "free";
}

// The connection's locks on the project file outlive the write-out: a handle
// of the file opened and closed beside the connection's would drop them.
TEST(EarlyWriteback, LeavesTheLocksOfTheFileAlone) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("projekt.sdb"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(QByteArray(8192, 'x')), 8192);
    ASSERT_TRUE(file.flush());
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(file.handle(), F_SETLK, &lock), 0);
    ASSERT_FALSE(OthersCanLock(name));

    {
        const TEarlyWriteback writeback(name);
        writeback.Start();
    }
    EXPECT_FALSE(OthersCanLock(name));

    // A file no handle of this process holds is left to the commit.
    const TEarlyWriteback none(dir.filePath(QStringLiteral("fehlt.sdb")));
    none.Start();
}

} // namespace
