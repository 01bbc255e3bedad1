/*
 * Replaces the global allocation operators with malloc and free versions that count every request
 * and remember the largest one, then checks that the string measures, normalisation and pair
 * scoring allocate nothing for inputs of field size. It also checks that the Levenshtein distance
 * of a very long text keeps memory in proportion to the shorter text only. Each test sets the
 * counters to zero just before the block it measures, so building strings, buffers and the scoring
 * session beforehand is not counted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "comparison/pair_scoring.h"
#include "comparison/prepared_address.h"
#include "measures/function_slots.h"
#include "measures/string_measures.h"
#include "normalisation/normalize.h"
#include "scoring_records.h"

// The replacements below pair malloc with free; GCC cannot see that through the
// inlined standard allocator.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts every allocation of the process, so that a measure that allocates per
// call shows up.
namespace {
std::size_t allocations = 0;
std::size_t largest_allocation = 0;
} // namespace

void *operator new(std::size_t n) {
    ++allocations;
    largest_allocation = std::max(largest_allocation, n);
    // malloc of zero bytes may return null, which would throw bad_alloc here; asking for one byte
    // gives a zero-sized new a real pointer.
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t n) {
    // Array new goes through the counting scalar new, so vector and string buffers are counted as
    // well.
    return operator new(n);
}
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete[](void *p) noexcept {
    std::free(p);
}
// The sized forms must also release through free, since every block came from malloc.
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept {
    std::free(p);
}

namespace sim = vetak::sim;

namespace {

TEST(MeasureAllocations, NoneForFieldSizedTexts) {
    // The longest normalised company (509) and ordinary fields.
    const std::u16string company_a(509, u'a');
    const std::u16string company_b = u"mueller bau " + std::u16string(497, u'b');
    const std::u16string street_a = u"bahnhof str";
    const std::u16string street_b = u"am bahnhof";
    const std::u16string raw(SIM_COMPANY_CAPACITY, u'\u00DF');
    // The buffer is sized before the counter is reset, so its own allocation does not count.
    std::vector<char16_t> dest(sim::normalized_capacity(raw.size()));

    allocations = 0;
    // Ids 0 to 6 run every measure the dispatcher knows, each once on the long company pair and
    // once on the short street pair.
    for (int id = 0; id <= 6; ++id) {
        sim::similarity_by_id(id, company_a, company_b);
        sim::similarity_by_id(id, street_a, street_b);
    }
    sim::levenshtein_distance(company_a, company_b);
    for (int type = 0; type < SIM_ATTR_COUNT; ++type)
        sim::normalize(raw, type, dest);
    sim::transliterate(raw, dest);
    EXPECT_EQ(allocations, 0u);
}

TEST(MeasureAllocations, LevenshteinKeepsOnlyRowsOfTheShorterText) {
    const std::u16string long_text(200000, u'x');
    const std::u16string short_text(600, u'y'); // past the stack buffer
    allocations = 0;
    largest_allocation = 0;
    // No character matches, so the distance is 600 substitutions plus 199400 insertions, 200000 in
    // either order.
    EXPECT_EQ(sim::levenshtein_distance(long_text, short_text), 200000);
    EXPECT_EQ(sim::levenshtein_distance(short_text, long_text), 200000);
    EXPECT_LE(allocations, 2u);
    // Three rows of 601 ints are 7212 bytes, while one row sized by the long text would already
    // take 200001 ints.
    EXPECT_LE(largest_allocation, 3 * (short_text.size() + 1) * sizeof(int));
}

// Scoring runs for every pair of every window: after the session is set up, a
// pair costs no allocation, neither through score_pair nor calculate_similarity.
TEST(ScoringAllocations, NoneForAPair) {
    using namespace vetak::sim::scoring_test;
    session open(builtin_sets, 2, false);
    const TSimAddress a = make_record({.company = u"Müller Holzbau GmbH & Co. KG",
                                       .title = u"Herr",
                                       .first_name = u"Hans Peter",
                                       .last_name = u"Müller-Lüdenscheidt",
                                       .street = u"Auf dem Berg",
                                       .street_nr = u"12a",
                                       .zip_code = u"80331",
                                       .city = u"Bad Homburg vor der Höhe",
                                       .country = u"DEU"});
    const TSimAddress b = make_record({.company = u"Mueller Holzbau",
                                       .title = u"Hr. Dr.",
                                       .first_name = u"H.",
                                       .last_name = u"Mueller",
                                       .street = u"Bergstr.",
                                       .street_nr = u"12",
                                       .zip_code = u"80339",
                                       .city = u"Bad Homburg",
                                       .country = u"Deutschland"});
    sim::prepared_address pa;
    sim::prepared_address pb;
    // This call runs before the reset, so room set up on the first call is not counted.
    calculate_similarity(&a, &b); // the first call may set up per-thread room

    // Preparing and deriving the parts happen after the reset, so they must fill the existing
    // prepared_address objects without allocating.
    allocations = 0;
    sim::prepare_address(&a, pa);
    sim::prepare_address(&b, pb);
    sim::derive_address_parts(pa);
    sim::derive_address_parts(pb);
    TSimResult result{};
    for (int i = 0; i < 10; ++i) {
        // The result is cleared each round, so the checks below see only the scores of the last
        // pair.
        result = TSimResult{};
        sim::score_pair(pa, pb, result);
        calculate_similarity(&a, &b);
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_GT(result.sim_company, 0.0f) << "every attribute was compared";
    EXPECT_GT(result.sim_country, 0.0f);
}

} // namespace
