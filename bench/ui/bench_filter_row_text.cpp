// Reading a filter row's text and asking it for one value, with a long run of
// operator characters in front of the text. The cost should grow in
// proportion to the run's length: the fit at the end says O(N), and a run ten
// times longer costs about ten times as much, not a hundred.
//
//   build/bin/ui_bench_filter_row_text
#include "common/filter_row_text.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

void ReadFilterText(benchmark::State &aState, const char *aRun) {
    const QString text = QString::fromLatin1(aRun).repeated(int(aState.range(0))) + u'm';
    for (auto _ : aState) {
        const TFilterRowText filter(text);
        benchmark::DoNotOptimize(filter.Accepts(u"Berlin"));
    }
    aState.SetComplexityN(aState.range(0));
}

BENCHMARK_CAPTURE(ReadFilterText, less, "<")
    ->RangeMultiplier(10)
    ->Range(200, 200000)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(ReadFilterText, star, "*")
    ->RangeMultiplier(10)
    ->Range(200, 200000)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(ReadFilterText, not_equal, "!=")
    ->RangeMultiplier(10)
    ->Range(200, 200000)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
