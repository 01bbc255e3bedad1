// Pairs per second of calculate_similarity on German address pairs, with the
// program's two built-in threshold sets, fast comparison on and off: near-duplicates
// (kind 0) and non-matches (kind 1).
#include <benchmark/benchmark.h>

#include <vector>

#include "comparison/pair_scoring.h"
#include "comparison/prepared_address.h"
#include "german_address_pairs.h"
#include "synthetic_addresses.h"

namespace {

using vetak::bench::pair_kind;

const TSimThresholds builtin_sets[2] = {
    {SIM_THRESHOLDS_SIZE, 0.55f, 0.8f, 0.75f, 0.75f, 0.55f, 0.25f, 0.55f, 0.55f, 0.8f},
    {SIM_THRESHOLDS_SIZE, 0.99f, 0.0f, 0.99f, 0.99f, 0.99f, 0.0f, 0.99f, 0.99f, 0.99f},
};

void BM_CalculateSimilarity(benchmark::State &state) {
    const auto kind = static_cast<pair_kind>(state.range(0));
    const bool fast = state.range(1) != 0;
    const auto pairs = vetak::bench::german_address_pairs(kind, 4096);
    init(builtin_sets, 2, nullptr, fast ? 1 : 0);

    std::size_t i = 0;
    std::int64_t matches = 0;
    for (auto _ : state) {
        const auto &p = pairs[i];
        const TSimResult *r = calculate_similarity(&p.a, &p.b);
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

// The window engine prepares each address once and then only scores: the same
// pairs without the preparation.
void BM_ScorePreparedPair(benchmark::State &state) {
    const auto kind = static_cast<pair_kind>(state.range(0));
    const bool fast = state.range(1) != 0;
    const auto pairs = vetak::bench::german_address_pairs(kind, 4096);
    init(builtin_sets, 2, nullptr, fast ? 1 : 0);
    std::vector<vetak::sim::prepared_address> prepared(2 * pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        vetak::sim::prepare_address(&pairs[k].a, prepared[2 * k]);
        vetak::sim::prepare_address(&pairs[k].b, prepared[2 * k + 1]);
        vetak::sim::derive_address_parts(prepared[2 * k]);
        vetak::sim::derive_address_parts(prepared[2 * k + 1]);
    }

    std::size_t i = 0;
    TSimResult result{};
    for (auto _ : state) {
        result = TSimResult{};
        result.dwSize = SIM_RESULT_SIZE;
        vetak::sim::score_pair(prepared[2 * i], prepared[2 * i + 1], result);
        benchmark::DoNotOptimize(result);
        i = i + 1 == pairs.size() ? 0 : i + 1;
    }
    deinit();
    state.SetItemsProcessed(state.iterations());
}

// Scoring as one worker of the window engine does it, without the pool: a
// sorted list of addresses, each against its 24 successors, all prepared
// once and few enough to stay in the cache as the engine's ring does.
void BM_ScoreWindows(benchmark::State &state) {
    constexpr std::size_t successors = 24;
    const bool fast = state.range(0) != 0;
    const std::vector<TSimAddress> records = vetak::bench::make_synthetic_addresses(600, 20261212).records;
    init(builtin_sets, 2, nullptr, fast ? 1 : 0);
    std::vector<vetak::sim::prepared_address> prepared(records.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        vetak::sim::prepare_address(&records[k], prepared[k]);
        vetak::sim::derive_address_parts(prepared[k]);
    }

    std::size_t pairs = 0;
    TSimResult result{};
    for (auto _ : state) {
        for (std::size_t i = 0; i + successors < prepared.size(); ++i) {
            for (std::size_t k = 1; k <= successors; ++k) {
                result = TSimResult{};
                result.dwSize = SIM_RESULT_SIZE;
                vetak::sim::score_pair(prepared[i], prepared[i + k], result);
                benchmark::DoNotOptimize(result);
            }
        }
        pairs += (prepared.size() - successors) * successors;
    }
    deinit();
    state.SetItemsProcessed(static_cast<std::int64_t>(pairs));
}

void pair_arguments(benchmark::internal::Benchmark *b) {
    b->ArgNames({"kind", "fast"});
    for (const pair_kind kind : {pair_kind::near_duplicate, pair_kind::non_match})
        for (const int fast : {1, 0})
            b->Args({static_cast<int>(kind), fast});
}

} // namespace

BENCHMARK(BM_CalculateSimilarity)->Apply(pair_arguments);
BENCHMARK(BM_ScorePreparedPair)->Apply(pair_arguments);
BENCHMARK(BM_ScoreWindows)->ArgName("fast")->Arg(1)->Arg(0);

BENCHMARK_MAIN();
