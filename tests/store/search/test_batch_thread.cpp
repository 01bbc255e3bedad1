// The helper thread of a search: every job handed over runs once and is done
// when Wait returns, whether the owner comes back before the job ends or long
// after, and whether the helper was still watching for work or asleep; each
// part of a shared job is done once.

#include "search/batch_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using std::chrono::microseconds;

TEST(BatchThread, EveryJobRunsOnceAndIsDoneWhenWaitReturns) {
    struct TShape {
        const char *Name;
        microseconds Job;   // how long a job runs
        microseconds Owner; // how long the owner works meanwhile
        microseconds Gap;   // between Wait and the next Start
    };
    const TShape shapes[] = {
        {"back to back", microseconds(0), microseconds(0), microseconds(0)},
        {"owner waits for a long job", microseconds(2000), microseconds(0), microseconds(0)},
        {"job done before the owner waits", microseconds(0), microseconds(2000), microseconds(0)},
        {"helper asleep between jobs", microseconds(0), microseconds(0), microseconds(2000)},
    };
    for (const TShape &shape : shapes) {
        SCOPED_TRACE(shape.Name);
        TBatchThread helper;
        int runs = 0;
        bool inJob = false;
        const std::function<void()> job = [&] {
            inJob = true;
            std::this_thread::sleep_for(shape.Job);
            ++runs;
            inJob = false;
        };
        for (int cycle = 1; cycle <= 30; ++cycle) {
            helper.Start(job);
            std::this_thread::sleep_for(shape.Owner);
            helper.Wait();
            ASSERT_EQ(runs, cycle);
            ASSERT_FALSE(inJob);
            std::this_thread::sleep_for(shape.Gap);
        }
    }
}

TEST(BatchThread, SharedJobDoesEachPartOnceWhoeverTakesIt) {
    constexpr int cParts = 5000;
    std::vector<std::atomic<int>> done(cParts);
    std::atomic<int> next{0};
    const std::function<void()> job = [&] {
        for (int part = next++; part < cParts; part = next++)
            ++done[std::size_t(part)];
    };
    TBatchThread helper;
    // The owner comes back at once (it takes the job alone or shares it) or
    // after the helper has done it all.
    for (const microseconds owner : {microseconds(0), microseconds(3000)}) {
        for (int cycle = 1; cycle <= 30; ++cycle) {
            next = 0;
            for (std::atomic<int> &part : done)
                part = 0;
            helper.StartShared(job);
            std::this_thread::sleep_for(owner);
            helper.Wait();
            int once = 0;
            for (const std::atomic<int> &part : done)
                once += part == 1 ? 1 : 0;
            ASSERT_EQ(once, cParts) << "cycle " << cycle;
        }
    }
}

TEST(BatchThread, ErrorOfAJobReachesWaitOnceAndTheNextJobRuns) {
    TBatchThread helper;
    const std::function<void()> failing = [] { throw std::runtime_error("Vergleich fehlgeschlagen"); };
    int runs = 0;
    const std::function<void()> working = [&] { ++runs; };
    helper.Start(failing);
    EXPECT_THROW(helper.Wait(), std::runtime_error);
    helper.Start(working);
    EXPECT_NO_THROW(helper.Wait());
    EXPECT_EQ(runs, 1);
}

} // namespace
