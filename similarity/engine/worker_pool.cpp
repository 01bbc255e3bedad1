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

// How long a side spins before it sleeps: about as long as the caller takes
// between two rounds of a duplicate search (reading the results, preparing
// the next addresses), so that a worker is still awake for the next round
// when the search runs alone, yet hands its core back soon to the threads
// that have work in between.
constexpr std::chrono::microseconds spin_time{50};

// Looks at the clock only every so many spins: reading it costs more than a
// look at the flag.
constexpr unsigned spins_per_clock_read = 64;

void cpu_relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// True as soon as ready() holds, false once the spin time is over or stop()
// holds.
template <typename Ready, typename Stop>
bool spin_until(Ready ready, Stop stop) noexcept {
    const auto deadline = std::chrono::steady_clock::now() + spin_time;
    for (;;) {
        for (unsigned spin = 0; spin < spins_per_clock_read; ++spin) {
            if (ready()) {
                return true;
            }
            cpu_relax();
        }
        if (stop() || std::chrono::steady_clock::now() >= deadline) {
            return ready();
        }
    }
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
}

bool worker_pool::start(unsigned count, job work) {
    fWork = std::move(work);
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
    // Publishes the round's set-up above to every worker that sees the new number.
    fRound.fetch_add(1, std::memory_order_release);
    fRound.notify_all();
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

void worker_pool::wait_for_reports() noexcept {
    const auto reported = [this] { return fPending.load(std::memory_order_acquire) <= 0; };
    if (spin_until(reported, [] { return false; })) {
        return;
    }
    for (int pending = fPending.load(std::memory_order_acquire); pending > 0;
         pending = fPending.load(std::memory_order_acquire)) {
        fPending.wait(pending, std::memory_order_acquire);
    }
}

void worker_pool::stop() {
    fQuit.store(true);
    fRound.fetch_add(1, std::memory_order_release);
    fRound.notify_all();
    for (std::thread &thread : fThreads) {
        thread.join();
    }
    fThreads.clear();
    fNextBlock.reset();
    fCount = 0;
}

std::uint32_t worker_pool::wait_for_round(std::uint32_t seen) noexcept {
    const auto started = [this, seen] { return fRound.load(std::memory_order_acquire) != seen; };
    // A pool that gives way stops spinning as soon as the other pool's round
    // begins: its own round cannot come before that one is over.
    const worker_pool *other = fGivesWayTo;
    const auto otherBusy = [other] {
        return other != nullptr && other->fInRound.load(std::memory_order_relaxed);
    };
    if (!spin_until(started, otherBusy)) {
        fRound.wait(seen, std::memory_order_acquire);
    }
    return fRound.load(std::memory_order_acquire);
}

void worker_pool::worker_main(unsigned index) {
    std::uint32_t seen = fRound.load(std::memory_order_acquire);
    for (;;) {
        // Report: the caller starts the next round only once every worker has.
        if (fPending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            fPending.notify_all();
        }
        seen = wait_for_round(seen);
        if (fQuit.load()) {
            return;
        }
        work_blocks(index);
    }
}

} // namespace vetak::sim
