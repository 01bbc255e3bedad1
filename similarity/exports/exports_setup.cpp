// The set-up exports. Each forwards to the library's own names, so that a host
// symbol of the same name can never stand in for them inside the library.
#include <new>

#include "engine/library_state.h"

using namespace vetak::sim;

extern "C" {

VETAK32SIM_API int init(const TSimThresholds *sets, int count, const TSimAttrWeights *weights,
                        int fastCompare) noexcept {
    try {
        return open_session(sets, count, weights, fastCompare);
    } catch (const std::bad_alloc &) {
        close_session();
        return SIM_BAD_RECORD_SIZE;
    }
}

VETAK32SIM_API void deinit(void) noexcept {
    close_session();
}

VETAK32SIM_API int set_threshold(const TSimThresholds *sets, int count) noexcept {
    try {
        return store_thresholds(sets, count);
    } catch (const std::bad_alloc &) {
        return SIM_BAD_RECORD_SIZE;
    }
}

VETAK32SIM_API int set_weights(const TSimAttrWeights *weights) noexcept {
    return store_weights(weights);
}

VETAK32SIM_API void enable_fast_comparison(void) noexcept {
    state().fast_comparison = true;
}

VETAK32SIM_API void disable_fast_comparison(void) noexcept {
    state().fast_comparison = false;
}

} // extern "C"
