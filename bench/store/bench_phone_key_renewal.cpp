// Keys of a project imported by an earlier version made again by today's
// rules in one transaction, as the first opening does: the phone keys, which
// it keyed without the country at a German address without one, and the keys
// of e-mail addresses written decomposed, which it kept as written (every
// hundredth address, or none: the scan that finds none is what most
// projects cost). Runs on
// a project kept by the import benchmark:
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

// A copy of the kept project, open in aProject; false when there is none.
bool OpenCopy(benchmark::State &aState, const QTemporaryDir &aDir, TDedupDatabase &aProject) {
    const QString source = qEnvironmentVariable("VETAK_BENCH_PROJECT");
    if (source.isEmpty() || !QFileInfo::exists(source)) {
        aState.SkipWithError("VETAK_BENCH_PROJECT names no project file");
        return false;
    }
    const QString file = aDir.filePath(QStringLiteral("projekt.sdb"));
    QFile::copy(source, file);
    aProject.OpenDatabase(file);
    return true;
}

// Times aRenew in one transaction, each time after aEarlier wrote the keys
// as the earlier version did.
void TimeRenewal(benchmark::State &aState, TDedupDatabase &aProject, const QString &aEarlier,
                 int (TDedupDatabase::*aRenew)(TSQLite3Database &)) {
    std::int64_t changed = 0;
    for (auto _ : aState) {
        aState.PauseTiming();
        aProject.Execute(aEarlier);
        aState.ResumeTiming();
        aProject.StartTransaction();
        changed = (aProject.*aRenew)(aProject.Connection());
        aProject.Commit();
    }
    aState.counters["keys changed"] = double(changed);
    aState.counters["keys/s"] =
        benchmark::Counter(double(changed) * double(aState.iterations()), benchmark::Counter::kIsRate);
}

void BM_RenewPhoneKeys(benchmark::State &aState) {
    QTemporaryDir dir;
    TDedupDatabase project;
    if (OpenCopy(aState, dir, project))
        TimeRenewal(aState, project,
                    QStringLiteral("UPDATE TABLE01 SET _VT_INTPHONE_ = replace(_VT_INTPHONE_, ' 0049', '')"),
                    &TDedupDatabase::RenewPhoneKeys);
}

void BM_RenewComposedKeys(benchmark::State &aState) {
    QTemporaryDir dir;
    TDedupDatabase project;
    if (!OpenCopy(aState, dir, project))
        return;
    // Every aState.range(0)-th address written decomposed; 0: none.
    const QString decomposed =
        aState.range(0) > 0 ? QStringLiteral("_VT_ID_ % %1 = 0").arg(aState.range(0)) : QStringLiteral("0");
    project.Execute(QStringLiteral("UPDATE TABLE01 SET _VT_IMPEMAIL_ = 'ju' || char(0x0308) || 'rgen' || "
                                   "_VT_ID_ || '@example.de' WHERE ") +
                    decomposed);
    TimeRenewal(aState, project,
                QStringLiteral("UPDATE TABLE01 SET _VT_INTEMAIL_ = _VT_IMPEMAIL_ WHERE ") + decomposed,
                &TDedupDatabase::RenewComposedKeys);
}

} // namespace

BENCHMARK(BM_RenewPhoneKeys)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RenewComposedKeys)
    ->Arg(0)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

BENCHMARK_MAIN();
