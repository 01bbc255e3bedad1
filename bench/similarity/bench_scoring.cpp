// Pairs per second of calculate_similarity on German address pairs, with the
// program's two built-in threshold sets, fast comparison on and off.
#include <benchmark/benchmark.h>

#include "german_address_pairs.h"

namespace {

using vetak::bench::pair_kind;

const TSimThresholds builtin_sets[2] = {
    {SIM_THRESHOLDS_SIZE, 0.55f, 0.8f, 0.75f, 0.75f, 0.55f, 0.25f, 0.55f, 0.55f, 0.8f},
    {SIM_THRESHOLDS_SIZE, 0.99f, 0.0f, 0.99f, 0.99f, 0.99f, 0.0f, 0.99f, 0.99f, 0.99f},
};

void BM_CalculateSimilarity(benchmark::State& state)
{
    const auto kind = static_cast<pair_kind>(state.range(0));
    const bool fast = state.range(1) != 0;
    const auto pairs = vetak::bench::german_address_pairs(kind, 4096);
    init(builtin_sets, 2, nullptr, fast ? 1 : 0);

    std::size_t i = 0;
    std::int64_t matches = 0;
    for (auto _ : state) {
        const auto& p = pairs[i];
        const TSimResult* r = calculate_similarity(&p.a, &p.b);
        matches += r->Status == SIM_STATUS_MATCH;
        benchmark::DoNotOptimize(r);
        i = i + 1 == pairs.size() ? 0 : i + 1;
    }
    deinit();
    state.SetItemsProcessed(state.iterations());
    state.counters["match_share"] =
        benchmark::Counter(static_cast<double>(matches) / static_cast<double>(state.iterations()));
    state.SetLabel(std::string(kind == pair_kind::near_duplicate ? "near-duplicates" : "non-matches") +
        (fast ? ", fast comparison" : ", complete comparison"));
}

} // namespace

BENCHMARK(BM_CalculateSimilarity)
    ->ArgNames({"kind", "fast"})
    ->Args({static_cast<int>(pair_kind::near_duplicate), 1})
    ->Args({static_cast<int>(pair_kind::near_duplicate), 0})
    ->Args({static_cast<int>(pair_kind::non_match), 1})
    ->Args({static_cast<int>(pair_kind::non_match), 0});

BENCHMARK_MAIN();
