#pragma once

// Builds address records and prepared addresses for the comparer tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "comparison/prepared_address.h"
#include "include/vetak32sim.h"

namespace vetak::sim::scoring_test {

struct address_text {
    std::u16string_view company = {};
    std::u16string_view title = {};
    std::u16string_view first_name = {};
    std::u16string_view last_name = {};
    std::u16string_view street = {};
    std::u16string_view street_nr = {};
    std::u16string_view zip_code = {};
    std::u16string_view city = {};
    std::u16string_view country = {};
    std::int32_t prio = 2;
    std::uint32_t id = 0;
};

// Two texts and the similarity a comparer gives them, for tables of cases.
struct text_pair_case {
    const char *why;
    std::u16string_view a;
    std::u16string_view b;
    float expected;
};

// Checks every case of a table against compare(a, b).
template <typename Compare>
void expect_similarities(std::span<const text_pair_case> cases, Compare compare, float tolerance = 1e-4f) {
    for (const text_pair_case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_NEAR(compare(c.a, c.b), c.expected, tolerance);
    }
}

// A record with dwSize 2138 and the given texts (cut to their field's capacity).
TSimAddress make_record(const address_text &fields);

// The record prepared and derived, as the scoring sees it (needs an open session
// for the keyword lists).
prepared_address prepared_from(const address_text &fields);

// Normalised form of a text of the given attribute type.
std::u16string normal_form(std::u16string_view s, int type);

// An open session (init) for the lifetime of the object, closed by deinit.
class session {
public:
    explicit session(const TSimThresholds *sets = nullptr, int count = 0, bool fast = true);
    ~session();
    session(const session &) = delete;
    session &operator=(const session &) = delete;
};

// The two threshold sets the program passes by default.
extern const TSimThresholds builtin_sets[2];

} // namespace vetak::sim::scoring_test
