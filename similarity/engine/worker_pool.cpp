#include "engine/worker_pool.h"

#include <chrono>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vetak::sim {

namespace {

std::atomic<int> gThreadStartsLeft{-1};

// Stands in for std::thread's own failure when the test seam says so.
void check_thread_start_allowed() {
    int left = gThreadStartsLeft.load();
    while (left > 0 && !gThreadStartsLeft.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 0) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
}

// How long a side spins before it sleeps: longer than a batch of 100 windows
// takes on one worker, and than the caller takes to read it and feed the next
// 100 addresses, so that neither side sleeps between batches; short enough
// that a pool left idle costs next to nothing.
constexpr std::chrono::microseconds spin_time{1000};

void cpu_relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// True as soon as ready() holds, false once the spin time is over. After a
// few rounds of pure spinning the thread yields between its looks, so that
// on a busy machine it does not keep a worker with real work off its core.
// It also gives up as soon as stop() holds.
template <typename Ready, typename Stop>
bool spin_until(Ready ready, Stop stop) {
    constexpr unsigned pure_spins = 64;
    for (unsigned round = 0; round < pure_spins; ++round) {
        if (ready()) {
            return true;
        }
        cpu_relax();
    }
    const auto deadline = std::chrono::steady_clock::now() + spin_time;
    for (;;) {
        if (ready()) {
            return true;
        }
        if (stop()) {
            return false;
        }
        std::this_thread::yield();
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
    }
}

template <typename Ready>
bool spin_until(Ready ready) {
    return spin_until(ready, [] { return false; });
}

} // namespace

void fail_thread_starts_after(int starts) noexcept {
    gThreadStartsLeft.store(starts);
}

worker_pool::~worker_pool() {
    stop();
}

void worker_pool::give_way_to(worker_pool &other) noexcept {
    fGivesWayTo = &other;
    other.fGivenWay = this;
}

bool worker_pool::start(unsigned count, job work) {
    fWork = std::move(work);
    fGo = std::make_unique<std::atomic<bool>[]>(count);
    fNextBlock = std::make_unique<block_counter[]>(count);
    fThreads.reserve(count);
    fCount = count;
    // Each worker reports in once when it starts.
    fPending.store(static_cast<int>(count));
    bool allStarted = true;
    for (unsigned k = 0; k < count; ++k) {
        try {
            check_thread_start_allowed();
            fThreads.emplace_back(&worker_pool::worker_main, this, k);
        } catch (const std::system_error &) {
            // Do not wait for reports of threads that do not exist.
            fPending.fetch_sub(static_cast<int>(count - k));
            allStarted = false;
            break;
        }
    }
    wait_for_reports();
    if (!allStarted) {
        stop();
    }
    return allStarted;
}

int worker_pool::run_round(unsigned blocks) {
    if (fThreads.empty()) {
        return 0;
    }
    fBlocks = std::max(blocks, 1u);
    for (unsigned k = 0; k < fCount; ++k) {
        fNextBlock[k].next.store(0, std::memory_order_relaxed);
    }
    fRoundResult.store(0, std::memory_order_relaxed);
    fPending.store(static_cast<int>(fThreads.size()), std::memory_order_relaxed);
    fInRound.store(true, std::memory_order_relaxed);
    if (fGivesWayTo != nullptr) {
        fOtherDoneAtRound.store(fGivesWayTo->fRoundsDone.load(std::memory_order_relaxed),
                                std::memory_order_relaxed);
    }
    {
        std::lock_guard lock(fMutex);
        for (unsigned k = 0; k < fThreads.size(); ++k) {
            fGo[k].store(true, std::memory_order_release);
        }
        fCondition.notify_all();
    }
    // With a worker on every core, the caller's core is one of theirs: the
    // worker it shares that core with cannot start until the caller lets go,
    // so the caller takes blocks instead of only waiting.
    // A pool that gives way may find its workers asleep: the caller starts
    // on the blocks at once instead of waiting for them to wake.
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (fThreads.size() >= cores || fGivesWayTo != nullptr) {
        work_blocks(fCount - 1);
    }
    wait_for_reports();
    fInRound.store(false, std::memory_order_relaxed);
    if (fGivenWay != nullptr) {
        const unsigned done = fRoundsDone.load(std::memory_order_relaxed);
        if (fGivenWay->fOtherDoneAtRound.load(std::memory_order_relaxed) == done) {
            // Under its mutex, so that a worker about to sleep cannot miss it.
            std::lock_guard lock(fGivenWay->fMutex);
            fRoundsDone.store(done + 1, std::memory_order_relaxed);
            fGivenWay->fCondition.notify_all();
        } else {
            // Not taking turns: its workers sleep until their own round.
            fRoundsDone.store(done + 1, std::memory_order_relaxed);
        }
    }
    return fRoundResult.load(std::memory_order_relaxed);
}

