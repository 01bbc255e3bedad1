#pragma once

// The stages of a duplicate search as benchmark counters, named alike in
// every driver that runs one.

#include "project/dedup_database.h"

#include <benchmark/benchmark.h>

namespace vetak::bench {

inline void AddSearchStageCounters(benchmark::State &aState, const TDedupDatabase &aProject) {
    const auto &times = aProject.SearchTimes();
    aState.counters["sort_s"] = times.Sort;
    aState.counters["feed_s"] = times.Feed;
    aState.counters["compare_s"] = times.Compare;
    aState.counters["evaluate_s"] = times.Evaluate;
    aState.counters["exact_s"] = times.Exact;
    aState.counters["writeback_s"] = times.WriteBack;
}

} // namespace vetak::bench
