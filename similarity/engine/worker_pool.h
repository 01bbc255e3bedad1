#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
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
// The caller sets the go flag of every worker and the pending counter, the
// workers clear their flag and count the counter down, and the last one wakes
// the caller. Both sides first wait a short while by spinning on these flags:
// rounds follow each other within microseconds during a duplicate search, and
// waking a sleeping thread costs more than a small round takes. Only then do
// they sleep on the pool's one condition variable, under its one mutex.
//
// Two pools of one engine take turns, never run rounds at the same time. A
// pool told to give way to the other stops spinning as soon as the other
// starts a round and sleeps until that round is over (or its own round
// comes): otherwise its idle workers would keep the other's busy ones off
// their cores.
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

    // Sets the shared quit flag, wakes every worker and joins it (without
    // holding the mutex, so a worker can still take it on its way out). Safe
    // to call on a pool that never started or is already stopped.
    void stop();

    unsigned size() const noexcept { return static_cast<unsigned>(fThreads.size()); }

private:
    // The next unclaimed block of one share, alone on its cache line.
    struct alignas(64) block_counter {
        std::atomic<unsigned> next{0};
    };

    void worker_main(unsigned index);
    void work_blocks(unsigned firstShare) noexcept;
    void wait_for_reports();
    void wait_for_go(unsigned index);
    bool may_go(unsigned index) const noexcept;

    std::atomic<bool> &fQuit;
    std::mutex fMutex;
    std::condition_variable fCondition;
    std::vector<std::thread> fThreads;
    unsigned fCount = 0;                         // workers of the running pool
    std::unique_ptr<std::atomic<bool>[]> fGo;    // one go flag per worker
    std::unique_ptr<block_counter[]> fNextBlock; // one per share
    unsigned fBlocks = 1;                        // blocks per share this round
    std::atomic<int> fPending{0};                // workers yet to report
    std::atomic<int> fRoundResult{0};
    job fWork;

    worker_pool *fGivesWayTo = nullptr; // whose rounds this pool sleeps through
    worker_pool *fGivenWay = nullptr;   // the pool that sleeps through ours
    std::atomic<bool> fInRound{false};
    std::atomic<unsigned> fRoundsDone{0}; // changed under fGivenWay's mutex
    // The other pool's fRoundsDone when this pool last ran a round: equal
    // while the two take turns, and only then do our workers spin again
    // after each of the other's rounds.
    std::atomic<unsigned> fOtherDoneAtRound{~0u};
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
