#include "engine/worker_pool.h"

#include <algorithm>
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

// True as soon as ready() holds, false once the spin time is over.
template <typename Ready>
bool spin_until(Ready ready) noexcept {
    const auto deadline = std::chrono::steady_clock::now() + spin_time;
    for (;;) {
        for (unsigned spin = 0; spin < spins_per_clock_read; ++spin) {
            if (ready()) {
                return true;
            }
            cpu_relax();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return ready();
        }
    }
}

// Waits until ready(value) holds for the value of number: spins, then sleeps
// on the number until it changes.
template <typename Ready>
void wait_on(const std::atomic<std::uint32_t> &number, Ready ready) noexcept {
    if (spin_until([&] { return ready(number.load(std::memory_order_acquire)); })) {
        return;
    }
    for (std::uint32_t value = number.load(std::memory_order_acquire); !ready(value);
         value = number.load(std::memory_order_acquire)) {
        number.wait(value, std::memory_order_acquire);
    }
}

} // namespace

void fail_thread_starts_after(int starts) noexcept {
    gThreadStartsLeft.store(starts);
}

worker_pool::~worker_pool() {
    stop();
}

bool worker_pool::start(unsigned count, job work) {
    fWork = std::move(work);
    fNextBlock = std::make_unique<block_counter[]>(count);
    fThreads.reserve(count);
    fCount = count;
    // Each worker reports once it has read the round number: a round started
    // before would not wake it.
    fStarting.store(static_cast<int>(count));
    bool allStarted = true;
    for (unsigned k = 0; k < count; ++k) {
        try {
            check_thread_start_allowed();
            fThreads.emplace_back(&worker_pool::worker_main, this, k);
        } catch (const std::system_error &) {
            // Do not wait for reports of threads that do not exist.
            fStarting.fetch_sub(static_cast<int>(count - k));
            allStarted = false;
            break;
        }
    }
    for (int starting = fStarting.load(); starting > 0; starting = fStarting.load()) {
        fStarting.wait(starting);
    }
    if (!allStarted) {
        stop();
    }
    return allStarted;
}

int worker_pool::run_round(unsigned blocks, unsigned shares) {
    if (fThreads.empty()) {
        return 0;
    }
    constexpr unsigned max_blocks = 0xFFFF;
    const std::uint64_t shareBlocks = std::clamp(blocks, 1u, max_blocks);
    const unsigned roundShares = shares == 0 || shares > fCount ? fCount : shares;
    fTotalBlocks = static_cast<std::uint32_t>(shareBlocks) * roundShares;
    fDone.store(0, std::memory_order_relaxed);
    fRoundResult.store(0, std::memory_order_relaxed);
    fShares.store(roundShares, std::memory_order_relaxed);
    // A claim from a counter sees everything set up before it was stored.
    // The counters of shares beyond this round's stay exhausted from the
    // rounds before (or empty from the start).
    for (unsigned k = 0; k < roundShares; ++k) {
        fNextBlock[k].next.store((std::uint64_t{roundShares} << 32) | (shareBlocks << 16),
                                 std::memory_order_release);
    }
    fRound.fetch_add(1, std::memory_order_release);
    fRound.notify_all();
    // The caller takes blocks rather than only waiting: the round is over
    // as soon as someone has done them all, even while workers still wait
    // for a core.
    work_blocks(roundShares - 1);
    wait_on(fDone, [this](std::uint32_t done) { return done == fTotalBlocks; });
    return fRoundResult.load(std::memory_order_relaxed);
}

bool worker_pool::claim_block(unsigned share, unsigned &block, unsigned &blocks, unsigned &shares) noexcept {
    std::atomic<std::uint64_t> &next = fNextBlock[share].next;
    std::uint64_t value = next.load(std::memory_order_acquire);
    while ((value & 0xFFFF) < ((value >> 16) & 0xFFFF)) {
        if (next.compare_exchange_weak(value, value + 1, std::memory_order_acquire)) {
            block = static_cast<unsigned>(value & 0xFFFF);
            blocks = static_cast<unsigned>((value >> 16) & 0xFFFF);
            shares = static_cast<unsigned>(value >> 32);
            return true;
        }
    }
    return false;
}

void worker_pool::work_blocks(unsigned firstShare) noexcept {
    for (unsigned k = 0; k < fCount; ++k) {
        const unsigned share = (firstShare + k) % fCount;
        unsigned block = 0;
        unsigned blocks = 0;
        unsigned shares = 0;
        while (claim_block(share, block, blocks, shares)) {
            int result;
            try {
                result = fWork(share, shares, block, blocks);
            } catch (...) {
                // Nothing may escape a worker: report the round as failed instead.
                result = -1;
            }
            if (result != 0) {
                int none = 0;
                fRoundResult.compare_exchange_strong(none, result);
            }
            // The round's results are published by this count. Its total
            // comes from the claim: fTotalBlocks may be the next round's once
            // the count is complete.
            const std::uint32_t total = blocks * shares;
            if (fDone.fetch_add(1, std::memory_order_acq_rel) + 1 == total) {
                fDone.notify_all();
            }
        }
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
    if (!spin_until(started)) {
        fRound.wait(seen, std::memory_order_acquire);
    }
    return fRound.load(std::memory_order_acquire);
}

void worker_pool::worker_main(unsigned index) {
    std::uint32_t seen = fRound.load(std::memory_order_acquire);
    if (fStarting.fetch_sub(1) == 1) {
        fStarting.notify_all();
    }
    for (;;) {
        seen = wait_for_round(seen);
        if (fQuit.load()) {
            return;
        }
        // A worker without a share this round leaves it to the others; it
        // may read a later round's width, and then sits out or helps that one.
        if (index < fShares.load(std::memory_order_relaxed)) {
            work_blocks(index);
        }
    }
}

} // namespace vetak::sim
