// ctest-labels: threads
// Comparison workers score pairs of the same prepared addresses at once: the
// scoring only reads them (nothing is derived on the way), so every thread gets
// the result a single thread gets.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <thread>
#include <vector>

#include "comparison/pair_scoring.h"
#include "comparison/prepared_address.h"
#include "scoring_records.h"

using namespace vetak::sim;
using namespace vetak::sim::scoring_test;

namespace {

// Scores all sixteen ordered pairs of the four addresses on one thread, then has four threads
// score the same pairs fifty times each over the one shared vector, and requires each thread's
// last round to match the single-thread result byte for byte.
TEST(ParallelScoring, SharedPreparedAddressesGiveTheSameResults) {
    // The session outlives the worker threads, because it is destroyed only at the end of this
    // scope and every thread is joined before that.
    session open(builtin_sets, 2, false);
    const std::array<address_text, 4> texts = {{
        {.company = u"Müller Holzbau GmbH",
         .title = u"Herr",
         .first_name = u"Hans",
         .last_name = u"Müller",
         .street = u"Auf dem Berg",
         .street_nr = u"12",
         .zip_code = u"80331",
         .city = u"München",
         .country = u"DEU"},
        {.company = u"Mueller Holzbau",
         .title = u"Hr.",
         .first_name = u"H.",
         .last_name = u"Mueller",
         .street = u"Bergstr.",
         .street_nr = u"12a",
         .zip_code = u"80331",
         .city = u"München-Schwabing",
         .country = u"DEU"},
        {.title = u"Frau",
         .first_name = u"Anna Maria",
         .last_name = u"Schmidt",
         .street = u"Hauptstraße",
         .street_nr = u"3",
         .zip_code = u"55252",
         .city = u"Mainz Kastel",
         .country = u"DEU"},
        {.title = u"Herr und Frau",
         .first_name = u"Maria",
         .last_name = u"Schmitt",
         .street = u"Hauptstr.",
         .street_nr = u"3",
         .zip_code = u"55252",
         .city = u"Kastel",
         .country = u"Deutschland"},
    }};
    // Each address is prepared once, before any thread starts, so the workers only ever read these
    // entries.
    std::vector<prepared_address> prepared;
    for (const address_text &t : texts)
        prepared.push_back(prepared_from(t));

    // Results are appended row by row, i then j, so entry k is pair (k / 4, k % 4). For example,
    // pair 6 is prepared[1] against prepared[2]. Each address is also scored against itself, and
    // both orders of every pair are scored.
    const auto score_all = [&](std::vector<TSimResult> &out) {
        for (std::size_t i = 0; i < prepared.size(); ++i)
            for (std::size_t j = 0; j < prepared.size(); ++j) {
                // Every member starts at zero and dwSize carries the size tag before scoring, so
                // any field score_pair does not write stays equal across runs, which the memcmp
                // below relies on.
                TSimResult r{};
                r.dwSize = SIM_RESULT_SIZE;
                score_pair(prepared[i], prepared[j], r);
                out.push_back(r);
            }
    };
    std::vector<TSimResult> expected;
    score_all(expected);

    constexpr int thread_count = 4;
    // Each thread writes only its own vector, so collecting the results needs no locking.
    std::vector<std::vector<TSimResult>> results(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                // Only the last of the fifty rounds is kept and checked; the earlier rounds keep
                // the threads scoring at the same time.
                results[t].clear();
                score_all(results[t]);
            }
        });
    for (std::thread &t : threads)
        t.join();

    for (const auto &got : results) {
        // ASSERT leaves the test on a size mismatch, before the loop below could index past the
        // shorter vector.
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_EQ(std::memcmp(&got[k], &expected[k], sizeof(TSimResult)), 0) << "pair " << k;
    }
}

} // namespace
