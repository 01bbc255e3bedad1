/*
 * Checks the library's global session state through the plain exports init, set_threshold,
 * set_weights, the fast-comparison switches and deinit, reading the state object directly after
 * each call. A call carrying a threshold or weights record with a wrong size tag must fail as a
 * whole and keep the earlier values. init replaces any earlier session, and null or zero arguments
 * fall back to defaults. TearDown calls deinit after every test, so the next init meets no
 * leftover session.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "engine/library_state.h"

namespace sim = vetak::sim;

namespace {

// Every threshold gets the same value. The size tag defaults to the correct one, and passing
// another size builds a record that must be rejected.
TSimThresholds thresholds(float value, std::uint32_t size = SIM_THRESHOLDS_SIZE) {
    return {size, value, value, value, value, value, value, value, value, value};
}

TSimAttrWeights weights(std::int32_t value, std::uint32_t size = SIM_ATTR_WEIGHTS_SIZE) {
    return {size, value, value, value, value, value, value, value, value, value};
}

// Compares the whole records byte for byte, size tag included.
bool same(const TSimAttrWeights &a, const TSimAttrWeights &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class LibraryState : public testing::Test {
protected:
    void TearDown() override { ::deinit(); }
    // A reference to the single global state, read directly to see what each export changed.
    sim::library_state &s = sim::state();
};

TEST_F(LibraryState, SizeTagsOneOffAreRejectedEverywhere) {
    ASSERT_EQ(::init(nullptr, 0, nullptr, 0), SIM_OK);
    const std::array<TSimThresholds, 2> good = {thresholds(0.5f), thresholds(0.25f)};
    ASSERT_EQ(::set_threshold(good.data(), 2), SIM_OK);
    const TSimAttrWeights kept = weights(7);
    ASSERT_EQ(::set_weights(&kept), SIM_OK);

    for (std::uint32_t size : {SIM_THRESHOLDS_SIZE - 1u, SIM_THRESHOLDS_SIZE + 1u, 0u}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(::set_threshold(good.data(), 2), SIM_OK);
        // The bad set is the second one: nothing of the call is taken.
        const std::array<TSimThresholds, 2> bad = {thresholds(0.9f), thresholds(0.9f, size)};
        EXPECT_EQ(::set_threshold(bad.data(), 2), SIM_BAD_RECORD_SIZE);
        ASSERT_EQ(s.thresholds.size(), 2u);
        EXPECT_EQ(s.thresholds[0].th_city, 0.5f);
        EXPECT_EQ(s.thresholds[1].th_city, 0.25f);
        // init given the same bad sets fails and leaves no session initialised.
        EXPECT_EQ(::init(bad.data(), 2, nullptr, 1), SIM_BAD_RECORD_SIZE);
        EXPECT_FALSE(s.initialised);
    }
    for (std::uint32_t size : {SIM_ATTR_WEIGHTS_SIZE - 1u, SIM_ATTR_WEIGHTS_SIZE + 1u, 36u}) {
        SCOPED_TRACE(size);
        // Each round first re-establishes a session with weights 7, so the rejected set_weights
        // can be shown to keep them.
        ASSERT_EQ(::init(good.data(), 2, &kept, 1), SIM_OK);
        const TSimAttrWeights bad = weights(9, size);
        EXPECT_EQ(::set_weights(&bad), SIM_BAD_RECORD_SIZE);
        EXPECT_TRUE(same(s.weights, kept));
        // init with two valid sets and bad weights fails as a whole.
        EXPECT_EQ(::init(good.data(), 2, &bad, 1), SIM_BAD_RECORD_SIZE);
        EXPECT_FALSE(s.initialised);
    }
}

TEST_F(LibraryState, InitWithoutThresholdsOrWeights) {
    // The fourth argument sets fast_comparison: 1 and 7 turn it on, 0 turns it off. No sets and
    // null weights give an empty threshold list and the default weights.
    ASSERT_EQ(::init(nullptr, 0, nullptr, 1), SIM_OK);
    EXPECT_TRUE(s.initialised);
    EXPECT_TRUE(s.thresholds.empty());
    EXPECT_TRUE(same(s.weights, sim::default_weights));
    EXPECT_TRUE(s.fast_comparison);
    ASSERT_NE(s.single_result, nullptr);
    // init also creates a single result record, tagged with its size and with status 0.
    EXPECT_EQ(s.single_result->dwSize, std::uint32_t(SIM_RESULT_SIZE));
    EXPECT_EQ(s.single_result->Status, 0);
    const TSimAddress *first = s.single_result->Address1; // by value: the field is not 8-aligned
    EXPECT_EQ(first, nullptr);
}

TEST_F(LibraryState, InitForgetsTheEarlierSession) {
    const std::array<TSimThresholds, 3> sets = {thresholds(0.1f), thresholds(0.2f), thresholds(0.3f)};
    const TSimAttrWeights w = weights(4);
    ASSERT_EQ(::init(sets.data(), 3, &w, 0), SIM_OK);
    EXPECT_EQ(s.thresholds.size(), 3u);
    EXPECT_EQ(s.thresholds[2].th_country, 0.3f);
    EXPECT_TRUE(same(s.weights, w));
    EXPECT_FALSE(s.fast_comparison);

    // The second init keeps only the one set passed, and because its weights are null, it drops
    // the weights 4 back to the defaults.
    ASSERT_EQ(::init(sets.data(), 1, nullptr, 7), SIM_OK);
    EXPECT_EQ(s.thresholds.size(), 1u);
    EXPECT_TRUE(same(s.weights, sim::default_weights));
    EXPECT_TRUE(s.fast_comparison);
}

TEST_F(LibraryState, SetThresholdAndWeights) {
    ASSERT_EQ(::init(nullptr, 0, nullptr, 1), SIM_OK);
    const std::array<TSimThresholds, 2> sets = {thresholds(0.55f), thresholds(0.99f)};
    EXPECT_EQ(::set_threshold(sets.data(), 2), SIM_OK);
    EXPECT_EQ(s.thresholds.size(), 2u);
    EXPECT_EQ(::set_threshold(sets.data(), 0), SIM_OK); // count 0 discards
    EXPECT_TRUE(s.thresholds.empty());
    EXPECT_EQ(::set_threshold(sets.data(), 1), SIM_OK);
    EXPECT_EQ(::set_threshold(nullptr, 5), SIM_OK); // so does a null pointer
    EXPECT_TRUE(s.thresholds.empty());
    EXPECT_EQ(::set_threshold(sets.data(), 2), SIM_OK);
    EXPECT_EQ(::set_threshold(sets.data(), -1), SIM_BAD_RECORD_SIZE); // kept as they were
    EXPECT_EQ(s.thresholds.size(), 2u);

    const TSimAttrWeights w = weights(2);
    EXPECT_EQ(::set_weights(&w), SIM_OK);
    EXPECT_TRUE(same(s.weights, w));
    // Null weights restore the defaults, which include company 5, zip code 2 and country 3.
    EXPECT_EQ(::set_weights(nullptr), SIM_OK);
    EXPECT_TRUE(same(s.weights, sim::default_weights));
    EXPECT_EQ(s.weights.w_company, 5);
    EXPECT_EQ(s.weights.w_zip_code, 2);
    EXPECT_EQ(s.weights.w_country, 3);

    ::disable_fast_comparison();
    EXPECT_FALSE(s.fast_comparison);
    ::enable_fast_comparison();
    EXPECT_TRUE(s.fast_comparison);
}

TEST_F(LibraryState, DeinitFreesTheSessionAndMayRepeat) {
    ::deinit(); // before any init
    const std::array<TSimThresholds, 1> sets = {thresholds(0.5f)};
    const TSimAttrWeights w = weights(3);
    ASSERT_EQ(::init(sets.data(), 1, &w, 1), SIM_OK);
    ::deinit();
    // After deinit the state is empty again: no thresholds, default weights, and no single result,
    // legal forms, salutations or engine.
    EXPECT_FALSE(s.initialised);
    EXPECT_TRUE(s.thresholds.empty());
    EXPECT_TRUE(same(s.weights, sim::default_weights));
    EXPECT_EQ(s.single_result, nullptr);
    EXPECT_TRUE(s.legal_forms.empty());
    EXPECT_TRUE(s.salutations.empty());
    EXPECT_EQ(s.engine, nullptr);
    ::deinit();
    EXPECT_FALSE(s.initialised);
    // After deinit only init may be called, and it works again.
    EXPECT_EQ(::init(sets.data(), 1, nullptr, 1), SIM_OK);
    EXPECT_TRUE(s.initialised);
}

} // namespace
