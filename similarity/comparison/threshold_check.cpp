#include "comparison/threshold_check.h"

#include <algorithm>

namespace vetak::sim {

threshold_check::threshold_check(std::span<const TSimThresholds> sets) noexcept
    : sets_(sets), unviolated_(sets.size()) {
    if (sets.size() <= inline_sets) {
        violated_ = inline_flags_.data();
        return;
    }
    // Grows once per thread to the largest count seen, so only the first scoring
    // with that many sets allocates.
    thread_local std::vector<unsigned char> flags;
    if (flags.size() < sets.size())
        flags.resize(sets.size());
    violated_ = flags.data();
    std::fill_n(violated_, sets.size(), static_cast<unsigned char>(0));
}

} // namespace vetak::sim
