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

bool threshold_check::check(int attribute, float value) noexcept {
    if (sets_.empty())
        return false;
    for (std::size_t i = 0; i < sets_.size(); ++i) {
        if (!violated_[i] && value < threshold_of(sets_[i], attribute)) {
            violated_[i] = true;
            --unviolated_;
        }
    }
    all_violated_ = unviolated_ == 0;
    return all_violated_;
}

float threshold_of(const TSimThresholds &set, int attribute) noexcept {
    switch (attribute) {
    case SIM_ATTR_COMPANY:
        return set.th_company;
    case SIM_ATTR_TITLE:
        return set.th_title;
    case SIM_ATTR_FIRST_NAME:
        return set.th_first_name;
    case SIM_ATTR_LAST_NAME:
        return set.th_last_name;
    case SIM_ATTR_STREET:
        return set.th_street;
    case SIM_ATTR_STREET_NR:
        return set.th_street_nr;
    case SIM_ATTR_ZIP_CODE:
        return set.th_zip_code;
    case SIM_ATTR_CITY:
        return set.th_city;
    default:
        return set.th_country;
    }
}

} // namespace vetak::sim
