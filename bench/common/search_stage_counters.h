#pragma once

// The stages of a duplicate search as benchmark counters, named alike in
// every driver that runs one.

#include "project/dedup_database.h"

#include <benchmark/benchmark.h>

namespace vetak::bench {

// The stages of the searching thread add up to search_s with other_s (the
// library's setting up, progress, messages); the *_beside figures are the
// helper thread's share, overlapped with them.
inline void AddSearchStageCounters(benchmark::State &aState, const TDedupDatabase &aProject) {
    const auto &times = aProject.SearchTimes();
    aState.counters["sort_s"] = times.Sort;
    aState.counters["feed_s"] = times.Feed;
    aState.counters["compare_s"] = times.Compare;
    aState.counters["evaluate_s"] = times.Evaluate;
    aState.counters["exact_s"] = times.Exact;
    aState.counters["writeback_s"] = times.WriteBack;
    aState.counters["other_s"] = times.Total - (times.Sort + times.Feed + times.Compare + times.Evaluate +
                                                times.Exact + times.WriteBack);
    aState.counters["feed_beside_s"] = times.FeedBeside;
    aState.counters["evaluate_beside_s"] = times.EvaluateBeside;
}

} // namespace vetak::bench
