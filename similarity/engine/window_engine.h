#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "comparison/prepared_address.h"
#include "engine/worker_pool.h"
#include "include/vetak32sim.h"

namespace vetak::sim {

// The engine's results, as the interface numbers them.
inline constexpr int engine_ok = SIM_OK;
inline constexpr int engine_placeholder_added = SIM_PLACEHOLDER_ADDED; // add_address without a record
inline constexpr int engine_bad_array_element = SIM_BAD_RECORD_SIZE;   // add_address_array: a wrong size tag
inline constexpr int engine_bad_address_size = SIM_BAD_ADDRESS_SIZE;   // add_address: a wrong size tag
inline constexpr int engine_invalid_argument = SIM_INVALID_ARGUMENT;
inline constexpr int engine_unavailable = SIM_ENGINE_UNAVAILABLE;

// Limits of init_snm. More threads per pool cannot help a window of sensible
// size and would only exhaust the process; the ring (about 5.9 kB a slot) and
// the result array stay far below what the memory of a desktop holds, and
// far above the program's windows (it keeps at most 2048 records).
inline constexpr int engine_max_threads = 256;
inline constexpr std::int64_t engine_max_slots = 1 << 14;
inline constexpr std::int64_t engine_max_results = 1 << 22;

// The sorted-neighbourhood engine: a ring of prepared addresses fed in sorted
// order, and worker threads. One batch compares the windowCount oldest
// addresses of the ring each with its windowSize - 1 successors (a round of
// the comparison threads); addresses that arrive as an array are prepared in
// a round of the preparation threads. Both kinds of round run on one set of
// workers, as many as the larger count. Worker k compares the windows that
// end in the addresses it prepared itself: a prepared address is some 5.9 kB,
// and read from another core's cache it cost more than the comparing.
//
// The caller drives the engine from one thread; feeding and batches never
// overlap. The workers read the ring, the results and the process-wide
// scoring settings without a lock: all of them change only between rounds.
class window_engine {
public:
    // Sets up the ring and starts the workers. Counts of windows and threads of
    // 0 or less are taken as 1, thread counts are capped at engine_max_threads.
    // Returns null with code engine_invalid_argument (windowSize below 1, a
    // ring or result array beyond the limits above) or engine_unavailable
    // (memory or a thread could not be had; every thread started is joined).
    static std::unique_ptr<window_engine> create(int windowCount, int windowSize, int threads,
                                                 int preProThreads, int &code);

    window_engine(const window_engine &) = delete;
    window_engine &operator=(const window_engine &) = delete;
    // Stops the workers, joining every thread.
    ~window_engine();

    // Prepares record (or the placeholder for null) into the next ring slot.
    // Returns 0, 1 for null, or -2138 for a wrong size tag, in which case the
    // slot receives the placeholder so that the address it held before cannot
    // be compared again.
    int add_address(const TSimAddress *record) noexcept;

    // The same as n calls of add_address in array order (an element with size
    // tag 0 counts as null), prepared in parallel. Of more records than the ring
    // holds only the last ones are prepared: the others would be overwritten
    // before any batch. Returns 0, 9 when an element had a wrong size tag (its
    // slot receives the placeholder), or engine_invalid_argument for a negative
    // n or a null array with n > 0 (nothing changes then).
    int add_address_array(const TSimAddress *records, int n) noexcept;

    // Compares the current windows with the comparison threads and returns the
    // result array (windowCount x (windowSize - 1) entries, never null), or
    // null when a worker failed.
    TSimResult *compare_windows() noexcept;

    int window_count() const noexcept { return fWindowCount; }
    int window_size() const noexcept { return fWindowSize; }
    std::size_t slot_count() const noexcept { return fSlotCount; }
    std::size_t fill_count() const noexcept { return fFill; }
    std::size_t start_index() const noexcept { return fStart; }
    std::size_t result_count() const noexcept { return fResultCount; }
    unsigned comparison_threads() const noexcept { return fComparisonThreads; }
    unsigned preparation_threads() const noexcept { return fPreparationThreads; }
    const prepared_address &slot(std::size_t index) const noexcept { return fRing[index]; }
    const TSimAddress *placeholder() const noexcept { return fPlaceholder.get(); }

private:
    window_engine(int windowCount, int windowSize, std::size_t slotCount, std::size_t resultCount,
                  unsigned comparisonThreads, unsigned preparationThreads);

    int place(const TSimAddress *record, prepared_address &slot) noexcept;
    std::size_t feed_slot(std::size_t element) const noexcept;
    // A block of the elements of the current array feed (from fFeedFirst on).
    int prepare_block(unsigned share, unsigned shares, unsigned block, unsigned blocks) noexcept;
    // Every entry of a block of windows (rows of the result array).
    int compare_block(unsigned share, unsigned shares, unsigned block, unsigned blocks) noexcept;

    const int fWindowCount;
    const int fWindowSize;
    const std::size_t fSlotCount;   // N = windowCount + windowSize - 1
    const std::size_t fResultCount; // windowCount x (windowSize - 1)
    const unsigned fComparisonThreads;
    const unsigned fPreparationThreads;
    std::size_t fFill = 0;  // slots filled since set-up, up to N
    std::size_t fStart = 0; // slot of the oldest address once the ring is full

    std::unique_ptr<prepared_address[]> fRing;
    std::unique_ptr<TSimResult[]> fResults;
    std::unique_ptr<TSimAddress> fPlaceholder;

    // The current array feed: the elements from fFeedFirst on are prepared,
    // into the slots the single adds would use from fFeedFill / fFeedStart on.
    const TSimAddress *fFeedRecords = nullptr;
    std::size_t fFeedFirst = 0;
    std::size_t fFeedCount = 0;
    std::size_t fFeedFill = 0;
    std::size_t fFeedStart = 0;

    // What the workers' round does: set before the round, read by its blocks.
    bool fPreparing = false;

    std::atomic<bool> fQuit{false};
    worker_pool fWorkers{fQuit};
};

} // namespace vetak::sim
