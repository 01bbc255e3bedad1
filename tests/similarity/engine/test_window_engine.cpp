// ctest-labels: threads
// The window engine through the batch exports: ring layout, placeholders, the
// array feed, and batch results against single comparisons.

#include <climits>
#include <cstring>
#include <iterator>
#include <string_view>
#include <tuple>
#include <vector>

#include "window_engine_fixture.h"

namespace vetak::sim::testing {
namespace {

std::vector<TSimAddress> plain_addresses(std::size_t count, std::uint64_t seed = 7) {
    return feed_input(count, seed, 0, 0);
}

TEST(WindowEngine, RingOfHundredWithCorrectedCounts) {
    library_session session;
    const int before = thread_baseline();
    ASSERT_EQ(init_snm(0, 100, 0, -1), SIM_OK);
    const window_engine &engine = *current_engine();
    EXPECT_EQ(engine.window_count(), 1);
    EXPECT_EQ(engine.slot_count(), 100U);
    EXPECT_EQ(engine.result_count(), 99U);
    EXPECT_EQ(engine.comparison_threads(), 1U);
    EXPECT_EQ(engine.preparation_threads(), 1U);
    EXPECT_EQ(threads_settled_at(before + 1), before + 1);

    const std::vector<TSimAddress> input = plain_addresses(101);
    for (std::size_t i = 0; i < 100; ++i) {
        ASSERT_EQ(add_address(&input[i]), SIM_OK);
    }
    const TSimResult *results = calculate_similarity_array(nullptr, nullptr);
    ASSERT_NE(results, nullptr);
    for (std::size_t j = 0; j < 99; ++j) {
        EXPECT_EQ(results[j].dwSize, static_cast<std::uint32_t>(SIM_RESULT_SIZE));
        EXPECT_EQ(by_value(results[j].Address1), &input[0]);
        EXPECT_EQ(by_value(results[j].Address2), &input[j + 1]);
    }
    // The 101st add overwrites slot 0, so slot 1 heads the window.
    ASSERT_EQ(add_address(&input[100]), SIM_OK);
    EXPECT_EQ(engine.start_index(), 1U);
    results = calculate_similarity_array(nullptr, nullptr);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(by_value(results[0].Address1), &input[1]);
    EXPECT_EQ(by_value(results[0].Address2), &input[2]);
    EXPECT_EQ(by_value(results[98].Address2), &input[100]);
}

TEST(WindowEngine, WindowSizeOneComparesNothing) {
    library_session session;
    ASSERT_EQ(init_snm(3, 1, 2, 2), SIM_OK);
    EXPECT_EQ(current_engine()->result_count(), 0U);
    const std::vector<TSimAddress> input = plain_addresses(4);
    ASSERT_EQ(add_address_array(input.data(), 4), SIM_OK);
    EXPECT_NE(calculate_similarity_array(nullptr, nullptr), nullptr);
}

TEST(WindowEngine, NullAddDuringFillStandsForThePlaceholder) {
    library_session session;
    ASSERT_EQ(init_snm(1, 4, 2, 1), SIM_OK);
    const std::vector<TSimAddress> input = plain_addresses(4);
    ASSERT_EQ(add_address(&input[0]), SIM_OK);
    ASSERT_EQ(add_address(nullptr), SIM_PLACEHOLDER_ADDED);
    ASSERT_EQ(add_address(&input[2]), SIM_OK);
    ASSERT_EQ(add_address(&input[3]), SIM_OK);
    const TSimResult *results = calculate_similarity_array(nullptr, nullptr);
    ASSERT_NE(results, nullptr);
    const TSimAddress *placeholder = current_engine()->placeholder();
    EXPECT_EQ(placeholder->dwSize, static_cast<std::uint32_t>(SIM_ADDRESS_SIZE));
    EXPECT_EQ(by_value(results[0].Address2), placeholder);
    EXPECT_EQ(results[0].ID2, 0U);
    EXPECT_EQ(results[0].Status, SIM_STATUS_NOT_COMPARED);
    EXPECT_EQ(results[0].similarity, 0.0f);
    EXPECT_NE(results[1].Status, SIM_STATUS_NOT_COMPARED);
}

TEST(WindowEngine, ArrayFeedWrapsAroundTheRing) {
    library_session session;
    ASSERT_EQ(init_snm(1, 10, 3, 3), SIM_OK);
    const window_engine &engine = *current_engine();
    const std::vector<TSimAddress> input = plain_addresses(13);
    for (std::size_t i = 0; i < 8; ++i) {
        ASSERT_EQ(add_address(&input[i]), SIM_OK);
    }
    // Two records fill slots 8 and 9, three overwrite slots 0, 1 and 2.
    ASSERT_EQ(add_address_array(&input[8], 5), SIM_OK);
    EXPECT_EQ(engine.fill_count(), 10U);
    EXPECT_EQ(engine.start_index(), 3U);
    for (std::size_t slot = 0; slot < 10; ++slot) {
        const std::size_t expected = slot < 3 ? 10 + slot : slot;
        EXPECT_EQ(engine.slot(slot).source, &input[expected]) << "slot " << slot;
    }
    const TSimResult *results = calculate_similarity_array(nullptr, nullptr);
    ASSERT_NE(results, nullptr);
    for (std::size_t j = 0; j < 9; ++j) {
        EXPECT_EQ(by_value(results[j].Address1), &input[3]);
        EXPECT_EQ(by_value(results[j].Address2), &input[4 + j]);
    }
}

// A wrong size tag consumes its slot with the placeholder, so the address that
// the slot held before the ring wrapped is not compared again.
TEST(WindowEngine, WrongSizeTagPutsThePlaceholderIntoTheSlot) {
    library_session session;
    ASSERT_EQ(init_snm(1, 4, 2, 2), SIM_OK);
    const window_engine &engine = *current_engine();
    std::vector<TSimAddress> input = plain_addresses(6);
    ASSERT_EQ(add_address_array(input.data(), 4), SIM_OK);

    input[4].dwSize = SIM_ADDRESS_SIZE - 1;
    EXPECT_EQ(add_address(&input[4]), SIM_BAD_ADDRESS_SIZE);
    EXPECT_EQ(engine.slot(0).source, engine.placeholder());

    input[5].dwSize = 2100;
    EXPECT_EQ(add_address_array(&input[5], 1), SIM_BAD_RECORD_SIZE);
    EXPECT_EQ(engine.slot(1).source, engine.placeholder());
    EXPECT_EQ(engine.start_index(), 2U);

    const TSimResult *results = calculate_similarity_array(nullptr, nullptr);
    ASSERT_NE(results, nullptr);
    for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_NE(by_value(results[j].Address2), &input[0]);
        EXPECT_NE(by_value(results[j].Address2), &input[1]);
    }
    EXPECT_EQ(by_value(results[1].Address2), engine.placeholder());
    EXPECT_EQ(results[1].Status, SIM_STATUS_NOT_COMPARED);
}

// n calls' worth of records in one array: only the last ring-full is
// prepared, each into the slot its single add would have used.
TEST(WindowEngine, ArrayLongerThanTheRingKeepsItsLastRecords) {
    library_session session;
    ASSERT_EQ(init_snm(2, 3, 2, 8), SIM_OK);
    const window_engine &engine = *current_engine();
    std::vector<TSimAddress> input = plain_addresses(12);
    ASSERT_EQ(add_address(&input[0]), SIM_OK);
    input[3].dwSize = 7; // overwritten within the array, still reported
    EXPECT_EQ(add_address_array(&input[1], 11), SIM_BAD_RECORD_SIZE);
    EXPECT_EQ(engine.fill_count(), 4U);
    EXPECT_EQ(engine.start_index(), 0U);
    for (std::size_t slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(engine.slot(slot).source, &input[8 + slot]) << "slot " << slot;
    }
}

TEST(WindowEngine, InvalidArgumentsStartNothing) {
    library_session session;
    const int before = thread_baseline();
    const std::vector<std::tuple<int, int, int, int>> cases = {
        {1, 0, 1, 1},       {1, -3, 1, 1},    {INT_MAX, 2, 1, 1},       {2, INT_MAX, 1, 1},
        {4096, 4098, 1, 1}, {1, 16386, 1, 1}, {INT_MIN, INT_MIN, 1, 1},
    };
    for (const auto &[windows, size, threads, prepThreads] : cases) {
        EXPECT_EQ(init_snm(windows, size, threads, prepThreads), engine_invalid_argument)
            << windows << " x " << size;
        EXPECT_EQ(threads_settled_at(before), before);
        EXPECT_EQ(add_address(nullptr), engine_unavailable);
        EXPECT_EQ(calculate_similarity_array(nullptr, nullptr), nullptr);
    }
    ASSERT_EQ(init_snm(INT_MIN, 3, 1, 1), SIM_OK);
    EXPECT_EQ(current_engine()->window_count(), 1);
    const std::vector<TSimAddress> input = plain_addresses(2);
    EXPECT_EQ(add_address_array(nullptr, 3), engine_invalid_argument);
    EXPECT_EQ(add_address_array(input.data(), -1), engine_invalid_argument);
    EXPECT_EQ(add_address_array(input.data(), 0), SIM_OK);
    EXPECT_EQ(current_engine()->fill_count(), 0U);
}

TEST(WindowEngine, ThreadCountsAreCapped) {
    library_session session;
    const int before = thread_baseline();
    ASSERT_EQ(init_snm(1, 3, 100000, 100000), SIM_OK);
    EXPECT_EQ(current_engine()->comparison_threads(), static_cast<unsigned>(engine_max_threads));
    EXPECT_EQ(current_engine()->preparation_threads(), static_cast<unsigned>(engine_max_threads));
    // Comparing and preparing take turns on the same workers.
    const int running = before + engine_max_threads;
    EXPECT_EQ(threads_settled_at(running), running);
    deinit();
    EXPECT_EQ(threads_settled_at(before), before);
}

// Window count, window size, comparison threads, preparation threads.
using engine_shape = std::tuple<int, int, int, int>;

// Feeds a sorted list with absent and wrong records through the ring, first
// a whole ring, then about windowCount records per batch in runs of single
// adds and arrays (some longer than the ring), and checks every batch.
std::vector<std::vector<TSimResult>> run_feed(const engine_shape &shape, std::uint64_t seed, bool arrays,
                                              bool singles, int batches = 12) {
    const auto [windows, size, threads, prepThreads] = shape;
    EXPECT_EQ(init_snm(windows, size, threads, prepThreads), SIM_OK);
    const window_engine &engine = *current_engine();
    const std::size_t slots = engine.slot_count();
    const std::vector<TSimAddress> input = feed_input(slots * 6 + 40 * windows + 64, seed, 6, 4);
    ring_model model(engine);
    bench::seeded_random random(seed);
    std::vector<std::vector<TSimResult>> batches_seen;
    std::size_t next = 0;
    const auto feed = [&](std::size_t count) {
        while (count > 0) {
            // The same runs whatever the mode, so that the modes can be compared.
            std::size_t run = 1 + random.below(count);
            if (random.chance(10)) {
                run = slots + 1 + random.below(2 * slots); // as an array it overwrites itself
            }
            const bool coin = random.chance(50);
            run = std::min(run, input.size() - next);
            if (run == 0) {
                return; // the input is used up
            }
            const bool asArray = arrays && (!singles || coin);
            if (asArray) {
                model.add_array(input, next, run);
            } else {
                model.add_singly(input, next, run);
            }
            next += run;
            count -= std::min(count, run);
        }
    };
    feed(slots);
    for (int batch = 0; batch < batches && next < input.size(); ++batch) {
        EXPECT_TRUE(model.ring_full());
        std::vector<TSimResult> seen = model.run_batch();
        // Records as positions in the input, so that runs over their own copies
        // of the input compare equal.
        const auto position = [&input](const TSimAddress *address) {
            return address != nullptr ? reinterpret_cast<const TSimAddress *>(address - input.data() + 1)
                                      : nullptr;
        };
        for (TSimResult &entry : seen) {
            entry.Address1 = position(entry.Address1);
            entry.Address2 = position(entry.Address2);
        }
        batches_seen.push_back(std::move(seen));
        feed(static_cast<std::size_t>(windows));
    }
    return batches_seen;
}

// Sorted windows repeat fields from one record to the next. Each record
// here takes over some fields of the one before (runs), sometimes only part of
// what a measure reads (a first name without the last, a city without its zip
// code), and some are never compared: every batch entry must still be what a
// single comparison of the two records gives, with fast comparison or without.
TEST(WindowEngine, SuccessorsRepeatingFieldsScoreAsAlone) {
    std::vector<TSimAddress> input = plain_addresses(400, 41);
    bench::seeded_random random(41);
    for (std::size_t i = 1; i < input.size(); ++i) {
        TSimAddress &record = input[i];
        const TSimAddress &before = input[i - 1];
        const auto take = [&](auto member) {
            std::memcpy(&(record.*member), &(before.*member), sizeof(record.*member));
        };
        switch (random.below(9)) {
        case 0:
            take(&TSimAddress::company);
            break;
        case 1:
            take(&TSimAddress::first_name);
            take(&TSimAddress::last_name);
            break;
        case 2:
            take(&TSimAddress::first_name);
            break;
        case 3:
            take(&TSimAddress::street);
            break;
        case 4:
            take(&TSimAddress::city);
            take(&TSimAddress::zip_code);
            break;
        case 5:
            take(&TSimAddress::city);
            break;
        case 6: // the whole address again
            take(&TSimAddress::company);
            take(&TSimAddress::first_name);
            take(&TSimAddress::last_name);
            take(&TSimAddress::street);
            take(&TSimAddress::city);
            take(&TSimAddress::zip_code);
            break;
        default:
            break;
        }
        if (random.chance(5))
            record.Prio = 0;
    }
    // A city named by its district counts with the same zip code only: the
    // third record repeats the second's city under another zip code.
    const std::u16string_view cities[][2] = {
        {u"Mainz Kastel", u"55252"}, {u"Kastell", u"55252"}, {u"Kastell", u"99999"}, {u"Kastell", u"55252"}};
    for (std::size_t i = 0; i < std::size(cities); ++i) {
        input[i] = input[0];
        input[i].ID = static_cast<std::uint32_t>(i + 1);
        bench::synthetic_detail::put(input[i].city, cities[i][0]);
        bench::synthetic_detail::put(input[i].zip_code, cities[i][1]);
    }
    for (const int fast : {1, 0}) {
        SCOPED_TRACE(fast);
        ASSERT_EQ(init(builtin_thresholds, 2, nullptr, fast), SIM_OK);
        ASSERT_EQ(init_snm(6, 12, 3, 2), SIM_OK);
        ring_model model(*current_engine());
        const std::size_t slots = current_engine()->slot_count();
        model.add_array(input, 0, slots);
        for (std::size_t next = slots; next + 6 <= input.size(); next += 6) {
            model.run_batch();
            model.add_array(input, next, 6);
        }
        deinit();
    }
}

class WindowEngineShapes : public ::testing::TestWithParam<engine_shape> {};

TEST_P(WindowEngineShapes, EveryBatchResultEqualsTheSingleComparison) {
    library_session session;
    run_feed(GetParam(), 11, true, true);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowEngineShapes,
                         ::testing::Values(engine_shape{1, 2, 1, 1}, engine_shape{3, 5, 2, 3},
                                           engine_shape{4, 3, 8, 8}, // more workers than offsets
                                           engine_shape{10, 25, 3, 1}, engine_shape{7, 10, 8, 3},
                                           engine_shape{25, 4, 1, 8}, engine_shape{2, 1, 2, 2}));

TEST(WindowEngine, ThreadCountsDoNotChangeTheResults) {
    library_session session;
    std::vector<std::vector<TSimResult>> reference;
    for (int threads : {1, 2, 3, 8}) {
        for (int prepThreads : {1, 3, 8}) {
            const auto batches = run_feed({10, 25, threads, prepThreads}, 23, true, true);
            if (reference.empty()) {
                reference = batches;
                continue;
            }
            ASSERT_EQ(batches.size(), reference.size());
            for (std::size_t b = 0; b < batches.size(); ++b) {
                ASSERT_EQ(batches[b].size(), reference[b].size());
                EXPECT_EQ(std::memcmp(batches[b].data(), reference[b].data(),
                                      batches[b].size() * sizeof(TSimResult)),
                          0)
                    << "batch " << b << " with " << threads << " / " << prepThreads << " threads";
            }
        }
    }
}

TEST(WindowEngine, ArrayFeedGivesWhatSingleAddsGive) {
    library_session session;
    const auto singly = run_feed({6, 8, 2, 3}, 31, false, true);
    const auto asArrays = run_feed({6, 8, 2, 3}, 31, true, false);
    ASSERT_EQ(singly.size(), asArrays.size());
    for (std::size_t b = 0; b < singly.size(); ++b) {
        ASSERT_EQ(singly[b].size(), asArrays[b].size());
        EXPECT_EQ(std::memcmp(singly[b].data(), asArrays[b].data(), singly[b].size() * sizeof(TSimResult)), 0)
            << "batch " << b;
    }
}

} // namespace
} // namespace vetak::sim::testing
