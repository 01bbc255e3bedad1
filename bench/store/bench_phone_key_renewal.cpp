// The phone keys of a project imported by the earlier version, which keyed a
// number without a country at a German address without one, made again by
// today's rule in one transaction, as the first opening does. Runs on a
// project kept by the import benchmark:
//
//   VETAK_BENCH_KEEP_PROJECT=/tmp/keep build/bin/store_bench_import
//   --benchmark_filter='BM_ImportGermanCsv/1000000' VETAK_BENCH_PROJECT=/tmp/keep/projekt_1000000.sdb
//   build/bin/store_bench_phone_key_renewal
#include "project/dedup_database.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_RenewPhoneKeys(benchmark::State &aState) {
    const QString source = qEnvironmentVariable("VETAK_BENCH_PROJECT");
    if (source.isEmpty() || !QFileInfo::exists(source)) {
        aState.SkipWithError("VETAK_BENCH_PROJECT names no project file");
        return;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("projekt.sdb"));
    QFile::copy(source, file);
    TDedupDatabase project;
    project.OpenDatabase(file);
    std::int64_t changed = 0;
    for (auto _ : aState) {
        aState.PauseTiming();
        // The keys as the earlier version wrote them.
        project.Execute(
            QStringLiteral("UPDATE TABLE01 SET _VT_INTPHONE_ = replace(_VT_INTPHONE_, ' 0049', '')"));
        aState.ResumeTiming();
        project.StartTransaction();
        changed = project.RenewPhoneKeys(project.Connection());
        project.Commit();
    }
    aState.counters["keys changed"] = double(changed);
    aState.counters["keys/s"] =
        benchmark::Counter(double(changed) * double(aState.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_RenewPhoneKeys)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
