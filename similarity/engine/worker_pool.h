#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace vetak::sim {

// A fixed set of threads that sleep between rounds and are woken together for
// one round of work. The caller hands out a round and waits until all of its
// work is done; the threads are started once and live until stop().
//
// A round's work is one share per worker, each cut into blocks. A worker does
// the blocks of its own share first, then takes blocks of shares still open:
// a worker that starts late or loses its core for a while then holds up no
// one. The caller takes blocks as well. Every block is done by exactly one
// thread.
//
// A round is over when its last block is done, not when every worker has
// looked in: on a busy machine a woken worker may wait milliseconds for a
// core, and the others have long done its share by then. A block is claimed
// from its share's counter, which holds the share's block count as well, so
// a worker that comes late finds nothing left to claim, or claims a block
// of the round that runs by then.
//
// Waiting is a short spin on the round number (or the count of done blocks,
// for the caller), then sleep on it (atomic wait): one wake-up call wakes
// every worker, and a number nobody sleeps on costs no system call. The spin
// never yields: threads that keep yielding on a full machine take the cores
// of those with work.
//
// A round may use fewer shares than there are workers: the workers without a
// share sit it out, so that one set of threads can serve rounds of different
// widths and stays awake from one round to the next.
class worker_pool {
public:
    // One block of a round: block (of blocks) of the share (of shares) that
    // belongs to the worker with that index. A non-zero return is kept as the
    // round's result (the first one wins).
    using job = std::function<int(unsigned share, unsigned shares, unsigned block, unsigned blocks)>;

    // quit is shared with other pools of the same engine; stop() of any of them
    // sets it, every pool reads it.
    explicit worker_pool(std::atomic<bool> &quit) noexcept : fQuit(quit) {}
    worker_pool(const worker_pool &) = delete;
    worker_pool &operator=(const worker_pool &) = delete;
    ~worker_pool();

    // Starts count threads running work and waits until each has reported
    // ready. The caller clears the quit flag before. Returns false when a
    // thread cannot be started: the quit flag is then set and the threads
    // already running are joined again, so nothing is left behind.
    bool start(unsigned count, job work);

    // One synchronous round of shares shares (1 to size(); 0 or more than
    // size() means size()) in blocks blocks each (1 to 65535). Returns the
    // first non-zero result of a block, else 0.
    int run_round(unsigned blocks, unsigned shares = 0);

    // Sets the shared quit flag, wakes every worker and joins it. Safe to
    // call on a pool that never started or is already stopped.
    void stop();

    unsigned size() const noexcept { return static_cast<unsigned>(fThreads.size()); }

private:
    // Of one share, alone on its cache line: the next unclaimed block in bits
    // 0-15, the share's blocks in bits 16-31, the round's shares from bit 32.
    struct alignas(64) block_counter {
        std::atomic<std::uint64_t> next{0};
    };

    void worker_main(unsigned index);
    void work_blocks(unsigned firstShare) noexcept;
    bool claim_block(unsigned share, unsigned &block, unsigned &blocks, unsigned &shares) noexcept;
    // Returns the new round number (also when quit is set).
    std::uint32_t wait_for_round(std::uint32_t seen) noexcept;

    std::atomic<bool> &fQuit;
    std::vector<std::thread> fThreads;
    unsigned fCount = 0;                         // workers of the running pool
    std::unique_ptr<block_counter[]> fNextBlock; // one per share
    std::uint32_t fTotalBlocks = 0;              // of every share this round
    std::atomic<unsigned> fShares{0};            // of the round that runs or ran last
    // Each on a cache line of its own: idle workers spin on the first, busy
    // ones count the second up after each block.
    alignas(64) std::atomic<std::uint32_t> fRound{0}; // counted up to start a round, and by stop()
    alignas(64) std::atomic<std::uint32_t> fDone{0};  // blocks done this round
    std::atomic<int> fStarting{0};                    // workers not yet ready after start()
    std::atomic<int> fRoundResult{0};
    job fWork;
};

// The contiguous share of items that worker gets out of workers: the first
// items mod workers workers take one item more than the rest, so the shares
// differ by at most one and cover every item exactly once.
struct work_share {
    unsigned first;
    unsigned count;
};

constexpr work_share share_of(unsigned items, unsigned worker, unsigned workers) noexcept {
    const unsigned base = items / workers;
    const unsigned extra = items % workers;
    if (worker < extra) {
        return {worker * (base + 1), base + 1};
    }
    return {extra + worker * base, base};
}

// Test seam: after this many further thread starts every start fails as if
// the system had no threads left; a negative count (the default) never fails.
void fail_thread_starts_after(int starts) noexcept;

} // namespace vetak::sim
