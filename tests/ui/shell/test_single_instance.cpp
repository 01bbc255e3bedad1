#include "shell/single_instance.h"
#include "ui_test_environment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>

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

    QProcess owner;
    owner.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=SingleInstance.DISABLED_HoldLock")});
    ASSERT_TRUE(owner.waitForStarted());
    QByteArray output;
    while (!output.contains("locked") && owner.waitForReadyRead(10000))
        output += owner.readAllStandardOutput();
    ASSERT_TRUE(output.contains("locked")) << output.toStdString();

    TSingleInstance second;
    EXPECT_FALSE(second.TryAcquire());

    // Older than any stale time, but its owner still runs.
    QFile lock(TSingleInstance::LockFileName());
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        lock.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
    lock.close();
    EXPECT_FALSE(second.TryAcquire());

    owner.kill();
    ASSERT_TRUE(owner.waitForFinished());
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

} // namespace