void worker_pool::work_blocks(unsigned firstShare) noexcept {
    for (unsigned k = 0; k < fCount; ++k) {
        const unsigned share = (firstShare + k) % fCount;
        block_counter &counter = fNextBlock[share];
        // A cheap look first, so that a finished share costs no write.
        while (counter.next.load(std::memory_order_relaxed) < fBlocks) {
            const unsigned block = counter.next.fetch_add(1, std::memory_order_relaxed);
            if (block >= fBlocks) {
                break;
            }
            int result;
            try {
                result = fWork(share, fCount, block, fBlocks);
            } catch (...) {
                // Nothing may escape a worker: report the round as failed instead.
                result = -1;
            }
            if (result != 0) {
                int none = 0;
                fRoundResult.compare_exchange_strong(none, result);
            }
        }
    }
}

void worker_pool::wait_for_reports() {
    const auto reported = [this] { return fPending.load(std::memory_order_acquire) <= 0; };
    if (!spin_until(reported)) {
        std::unique_lock lock(fMutex);
        fCondition.wait(lock, reported);
    }
}

void worker_pool::stop() {
    {
        std::lock_guard lock(fMutex);
        fQuit.store(true);
        fCondition.notify_all();
    }
    for (std::thread &thread : fThreads) {
        thread.join();
    }
    fThreads.clear();
    fGo.reset();
    fNextBlock.reset();
    fCount = 0;
}

bool worker_pool::may_go(unsigned index) const noexcept {
    return fQuit.load() || fGo[index].load(std::memory_order_acquire);
}

void worker_pool::wait_for_go(unsigned index) {
    const auto go = [this, index] { return may_go(index); };
    if (fGivesWayTo == nullptr) {
        if (!spin_until(go)) {
            std::unique_lock lock(fMutex);
            fCondition.wait(lock, go);
        }
        return;
    }
    const worker_pool &other = *fGivesWayTo;
    for (;;) {
        const unsigned done = other.fRoundsDone.load(std::memory_order_relaxed);
        const bool spun = spin_until(go, [&other] { return other.fInRound.load(std::memory_order_relaxed); });
        if (spun) {
            return;
        }
        std::unique_lock lock(fMutex);
        const bool takingTurns = fOtherDoneAtRound.load(std::memory_order_relaxed) == done;
        if (!takingTurns || (!other.fInRound.load(std::memory_order_relaxed) &&
                             other.fRoundsDone.load(std::memory_order_relaxed) == done)) {
            // Neither pool is in use, or only the other: sleep until our next round.
            fCondition.wait(lock, go);
            return;
        }
        // Once the other pool's round is over, spin again: our own round
        // usually follows within microseconds.
        fCondition.wait(lock,
                        [&] { return go() || other.fRoundsDone.load(std::memory_order_relaxed) != done; });
        if (go()) {
            return;
        }
    }
}

void worker_pool::worker_main(unsigned index) {
    for (;;) {
        // Report: the go flag is cleared before the caller can set it again,
        // which it does only once every worker has reported.
        fGo[index].store(false, std::memory_order_relaxed);
        if (fPending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // Under the mutex, so that a caller about to sleep cannot miss it.
            std::lock_guard lock(fMutex);
            fCondition.notify_all();
        }
        wait_for_go(index);
        if (fQuit.load()) {
            return;
        }
        work_blocks(index);
    }
}

} // namespace vetak::sim
