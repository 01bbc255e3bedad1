#include "engine/library_state.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "normalisation/keyword_lists.h"

namespace vetak::sim {

constinit library_state process_state;

int store_thresholds(const TSimThresholds *sets, int count) {
    library_state &s = state();
    if (!sets || count == 0) {
        s.thresholds.clear();
        return SIM_OK;
    }
    if (count < 0)
        return SIM_BAD_RECORD_SIZE;
    const TSimThresholds *end = sets + count;
    if (std::any_of(sets, end, [](const TSimThresholds &t) { return t.dwSize != SIM_THRESHOLDS_SIZE; }))
        return SIM_BAD_RECORD_SIZE;
    s.thresholds.assign(sets, end);
    return SIM_OK;
}

int store_weights(const TSimAttrWeights *weights) noexcept {
    library_state &s = state();
    if (!weights) {
        s.weights = default_weights;
        return SIM_OK;
    }
    if (weights->dwSize != SIM_ATTR_WEIGHTS_SIZE)
        return SIM_BAD_RECORD_SIZE;
    // A negative weight would turn the weighted mean into nonsense (and could
    // cancel the weights that count); such a record is refused like a bad one.
    const TSimAttrWeights &w = *weights;
    const std::int32_t all[] = {w.w_company,   w.w_title,    w.w_first_name, w.w_last_name, w.w_street,
                                w.w_street_nr, w.w_zip_code, w.w_city,       w.w_country};
    if (std::any_of(std::begin(all), std::end(all), [](std::int32_t v) { return v < 0; }))
        return SIM_BAD_RECORD_SIZE;
    s.weights = *weights;
    return SIM_OK;
}

int open_session(const TSimThresholds *sets, int count, const TSimAttrWeights *weights, int fast_compare) {
    library_state &s = state();
    // A host that opens a second session without closing the first must not be
    // left with worker threads nobody can stop.
    engine_shutdown(s);
    s.initialised = false;
    s.fast_comparison = fast_compare != 0;
    s.thresholds.clear();
    s.weights = default_weights;
    const int thresholds_result = store_thresholds(sets, count);
    const int weights_result = store_weights(weights);
    if (thresholds_result == SIM_BAD_RECORD_SIZE || weights_result == SIM_BAD_RECORD_SIZE)
        return SIM_BAD_RECORD_SIZE;

    s.single_result = std::make_unique<TSimResult>();
    s.single_result->dwSize = SIM_RESULT_SIZE;
    s.legal_forms.clear();
    s.salutations.clear();
    build_keyword_lists(s);
    s.initialised = true;
    return SIM_OK;
}

void close_session() noexcept {
    library_state &s = state();
    engine_shutdown(s);
    s.initialised = false;
    s.legal_forms.clear();
    s.salutations.clear();
    s.thresholds.clear();
    s.weights = default_weights;
    s.single_result.reset();
}

} // namespace vetak::sim
