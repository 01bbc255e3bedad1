#include "child_process.h"
#include "disk_faults.h"
#include "shell/single_instance.h"
#include "ui_test_environment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace {

// Run in a second process by the test below: holds the lock until killed or
// until its input closes.
TEST(SingleInstance, DISABLED_HoldLock) {
    TSingleInstance instance;
    ASSERT_TRUE(instance.TryAcquire());
    std::cout << "locked" << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

TEST(SingleInstance, LiveOwnerRefusesHoweverOldItsLockAndAKilledOneDoesNot) {
    UiTestEnvironment environment;
    EXPECT_EQ(TSingleInstance::LockFileName(),
              environment.RuntimeDir() + QStringLiteral("/veTAKAppMutex.lock"));

    // Its input stays open, so it holds the lock until killed.
    ChildProcess owner(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=SingleInstance.DISABLED_HoldLock")},
                       {ChildProcess::Output::Captured, true});
    ASSERT_TRUE(owner.Started()) << owner.StartError().toStdString();
    ASSERT_TRUE(owner.WaitForLine("locked", 10000)) << owner.Output().toStdString();

    TSingleInstance second;
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_EQ(second.RefusalReason(), QString::fromUtf8(TSingleInstance::RefusalText));

    // Older than any stale time, but its owner still runs.
    QFile lock(TSingleInstance::LockFileName());
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        lock.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
    lock.close();
    EXPECT_FALSE(second.TryAcquire());

    owner.Kill();
    EXPECT_TRUE(QFile::exists(TSingleInstance::LockFileName()));
    EXPECT_TRUE(second.TryAcquire());
}

TEST(SingleInstance, WithoutRuntimeFolderTheLockGoesToTemp) {
    UiTestEnvironment environment;
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(TSingleInstance::LockFileName(), environment.TempDir() + QStringLiteral("/veTAKAppMutex.lock"));
    TSingleInstance first;
    EXPECT_TRUE(first.TryAcquire());
    TSingleInstance second;
    EXPECT_FALSE(second.TryAcquire());
}

// A folder that takes no lock file is no other program: the refusal says
// which file could not be made instead of blaming a running veTAK.
TEST(SingleInstance, AnUnwritableFolderIsNotTakenForARunningProgram) {
    UiTestEnvironment environment;
    const std::unique_ptr<DiskFault> readOnly = DiskFault::ReadOnly(environment.RuntimeDir());
    TSingleInstance instance;
    ASSERT_FALSE(instance.TryAcquire());
    const QString reason = instance.RefusalReason();
    EXPECT_TRUE(reason.startsWith(QStringLiteral("Die Sperrdatei \"%1\" kann nicht angelegt werden.")
                                      .arg(TSingleInstance::LockFileName())))
        << reason.toStdString();
    EXPECT_FALSE(reason.contains(QStringLiteral("Instanze")));
}

} // namespace
