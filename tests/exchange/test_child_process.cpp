// ctest-labels: threads
// The tests' child processes: what callers rely on, and that starting one
// leaves ThreadSanitizer's view of this process's threads intact (after a
// child started by a vfork-like clone it saw no ordering in the main
// thread's atomics and locks and reported every hand-over).
#include "child_process.h"

#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(ChildProcess, RunsToTheEndWithOutputErrorsAndExitCode) {
    struct Case {
        const char *script;
        int exitCode;
        QByteArray output;
        QByteArray errors;
    } const cases[] = {
        {"printf 'eins\\nzwei\\n'", 0, "eins\nzwei\n", ""},
        {"echo kaputt >&2; exit 3", 3, "", "kaputt\n"},
        // More than a pipe holds on both channels at once.
        {"head -c 200000 /dev/zero; head -c 200000 /dev/zero >&2", 0, QByteArray(200000, '\0'),
         QByteArray(200000, '\0')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        const ChildRun run =
            RunChild(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromUtf8(c.script)}, 30000);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.errors, c.errors);
    }
}

TEST(ChildProcess, AMissingProgramSaysWhy) {
    ChildProcess child(QStringLiteral("/nicht/da"), {});
    EXPECT_FALSE(child.Started());
    EXPECT_TRUE(child.StartError().contains(QStringLiteral("/nicht/da")));
    EXPECT_FALSE(child.Finish(1000));
    EXPECT_FALSE(RunChild(QStringLiteral("/nicht/da"), {}, 1000).Succeeded());
}

TEST(ChildProcess, TalksOverItsInputAndWaitsForALine) {
    ChildProcess child(QStringLiteral("sh"),
                       {QStringLiteral("-c"), QStringLiteral("while read l; do echo \"<$l>\"; done")},
                       {ChildProcess::Output::Captured, true});
    ASSERT_TRUE(child.Write("a\nb\n"));
    EXPECT_TRUE(child.WaitForLine("<b>", 10000));
    // Lines already passed are not found again; the end of the input ends the child.
    EXPECT_TRUE(child.Finish(10000));
    EXPECT_TRUE(child.Succeeded());
    EXPECT_EQ(child.Output(), "<a>\n<b>\n");
    EXPECT_FALSE(child.WaitForLine("<a>", 1000));
}

TEST(ChildProcess, OneThatOverrunsOrIsKilledEndsBySignal) {
    ChildProcess slow(QStringLiteral("sleep"), {QStringLiteral("30")});
    EXPECT_FALSE(slow.WaitForLine("nie", 100));
    EXPECT_FALSE(slow.Finish(200));
    EXPECT_FALSE(slow.Running());
    EXPECT_FALSE(slow.NormalExit());

    ChildProcess killed(QStringLiteral("sleep"), {QStringLiteral("30")});
    killed.Kill();
    EXPECT_FALSE(killed.Running());
    EXPECT_EQ(killed.ExitCode(), -1);
    // A line that never comes from a child that ended is not waited for: with
    // no end to the wait, only the closed output can end it.
    ChildProcess quiet(QStringLiteral("true"), {});
    EXPECT_FALSE(quiet.WaitForLine("nie", std::numeric_limits<int>::max()));
}

// Run under ThreadSanitizer, a report here fails the test.
TEST(ChildProcess, AfterAChildTheMainThreadStillHandsValuesOver) {
    ASSERT_TRUE(RunChild(QStringLiteral("true"), {}, 10000).Succeeded());

    long value = 0;
    std::atomic<bool> published{false};
    std::thread reader([&] {
        while (!published.load(std::memory_order_acquire))
            std::this_thread::yield();
        EXPECT_EQ(value, 42);
    });
    value = 42;
    published.store(true, std::memory_order_release);
    reader.join();

    std::mutex mutex;
    std::condition_variable changed;
    bool ready = false;
    std::thread waiter([&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return ready; });
        EXPECT_EQ(value, 43);
    });
    {
        const std::lock_guard lock(mutex);
        value = 43;
        ready = true;
    }
    changed.notify_one();
    waiter.join();
}

} // namespace
