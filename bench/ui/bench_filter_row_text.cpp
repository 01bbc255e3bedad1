// Reading a filter row's text and asking it for one value, with a long run of
// operator characters in front of the text. The cost should grow in
// proportion to the run's length: the fit at the end says O(N), and a run ten
// times longer costs about ten times as much, not a hundred.
//
//   build/bin/ui_bench_filter_row_text
//   build/bin/ui_bench_filter_row_text --benchmark_filter=LongMarkRun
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

// A value of an "a" and a long run of marks below and above in turn (no
// writing of a letter, left as written) asked of a filter: in proportion to
// the run's length as well; composed in full, it grew with its square.
void AcceptLongMarkRun(benchmark::State &aState) {
    QString value = QStringLiteral("a");
    for (std::int64_t i = 0; i < aState.range(0); ++i)
        value += QChar(i % 2 == 0 ? 0x0323 : 0x0301);
    value += QStringLiteral("rnold");
    const TFilterRowText filter(QStringLiteral("%rnold"));
    for (auto _ : aState)
        benchmark::DoNotOptimize(filter.Accepts(value));
    aState.SetComplexityN(aState.range(0));
}
BENCHMARK(AcceptLongMarkRun)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(65535)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
