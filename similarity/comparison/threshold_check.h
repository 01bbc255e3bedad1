#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "include/vetak32sim.h"

namespace vetak::sim {

// The threshold sets a pair has violated so far, for one scoring. Holds its flags
// inline for the handful of sets a host passes; more sets use a buffer kept per
// thread, so scoring allocates nothing per pair either way.
class threshold_check {
public:
    explicit threshold_check(std::span<const TSimThresholds> sets) noexcept;

    bool has_sets() const noexcept { return !sets_.empty(); }
    bool all_violated() const noexcept { return all_violated_; }

    // Every set not yet violated becomes violated when value is below its
    // threshold for the attribute (a value equal to the threshold holds). Does
    // nothing without sets. Returns true when no set is left unviolated.
    bool check(int attribute, float value) noexcept;

    // True when a set not yet violated would hold the value (or there are no
    // sets); checks nothing.
    bool open_set_holds(int attribute, float value) const noexcept;
    // The same for two values at once.
    bool open_set_holds(int attribute1, float value1, int attribute2, float value2) const noexcept;

private:
    static constexpr std::size_t inline_sets = 16;

    std::span<const TSimThresholds> sets_;
    std::array<unsigned char, inline_sets> inline_flags_{};
    unsigned char *violated_ = nullptr;
    std::size_t unviolated_ = 0;
    bool all_violated_ = false;
};

// The threshold of a set for an attribute type (SIM_ATTR_...). Inline, as
// check is: a scoring checks a handful of attributes against every set.
inline float threshold_of(const TSimThresholds &set, int attribute) noexcept {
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

inline bool threshold_check::check(int attribute, float value) noexcept {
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

inline bool threshold_check::open_set_holds(int attribute, float value) const noexcept {
    if (sets_.empty())
        return true;
    for (std::size_t i = 0; i < sets_.size(); ++i) {
        if (!violated_[i] && value >= threshold_of(sets_[i], attribute))
            return true;
    }
    return false;
}

inline bool threshold_check::open_set_holds(int attribute1, float value1, int attribute2,
                                            float value2) const noexcept {
    if (sets_.empty())
        return true;
    for (std::size_t i = 0; i < sets_.size(); ++i) {
        if (!violated_[i] && value1 >= threshold_of(sets_[i], attribute1) &&
            value2 >= threshold_of(sets_[i], attribute2))
            return true;
    }
    return false;
}

} // namespace vetak::sim
