// The comparison exports. Each forwards to the library's own names, so that a
// host symbol of the same name can never stand in for them inside the library.
#include "comparison/name_comparison.h"
#include "comparison/pair_scoring.h"
#include "comparison/prepared_address.h"
#include "engine/library_state.h"

using namespace vetak::sim;

namespace {

// Handed out when calculate_similarity is called outside a session (before init
// or after deinit): it says that nothing was compared.
TSimResult not_compared_result;

TSimResult &reset_result(TSimResult &result) noexcept {
    result = TSimResult{};
    result.dwSize = SIM_RESULT_SIZE;
    return result;
}

} // namespace

extern "C" {

VETAK32SIM_API TSimResult *calculate_similarity(const TSimAddress *a, const TSimAddress *b) noexcept {
    library_state &st = state();
    if (!st.initialised || !st.single_result) {
        reset_result(not_compared_result).Status = SIM_STATUS_NOT_COMPARED;
        return &not_compared_result;
    }
    // The record is reset in place rather than replaced, so a host that still
    // holds the previous pointer reads the latest result instead of freed memory.
    TSimResult &result = reset_result(*st.single_result);

    // Two prepared addresses are some 8 KB: fine on the stack, and no allocation.
    prepared_address pa;
    prepared_address pb;
    const int status_a = prepare_address(a, pa);
    const int status_b = prepare_address(b, pb);
    if (status_a != 0 || status_b != 0) {
        result.Status = status_a != 0 ? status_a : status_b;
        return &result;
    }
    derive_address_parts(pa);
    derive_address_parts(pb);
    score_pair(pa, pb, result);
    return &result;
}

VETAK32SIM_API float get_name_similarity(const TSimChar *a, const TSimChar *b) noexcept {
    return name_similarity(text_of(a), text_of(b));
}

} // extern "C"
