#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace vetak::sim {

// A fixed set of threads that sleep between rounds and are woken together for
// one round of work. The caller hands out a round and waits until every worker
// has reported back; the threads are started once and live until stop().
//
// A round's work is one share per worker, each cut into blocks. A worker does
// the blocks of its own share first, then takes blocks of shares still open:
// a worker that starts late or loses its core for a while then holds up no
// one. When the pool has a worker on every core, the caller, which otherwise
// would take a core from one of them while it waits, takes blocks as well.
// Every block is done by exactly one thread.
//
// The caller counts the round number up and sets the pending counter, the
// workers count the counter down, and the last one wakes the caller. Both
// sides first wait a short while by spinning on these numbers (rounds follow
// each other closely during a duplicate search), then sleep on the number
// itself (atomic wait): one wake-up call wakes every worker, and a side that
// nobody sleeps on costs no system call. The spin never yields: threads that
// keep yielding on a full machine take the cores of those with work.
//
// Two pools of one engine take turns, never run rounds at the same time. A
// pool told to give way to the other stops spinning as soon as the other
// starts a round and sleeps until its own round comes: otherwise its idle
// workers would keep the other's busy ones off their cores.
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

    // Makes this pool's idle workers sleep while other runs a round. Set
    // before either pool starts; other must outlive this pool's threads.
    void give_way_to(worker_pool &other) noexcept;

    // Starts count threads running work and waits until each has reported
    // ready. The caller clears the quit flag before. Returns false when a
    // thread cannot be started: the quit flag is then set and the threads
    // already running are joined again, so nothing is left behind.
    bool start(unsigned count, job work);

    // One synchronous round of every share in blocks blocks (at least 1).
    // Returns the first non-zero result of a block, else 0.
    int run_round(unsigned blocks);

    // Sets the shared quit flag, wakes every worker and joins it. Safe to
    // call on a pool that never started or is already stopped.
    void stop();

    unsigned size() const noexcept { return static_cast<unsigned>(fThreads.size()); }

private:
    // The next unclaimed block of one share, alone on its cache line.
    struct alignas(64) block_counter {
        std::atomic<unsigned> next{0};
    };

    void worker_main(unsigned index);
    void work_blocks(unsigned firstShare) noexcept;
    void wait_for_reports() noexcept;
    // Returns the new round number, or the old one once quit is set.
    std::uint32_t wait_for_round(std::uint32_t seen) noexcept;

    std::atomic<bool> &fQuit;
    std::vector<std::thread> fThreads;
    unsigned fCount = 0;                         // workers of the running pool
    std::unique_ptr<block_counter[]> fNextBlock; // one per share
    unsigned fBlocks = 1;                        // blocks per share this round
    // Each on a cache line of its own: the workers spin on the first, write
    // the second once per round.
    alignas(64) std::atomic<std::uint32_t> fRound{0}; // counted up to start a round, and by stop()
    alignas(64) std::atomic<int> fPending{0};         // workers yet to report
    std::atomic<int> fRoundResult{0};
    job fWork;

    worker_pool *fGivesWayTo = nullptr; // whose rounds this pool sleeps through
    std::atomic<bool> fInRound{false};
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
