#include "comparison/pair_scoring.h"

#include <algorithm>
#include <cstdint>

#include "comparison/city_comparison.h"
#include "comparison/company_comparison.h"
#include "comparison/name_bound.h"
#include "comparison/name_comparison.h"
#include "comparison/prepared_address.h"
#include "comparison/score_limits.h"
#include "comparison/street_comparison.h"
#include "comparison/threshold_check.h"
#include "comparison/title_comparison.h"
#include "engine/library_state.h"
#include "measures/function_slots.h"
#include "normalisation/text_helpers.h"

namespace vetak::sim {

namespace {

// Equal fields are certain; otherwise the measure of the attribute's slot.
float compare_plain(text a, text b, slot s) noexcept {
    return a == b ? 1.0f : slot_similarity(s, a, b);
}

// The weighted sum and the bookkeeping that decides whether it counts.
struct score_totals {
    // Weights are summed in 64 bits: nine 32-bit weights cannot overflow it.
    std::int64_t weight_sum = 0;
    int name_count = 0;
    int place_count = 0;
};

struct name_pair {
    float first;
    float last;
};

// "H." against "Hans" with the same last name: an initial, not another person.
name_pair with_initial(name_pair names, text first_a, text first_b) noexcept {
    if (names.first < limits::first_name_weak_below && names.last >= limits::last_name_strong &&
        either_prefix(first_a, first_b))
        names.first = limits::contained;
    return names;
}

// The same for the crossed pair (a's first name against b's last name, a's last
// against b's first): either record may be the one entered the wrong way
// round, so the initial may stand in either column.
name_pair with_crossed_initial(name_pair crossed, text first_a, text last_a, text first_b,
                               text last_b) noexcept {
    crossed = with_initial(crossed, first_a, last_b);
    const name_pair mirrored = with_initial({crossed.last, crossed.first}, last_a, first_b);
    return {mirrored.last, mirrored.first};
}

// A bound of one crossed name, raised where an initial might be. Asked for
// almost every pair, whose names mostly differ in their first letter.
float crossed_bound(profiled_text x, profiled_text y) noexcept {
    const float bound = name_similarity_bound(x, y);
    if (bound >= limits::contained || x.s[0] != y.s[0] || !either_prefix(x.s, y.s))
        return bound;
    return limits::contained;
}

// A swap keeps one name whole; the other may be whole too, cut to its
// initial or short of a letter. "Peter Hansen" and "Hans Peter" are two
// people: "hans" only begins "hansen".
bool looks_like_swap(name_crossing x, name_crossing y) noexcept {
    return x != name_crossing::none && y != name_crossing::none &&
           (x == name_crossing::whole || y == name_crossing::whole);
}

// Names entered in each other's columns, taken only where it looks like a
// swap and does better than the straight pair: on a tie the names stay in
// their own columns. Left alone where no set still open could hold it.
bool crossed_pair_wins(profiled_text first_a, profiled_text last_a, profiled_text first_b,
                       profiled_text last_b, float straight, const threshold_check &thresholds,
                       name_pair &crossed) noexcept {
    // Bounds rule out most pairs before any measure runs.
    const float bound_last = crossed_bound(last_a, first_b);
    if (!thresholds.open_set_holds(SIM_ATTR_LAST_NAME, bound_last))
        return false;
    const float bound_first = crossed_bound(first_a, last_b);
    if (!(bound_first + bound_last > straight) ||
        !thresholds.open_set_holds(SIM_ATTR_FIRST_NAME, bound_first, SIM_ATTR_LAST_NAME, bound_last))
        return false;
    if (!looks_like_swap(cross_names(first_a.s, last_b.s), cross_names(last_a.s, first_b.s)))
        return false;
    crossed = with_crossed_initial({name_similarity(first_a, last_b), name_similarity(last_a, first_b)},
                                   first_a.s, last_a.s, first_b.s, last_b.s);
    return crossed.first + crossed.last > straight &&
           thresholds.open_set_holds(SIM_ATTR_FIRST_NAME, crossed.first, SIM_ATTR_LAST_NAME, crossed.last);
}

name_pair compare_names(const prepared_address &a, const prepared_address &b,
                        const threshold_check &thresholds) noexcept {
    const profiled_text first_a = a.first_name();
    const profiled_text first_b = b.first_name();
    const profiled_text last_a = a.last_name();
    const profiled_text last_b = b.last_name();

    const name_pair raw{name_similarity(first_a, first_b), name_similarity(last_a, last_b)};
    name_pair names = with_initial(raw, first_a.s, first_b.s);
    name_pair crossed{};
    bool crossed_wins = false;
    if (raw.first + raw.last < 0.0f) {
        // A name slot holding an unknown id: the crossed pair is always asked.
        crossed = {name_similarity(first_a, last_b), name_similarity(last_a, first_b)};
        crossed_wins = crossed.first + crossed.last > raw.first + raw.last;
    } else if (raw.first + raw.last < 2.0f && !thresholds.all_violated() && !first_a.s.empty() &&
               !first_b.s.empty() && !last_a.s.empty() && !last_b.s.empty()) {
        // Both sides as they would be kept, an initial raised on either.
        crossed_wins = crossed_pair_wins(first_a, last_a, first_b, last_b, names.first + names.last,
                                         thresholds, crossed);
    }
    if (crossed_wins)
        names = crossed;

    const bool both_first = !first_a.s.empty() && !first_b.s.empty();
    const bool both_last = !last_a.s.empty() && !last_b.s.empty();
    return {both_first && names.first >= 0.0f ? names.first : 0.0f,
            both_last && names.last >= 0.0f ? names.last : 0.0f};
}

double weighted_sum(const TSimResult &r, const TSimAttrWeights &w) noexcept {
    return double(w.w_company) * r.sim_company + double(w.w_title) * r.sim_title +
           double(w.w_first_name) * r.sim_first_name + double(w.w_last_name) * r.sim_last_name +
           double(w.w_street) * r.sim_street + double(w.w_street_nr) * r.sim_street_nr +
           double(w.w_zip_code) * r.sim_zip_code + double(w.w_city) * r.sim_city +
           double(w.w_country) * r.sim_country;
}

} // namespace

void score_pair(const prepared_address &a, const prepared_address &b, TSimResult &result) noexcept {
    result.ID1 = a.ID;
    result.ID2 = b.ID;
    result.Address1 = a.source;
    result.Address2 = b.source;
    if (a.Prio == 0 || b.Prio == 0 || (a.Prio == 1 && b.Prio == 1)) {
        result.Status = SIM_STATUS_NOT_COMPARED;
        return;
    }

    const library_state &st = state();
    const TSimAttrWeights &w = st.weights;
    threshold_check thresholds(st.thresholds);
    score_totals totals;
    // With fast comparison a pair that no set can accept any more is not compared further.
    const auto skipped = [&] { return st.fast_comparison && thresholds.all_violated(); };
    const auto both = [&](int attribute) {
        return !a.field(attribute).empty() && !b.field(attribute).empty();
    };
    const auto either = [&](int attribute) {
        return !a.field(attribute).empty() || !b.field(attribute).empty();
    };

    if (both(SIM_ATTR_COMPANY)) {
        const float s = compare_company(a, b);
        result.sim_company = s;
        thresholds.check(SIM_ATTR_COMPANY, s);
        if (s > 0.0f) {
            totals.weight_sum += w.w_company;
            ++totals.name_count;
        }
    }

    const bool names_a = !a.field(SIM_ATTR_FIRST_NAME).empty() || !a.field(SIM_ATTR_LAST_NAME).empty();
    const bool names_b = !b.field(SIM_ATTR_FIRST_NAME).empty() || !b.field(SIM_ATTR_LAST_NAME).empty();
    if (!skipped() && names_a && names_b) {
        const name_pair names = compare_names(a, b, thresholds);
        result.sim_first_name = names.first;
        result.sim_last_name = names.last;
        // A name on one side only counts as 0 against the thresholds.
        if (either(SIM_ATTR_FIRST_NAME)) {
            thresholds.check(SIM_ATTR_FIRST_NAME, names.first);
            if (names.first > 0.0f) {
                totals.weight_sum += w.w_first_name;
                ++totals.name_count;
            }
        }
        if (either(SIM_ATTR_LAST_NAME)) {
            thresholds.check(SIM_ATTR_LAST_NAME, names.last);
            if (names.last > 0.0f) {
                totals.weight_sum += w.w_last_name;
                ++totals.name_count;
            }
        }
        // The title adds nothing when both names agree completely.
        const bool names_identical =
            names.first >= limits::names_identical && names.last >= limits::names_identical;
        if (!skipped() && !names_identical && both(SIM_ATTR_TITLE)) {
            result.sim_title = compare_title(a, b);
            totals.weight_sum += w.w_title;
            thresholds.check(SIM_ATTR_TITLE, result.sim_title);
        }
    }

    if (!skipped() && both(SIM_ATTR_STREET)) {
        result.sim_street = compare_street(a, b);
        totals.weight_sum += w.w_street;
        thresholds.check(SIM_ATTR_STREET, result.sim_street);
        totals.place_count = 1;
    }

    if (!skipped() && both(SIM_ATTR_STREET_NR)) {
        result.sim_street_nr =
            compare_plain(a.field(SIM_ATTR_STREET_NR), b.field(SIM_ATTR_STREET_NR), slot::street_nr);
        totals.weight_sum += w.w_street_nr;
        thresholds.check(SIM_ATTR_STREET_NR, result.sim_street_nr);
    }

    // The zip code is tested against the thresholds only with the city below.
    if (!skipped() && both(SIM_ATTR_ZIP_CODE)) {
        result.sim_zip_code =
            compare_plain(a.field(SIM_ATTR_ZIP_CODE), b.field(SIM_ATTR_ZIP_CODE), slot::zip_code);
        totals.weight_sum += w.w_zip_code;
        ++totals.place_count;
    }

    if (!skipped() && both(SIM_ATTR_CITY)) {
        if (either_contains(a.city_main_text(), b.city_main_text())) {
            // Same city, perhaps another district: no threshold can object.
            result.sim_city = a.field(SIM_ATTR_CITY) == b.field(SIM_ATTR_CITY) ? 1.0f : limits::contained;
        } else {
            const float city_threshold = st.thresholds.empty() ? 0.0f : st.thresholds.front().th_city;
            const float city = compare_city(a, b, city_threshold, result.sim_zip_code);
            result.sim_city = city;
            // A weak city must at least come with a matching zip code.
            if (!thresholds.check(SIM_ATTR_CITY, city) && city < limits::contained)
                thresholds.check(SIM_ATTR_ZIP_CODE, result.sim_zip_code);
        }
        totals.weight_sum += w.w_city;
        ++totals.place_count;
    }

    if (!skipped() && both(SIM_ATTR_COUNTRY)) {
        result.sim_country =
            compare_plain(a.field(SIM_ATTR_COUNTRY), b.field(SIM_ATTR_COUNTRY), slot::country);
        totals.weight_sum += w.w_country;
        thresholds.check(SIM_ATTR_COUNTRY, result.sim_country);
    }

    // An overall similarity needs a name or company and two pieces of the place.
    const bool enough = totals.weight_sum >= 1 && !thresholds.all_violated() && totals.name_count > 0 &&
                        totals.place_count >= 2;
    result.similarity =
        enough ? static_cast<float>(weighted_sum(result, w) / static_cast<double>(totals.weight_sum)) : 0.0f;

    if (!thresholds.has_sets())
        result.Status = SIM_STATUS_NO_THRESHOLDS;
    else if (result.similarity > limits::overall_above && !thresholds.all_violated())
        result.Status = SIM_STATUS_MATCH;
    else
        result.Status = SIM_STATUS_REJECTED;
}

} // namespace vetak::sim
