#include "engine/window_engine.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "comparison/pair_scoring.h"
#include "engine/library_state.h"
#include "include/vetak32sim.h"

namespace vetak::sim {

namespace {

bool is_address_size(std::uint32_t size) noexcept {
    return size == sizeof(TSimAddress);
}

// Blocks per share of a round: enough that threads which finish early can
// take over part of a late one's share, few enough that claiming a block
// costs nothing next to doing it.
constexpr std::size_t max_blocks_per_share = 16;

unsigned blocks_for(std::size_t items) noexcept {
    return static_cast<unsigned>(std::clamp<std::size_t>(items, 1, max_blocks_per_share));
}

} // namespace

std::unique_ptr<window_engine> window_engine::create(int windowCount, int windowSize, int threads,
                                                     int preProThreads, int &code) {
    code = engine_invalid_argument;
    if (windowSize < 1) {
        return nullptr;
    }
    // In 64 bits: neither sum nor product of two ints can overflow there.
    const std::int64_t windows = std::max(windowCount, 1);
    const std::int64_t slots = windows + windowSize - 1;
    const std::int64_t results = windows * (windowSize - 1);
    if (slots > engine_max_slots || results > engine_max_results) {
        return nullptr;
    }
    const unsigned comparisonThreads = static_cast<unsigned>(std::clamp(threads, 1, engine_max_threads));
    const unsigned preparationThreads =
        static_cast<unsigned>(std::clamp(preProThreads, 1, engine_max_threads));

    code = engine_unavailable;
    try {
        std::unique_ptr<window_engine> engine(
            new window_engine(static_cast<int>(windows), windowSize, static_cast<std::size_t>(slots),
                              static_cast<std::size_t>(results), comparisonThreads, preparationThreads));
        window_engine *self = engine.get();
        // A pool that fails to start has joined its own threads.
        if (!engine->fWorkers.start(std::max(comparisonThreads, preparationThreads),
                                    [self](unsigned share, unsigned shares, unsigned block, unsigned blocks) {
                                        return self->fPreparing
                                                   ? self->prepare_block(share, shares, block, blocks)
                                                   : self->compare_block(share, shares, block, blocks);
                                    })) {
            return nullptr;
        }
        code = engine_ok;
        return engine;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

window_engine::window_engine(int windowCount, int windowSize, std::size_t slotCount, std::size_t resultCount,
                             unsigned comparisonThreads, unsigned preparationThreads)
    : fWindowCount(windowCount), fWindowSize(windowSize), fSlotCount(slotCount), fResultCount(resultCount),
      fComparisonThreads(comparisonThreads), fPreparationThreads(preparationThreads),
      fRing(new prepared_address[slotCount]()),
      // One entry at least, so that even an empty batch returns a result array.
      fResults(new TSimResult[std::max<std::size_t>(resultCount, 1)]()), fPlaceholder(new TSimAddress()) {
    fPlaceholder->dwSize = sizeof(TSimAddress);
}

window_engine::~window_engine() {
    fWorkers.stop();
}

int window_engine::place(const TSimAddress *record, prepared_address &slot) noexcept {
    int code = engine_placeholder_added;
    if (record != nullptr) {
        code = prepare_address(record, slot);
    }
    if (code != engine_ok) {
        // Also for a wrong size tag: the slot must not keep the address it held,
        // which would otherwise be compared again in the next windows.
        prepare_address(fPlaceholder.get(), slot);
    }
    derive_address_parts(slot);
    return code;
}

int window_engine::add_address(const TSimAddress *record) noexcept {
    const bool filling = fFill < fSlotCount;
    const int code = place(record, fRing[filling ? fFill : fStart]);
    if (filling) {
        ++fFill;
    } else if (++fStart == fSlotCount) {
        fStart = 0;
    }
    return code;
}

std::size_t window_engine::feed_slot(std::size_t element) const noexcept {
    const std::size_t position = fFeedFill + element;
    return position < fSlotCount ? position : (fFeedStart + position - fSlotCount) % fSlotCount;
}

int window_engine::add_address_array(const TSimAddress *records, int n) noexcept {
    if (n < 0 || (records == nullptr && n > 0)) {
        return engine_invalid_argument;
    }
    if (n == 0) {
        return engine_ok;
    }
    const auto count = static_cast<std::size_t>(n);
    // Elements that a later element of the same array overwrites are never
    // prepared; preparing them would let two workers write one slot.
    const std::size_t skipped = count > fSlotCount ? count - fSlotCount : 0;
    int code = engine_ok;
    for (std::size_t i = 0; i < skipped; ++i) {
        if (records[i].dwSize != 0 && !is_address_size(records[i].dwSize)) {
            code = engine_bad_array_element;
        }
    }

    fFeedRecords = records;
    fFeedFirst = skipped;
    fFeedCount = count - skipped;
    fFeedFill = fFill;
    fFeedStart = fStart;
    fPreparing = true;
    const int prepared = fWorkers.run_round(
        blocks_for((fFeedCount + fPreparationThreads - 1) / fPreparationThreads), fPreparationThreads);
    fPreparing = false;
    if (code == engine_ok) {
        code = prepared;
    }
    fFeedRecords = nullptr;

    // Fill count and start index as count single adds leave them.
    const std::size_t total = fFill + count;
    if (total <= fSlotCount) {
        fFill = total;
    } else {
        fStart = (fStart + (total - fSlotCount)) % fSlotCount;
        fFill = fSlotCount;
    }
    return code;
}

int window_engine::prepare_block(unsigned share, unsigned shares, unsigned block, unsigned blocks) noexcept {
    const work_share own = share_of(static_cast<unsigned>(fFeedCount), share, shares);
    const work_share part = share_of(own.count, block, blocks);
    const work_share elements{own.first + part.first, part.count};
    int code = engine_ok;
    for (std::size_t i = fFeedFirst + elements.first; i < fFeedFirst + elements.first + elements.count; ++i) {
        const TSimAddress &record = fFeedRecords[i];
        prepared_address &slot = fRing[feed_slot(i)];
        if (record.dwSize == 0) {
            place(nullptr, slot);
        } else if (place(&record, slot) != engine_ok) {
            code = engine_bad_array_element;
        }
    }
    return code;
}

int window_engine::compare_block(unsigned share, unsigned shares, unsigned block, unsigned blocks) noexcept {
    // Windows in shares as the batch's new addresses were: a batch of W new
    // addresses makes window r end in the r-th of them, which the worker of
    // the same share prepared.
    const work_share own = share_of(static_cast<unsigned>(fWindowCount), share, shares);
    const work_share part = share_of(own.count, block, blocks);
    const work_share windows{own.first + part.first, part.count};
    const auto rowLength = static_cast<std::size_t>(fWindowSize - 1);
    for (std::size_t window = windows.first; window < windows.first + windows.count; ++window) {
        const std::size_t first = fStart + window;
        const prepared_address &head = fRing[first % fSlotCount];
        TSimResult *row = &fResults[window * rowLength];
        // The successors were mostly prepared by other workers: each is asked
        // for two pairs before it is scored.
        constexpr std::size_t ahead = 2;
        for (std::size_t offset = 0; offset < std::min(ahead, rowLength); ++offset)
            prefetch_for_scoring(fRing[(first + offset + 1) % fSlotCount]);
        for (std::size_t offset = 0; offset < rowLength; ++offset) {
            if (offset + ahead < rowLength)
                prefetch_for_scoring(fRing[(first + offset + ahead + 1) % fSlotCount]);
            TSimResult &entry = row[offset];
            entry = TSimResult{};
            entry.dwSize = sizeof(TSimResult);
            score_pair(head, fRing[(first + offset + 1) % fSlotCount], entry);
        }
    }
    return engine_ok;
}

TSimResult *window_engine::compare_windows() noexcept {
    if (fWorkers.run_round(blocks_for((static_cast<std::size_t>(fWindowCount) + fComparisonThreads - 1) /
                                      fComparisonThreads),
                           fComparisonThreads) != engine_ok) {
        return nullptr;
    }
    return fResults.get();
}

void window_engine_deleter::operator()(window_engine *engine) const noexcept {
    delete engine;
}

void engine_shutdown(library_state &state) noexcept {
    state.engine.reset();
}

} // namespace vetak::sim
