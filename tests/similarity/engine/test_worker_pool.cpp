// ctest-labels: threads
// The worker pool hands every block of a round to exactly one thread, also
// when a worker stalls or wakes late and when the caller takes blocks itself,
// and keeps the first failure of a round.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/worker_pool.h"

namespace vetak::sim {
namespace {

// A small number per thread, so that tests can tell who ran a block.
int thread_number() {
    static std::atomic<int> next{1};
    thread_local const int number = next.fetch_add(1);
    return number;
}

// Who ran each block of the current round, and how often.
class block_log {
public:
    block_log(unsigned shares, unsigned blocks)
        : fBlocks(blocks), fRuns(new std::atomic<int>[shares * blocks]),
          fBy(new std::atomic<int>[shares * blocks]), fSize(shares * blocks) {
        clear();
    }
    void clear() {
        for (unsigned k = 0; k < fSize; ++k) {
            fRuns[k] = 0;
            fBy[k] = 0;
        }
    }
    void ran(unsigned share, unsigned block) {
        fRuns[share * fBlocks + block].fetch_add(1);
        fBy[share * fBlocks + block].store(thread_number());
    }
    int runs(unsigned share, unsigned block) const { return fRuns[share * fBlocks + block].load(); }
    int by(unsigned share, unsigned block) const { return fBy[share * fBlocks + block].load(); }

private:
    unsigned fBlocks;
    std::unique_ptr<std::atomic<int>[]> fRuns;
    std::unique_ptr<std::atomic<int>[]> fBy;
    unsigned fSize;
};

TEST(WorkerPool, EveryBlockOfEveryRoundRunsExactlyOnce) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    struct shape {
        unsigned workers;
        unsigned blocks;
    };
    // 2 x cores + 1 workers: more threads than cores.
    const shape shapes[] = {{1, 1}, {1, 16}, {3, 5}, {8, 1}, {8, 16}, {2 * cores + 1, 3}};
    for (const shape &s : shapes) {
        SCOPED_TRACE(::testing::Message() << s.workers << " workers, " << s.blocks << " blocks");
        block_log log(s.workers, s.blocks);
        std::atomic<bool> wrongArguments{false};
        std::atomic<bool> quit{false};
        worker_pool pool(quit);
        ASSERT_TRUE(
            pool.start(s.workers, [&](unsigned share, unsigned shares, unsigned block, unsigned blocks) {
                if (shares != s.workers || blocks != s.blocks || share >= shares || block >= blocks) {
                    wrongArguments = true;
                    return 0;
                }
                log.ran(share, block);
                return 0;
            }));
        for (int round = 0; round < 50; ++round) {
            log.clear();
            ASSERT_EQ(pool.run_round(s.blocks), 0);
            for (unsigned share = 0; share < s.workers; ++share) {
                for (unsigned block = 0; block < s.blocks; ++block) {
                    ASSERT_EQ(log.runs(share, block), 1)
                        << "share " << share << ", block " << block << ", round " << round;
                }
            }
        }
        EXPECT_FALSE(wrongArguments);
        pool.stop();
    }
}

TEST(WorkerPool, LateWorkersTakeOnlyBlocksOfTheRoundThatRuns) {
    // A round ends with its last block, while some workers may not even have
    // woken for it: when they do, rounds later, they must run the blocks of
    // that round with its own block count, each once, and none of a round
    // that is over. Rounds of few and of many blocks follow each other.
    constexpr unsigned workers = 6;
    constexpr unsigned most_blocks = 16;
    block_log log(workers, most_blocks);
    std::atomic<unsigned> roundBlocks{0};
    std::atomic<bool> wrongArguments{false};
    std::atomic<bool> quit{false};
    worker_pool pool(quit);
    ASSERT_TRUE(pool.start(workers, [&](unsigned share, unsigned shares, unsigned block, unsigned blocks) {
        if (shares != workers || blocks != roundBlocks.load() || block >= blocks) {
            wrongArguments = true;
            return 0;
        }
        log.ran(share, block);
        return 0;
    }));
    for (unsigned round = 0; round < 400; ++round) {
        const unsigned blocks = round % 3 == 0 ? most_blocks : 1 + round % 2;
        log.clear();
        roundBlocks = blocks;
        ASSERT_EQ(pool.run_round(blocks), 0);
        for (unsigned share = 0; share < workers; ++share) {
            for (unsigned block = 0; block < most_blocks; ++block) {
                ASSERT_EQ(log.runs(share, block), block < blocks ? 1 : 0)
                    << "share " << share << ", block " << block << ", round " << round;
            }
        }
        // Now and then a pause longer than the spin, so that workers sleep.
        if (round % 50 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    EXPECT_FALSE(wrongArguments);
    pool.stop();
}

TEST(WorkerPool, OthersTakeOverTheBlocksOfAStalledWorker) {
    constexpr unsigned workers = 4;
    constexpr unsigned blocks = 8;
    block_log log(workers, blocks);
    std::atomic<bool> quit{false};
    worker_pool pool(quit);
    // The first block of share 0 is claimed first; whoever runs it stalls
    // until the other blocks of share 0 are done, which only other threads can
    // do (or gives up after a time no healthy round comes near).
    std::atomic<int> othersDone{0};
    ASSERT_TRUE(pool.start(workers, [&](unsigned share, unsigned, unsigned block, unsigned) {
        log.ran(share, block);
        if (share == 0 && block == 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (othersDone.load() < static_cast<int>(blocks) - 1 &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        } else if (share == 0) {
            othersDone.fetch_add(1);
        }
        return 0;
    }));
    ASSERT_EQ(pool.run_round(blocks), 0);
    const int stalled = log.by(0, 0);
    for (unsigned block = 0; block < blocks; ++block) {
        EXPECT_EQ(log.runs(0, block), 1);
        if (block > 0) {
            EXPECT_NE(log.by(0, block), stalled) << "block " << block << " waited for the stalled worker";
        }
    }
}

TEST(WorkerPool, RoundKeepsItsFirstFailure) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (const unsigned workers : {1u, 3u, cores + 1}) {
        SCOPED_TRACE(::testing::Message() << workers << " workers");
        std::atomic<int> failing{-1}; // the share whose block 1 fails this round
        std::atomic<bool> throwing{false};
        std::atomic<bool> quit{false};
        worker_pool pool(quit);
        ASSERT_TRUE(pool.start(workers, [&](unsigned share, unsigned, unsigned block, unsigned) -> int {
            if (static_cast<int>(share) != failing.load() || block != 1) {
                return 0;
            }
            if (throwing) {
                throw std::runtime_error("block failed");
            }
            return 7;
        }));
        failing = static_cast<int>(workers - 1);
        EXPECT_EQ(pool.run_round(4), 7);
        failing = -1;
        EXPECT_EQ(pool.run_round(4), 0) << "a failure outlived its round";
        failing = 0;
        throwing = true;
        EXPECT_EQ(pool.run_round(4), -1);
        pool.stop();
    }
}

TEST(WorkerPool, RoundsOfDifferentWidthsTakeTurns) {
    // One pool serves rounds of fewer shares than workers between full ones:
    // back to back, and with pauses longer than the workers spin. A worker
    // without a share must neither run a block nor miss the next full round.
    struct turn_shape {
        const char *name;
        std::chrono::microseconds block; // how long a block of the narrow round takes
        std::chrono::microseconds pause; // between two rounds
    };
    const turn_shape shapes[] = {
        {"back to back", std::chrono::microseconds(0), std::chrono::microseconds(0)},
        {"long narrow rounds", std::chrono::microseconds(3000), std::chrono::microseconds(0)},
        {"idle longer than the spin", std::chrono::microseconds(0), std::chrono::microseconds(3000)},
    };
    constexpr unsigned workers = 4;
    constexpr unsigned narrow = 2;
    constexpr unsigned blocks = 4;
    for (const turn_shape &t : shapes) {
        SCOPED_TRACE(t.name);
        block_log log(workers, blocks);
        std::atomic<bool> quit{false};
        std::atomic<bool> narrowRound{false};
        std::atomic<int> wrongShares{0};
        worker_pool pool(quit);
        ASSERT_TRUE(pool.start(workers, [&](unsigned share, unsigned shares, unsigned block, unsigned) {
            if (shares != (narrowRound.load() ? narrow : workers)) {
                wrongShares.fetch_add(1);
            }
            log.ran(share, block);
            if (narrowRound.load()) {
                std::this_thread::sleep_for(t.block);
            }
            return 0;
        }));
        for (int turn = 0; turn < 20; ++turn) {
            for (const bool isNarrow : {true, false}) {
                log.clear();
                narrowRound.store(isNarrow);
                const unsigned shares = isNarrow ? narrow : workers;
                ASSERT_EQ(pool.run_round(blocks, shares), 0);
                std::this_thread::sleep_for(t.pause);
                for (unsigned share = 0; share < workers; ++share) {
                    for (unsigned block = 0; block < blocks; ++block) {
                        ASSERT_EQ(log.runs(share, block), share < shares ? 1 : 0)
                            << "turn " << turn << (isNarrow ? ", narrow round" : ", full round");
                    }
                }
            }
        }
        EXPECT_EQ(wrongShares.load(), 0);
        pool.stop();
    }
}

} // namespace
} // namespace vetak::sim
