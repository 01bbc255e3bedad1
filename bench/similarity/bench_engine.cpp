// The window engine driven as the duplicate search drives it: a sorted list of
// synthetic German addresses with planted near-duplicates, fed one by one with
// add_address, each batch compared with calculate_similarity_array, the end of
// the list padded with null adds.
//
// Reported per run (one pass over the list per iteration):
//   addresses/s  addresses passed through the engine per second of the pass
//   pairs/s      pairs compared per second of comparing (the batches alone)
//   feed_share   share of the pass spent feeding (preparing) addresses
//   matches      pairs of one pass with status 0 (a sanity check of the work)

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "include/vetak32sim.h"
#include "synthetic_addresses.h"

namespace {

constexpr std::size_t address_count = 4000;
constexpr std::uint64_t seed = 20261212;

const vetak::bench::synthetic_address_list &addresses() {
    static const vetak::bench::synthetic_address_list list =
        vetak::bench::make_synthetic_addresses(address_count, seed);
    return list;
}

const TSimThresholds builtin_thresholds[2] = {
    {SIM_THRESHOLDS_SIZE, 0.55f, 0.8f, 0.75f, 0.75f, 0.55f, 0.25f, 0.55f, 0.55f, 0.8f},
    {SIM_THRESHOLDS_SIZE, 0.99f, 0.0f, 0.99f, 0.99f, 0.99f, 0.0f, 0.99f, 0.99f, 0.99f},
};

using clock_type = std::chrono::steady_clock;

// Arguments: windowSize, windowCount, comparison threads.
void BM_DuplicateSearchPass(benchmark::State &state) {
    const int windowSize = static_cast<int>(state.range(0));
    const int windowCount = static_cast<int>(state.range(1));
    const int threads = static_cast<int>(state.range(2));
    const std::vector<TSimAddress> &records = addresses().records;
    const std::size_t slots = static_cast<std::size_t>(windowCount + windowSize - 1);
    const std::size_t batches = (records.size() + windowCount - 1) / windowCount;
    const std::size_t resultsPerBatch = static_cast<std::size_t>(windowCount) * (windowSize - 1);

    if (init(builtin_thresholds, 2, nullptr, 1) != SIM_OK ||
        init_snm(windowCount, windowSize, threads, 1) != SIM_OK) {
        state.SkipWithError("the engine did not start");
        return;
    }
    double feedSeconds = 0;
    double compareSeconds = 0;
    std::int64_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        std::size_t next = 0;
        const auto feed = [&](std::size_t count) {
            const auto start = clock_type::now();
            for (std::size_t i = 0; i < count; ++i, ++next) {
                benchmark::DoNotOptimize(add_address(next < records.size() ? &records[next] : nullptr));
            }
            feedSeconds += std::chrono::duration<double>(clock_type::now() - start).count();
        };
        feed(slots);
        for (std::size_t batch = 0; batch < batches; ++batch) {
            const auto start = clock_type::now();
            const TSimResult *results = calculate_similarity_array(nullptr, nullptr);
            compareSeconds += std::chrono::duration<double>(clock_type::now() - start).count();
            for (std::size_t i = 0; i < resultsPerBatch; ++i) {
                matches += results[i].Status == SIM_STATUS_MATCH ? 1 : 0;
            }
            feed(static_cast<std::size_t>(windowCount));
        }
    }
    deinit();

    const double passes = static_cast<double>(state.iterations());
    const double pairs = passes * static_cast<double>(batches * resultsPerBatch);
    state.counters["addresses/s"] =
        benchmark::Counter(passes * static_cast<double>(records.size()), benchmark::Counter::kIsRate);
    state.counters["pairs/s"] = benchmark::Counter(compareSeconds > 0 ? pairs / compareSeconds : 0);
    state.counters["feed_share"] = benchmark::Counter(feedSeconds / (feedSeconds + compareSeconds));
    state.counters["matches"] = benchmark::Counter(static_cast<double>(matches));
}

BENCHMARK(BM_DuplicateSearchPass)
    ->ArgNames({"size", "count", "threads"})
    ->ArgsProduct({{10, 25, 100}, {1, 10, 100}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The engine driven as the duplicate search drives it since it feeds arrays:
// each batch's new addresses handed over as one array (through the
// preparation pool), then the batch compared, both pools taking turns.
// Arguments: comparison threads (the search's count on eight cores),
// preparation threads.
void BM_ArraySearchPass(benchmark::State &state) {
    constexpr int windowSize = 25;
    constexpr int windowCount = 100;
    const std::vector<TSimAddress> &records = addresses().records;
    const std::size_t slots = windowCount + windowSize - 1;
    const std::size_t batches = (records.size() + windowCount - 1) / windowCount;
    // The list, then records of size 0 (null adds) to the end of the last batch.
    std::vector<TSimAddress> padded(records);
    padded.resize(slots + batches * windowCount, TSimAddress{});

    if (init(builtin_thresholds, 2, nullptr, 1) != SIM_OK ||
        init_snm(windowCount, windowSize, static_cast<int>(state.range(0)),
                 static_cast<int>(state.range(1))) != SIM_OK) {
        state.SkipWithError("the engine did not start");
        return;
    }
    std::int64_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        benchmark::DoNotOptimize(add_address_array(padded.data(), static_cast<int>(slots)));
        std::size_t next = slots;
        for (std::size_t batch = 0; batch < batches; ++batch) {
            const TSimResult *results = calculate_similarity_array(nullptr, nullptr);
            for (std::size_t i = 0; i < windowCount * (windowSize - 1); ++i) {
                matches += results[i].Status == SIM_STATUS_MATCH ? 1 : 0;
            }
            benchmark::DoNotOptimize(add_address_array(&padded[next], windowCount));
            next += windowCount;
        }
    }
    deinit();
    state.counters["addresses/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(records.size()),
                           benchmark::Counter::kIsRate);
    state.counters["matches"] = benchmark::Counter(static_cast<double>(matches));
}

BENCHMARK(BM_ArraySearchPass)
    ->ArgNames({"threads", "prepThreads"})
    ->ArgsProduct({{7}, {1, 2, 7}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The array feed through the preparation pool, a whole ring at a time.
// Arguments: preparation threads.
void BM_ArrayFeed(benchmark::State &state) {
    const std::vector<TSimAddress> &records = addresses().records;
    constexpr int ring = 1000;
    if (init(builtin_thresholds, 2, nullptr, 1) != SIM_OK ||
        init_snm(1, ring, 1, static_cast<int>(state.range(0))) != SIM_OK) {
        state.SkipWithError("the engine did not start");
        return;
    }
    for (auto _ : state) {
        for (std::size_t first = 0; first + ring <= records.size(); first += ring) {
            benchmark::DoNotOptimize(add_address_array(&records[first], ring));
        }
    }
    deinit();
    state.counters["addresses/s"] = benchmark::Counter(static_cast<double>(state.iterations()) *
                                                           static_cast<double>(records.size() / ring * ring),
                                                       benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ArrayFeed)
    ->ArgName("prepThreads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
BENCHMARK_MAIN();
