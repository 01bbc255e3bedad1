#pragma once

#include <memory>
#include <string>
#include <vector>

#include "include/vetak32sim.h"
#include "measures/function_slots.h"

// The process-wide state of the library. The host calls set-up functions from one
// thread and never during a batch, so the comparison workers read all of this
// without a lock.
namespace vetak::sim {

inline constexpr TSimAttrWeights default_weights = {SIM_ATTR_WEIGHTS_SIZE, 5, 1, 5, 5, 5, 1, 2, 3, 3};

// A salutation of the title comparer, in its normal form, with its gender code
// (0 male, 1 female).
struct salutation {
    std::u16string text;
    int gender = -1;
};

// The window engine of the batch interface: created by init_snm, owned here.
class window_engine;
struct window_engine_deleter {
    void operator()(window_engine *engine) const noexcept;
};

struct library_state {
    // Set by init when it returned 0, cleared by deinit: the session is open.
    bool initialised = false;

    std::vector<TSimThresholds> thresholds; // their count is thresholds.size()
    TSimAttrWeights weights = default_weights;
    bool fast_comparison = false;

    // The record calculate_similarity returns; created by init.
    std::unique_ptr<TSimResult> single_result;

    // Keyword lists of the company and title comparers, in their normal form,
    // searched front to back. Filled by build_keyword_lists during init.
    std::vector<std::u16string> legal_forms;
    std::vector<salutation> salutations;

    // The nine function-id slots: static data, set when the library is loaded and
    // changed only by set_similarity_function; init and deinit keep them.
    function_slots slots = initial_function_slots;

    // Batch engine (ring, results, placeholder, both worker pools).
    std::unique_ptr<window_engine, window_engine_deleter> engine;
};

// Constant-initialised: no guard to test on each of the many reads per pair,
// and no call can find it unconstructed, however early.
extern constinit library_state process_state;

inline library_state &state() noexcept {
    return process_state;
}

// Stops and joins the worker pools if they were started and frees the engine.
// deinit calls it before it frees anything else, init when an engine is left over.
void engine_shutdown(library_state &state) noexcept;

// The session calls of the interface, in the library's own names.
int open_session(const TSimThresholds *sets, int count, const TSimAttrWeights *weights, int fast_compare);
void close_session() noexcept;
int store_thresholds(const TSimThresholds *sets, int count);
int store_weights(const TSimAttrWeights *weights) noexcept;

} // namespace vetak::sim
