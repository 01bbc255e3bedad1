// Selecting a project in the list, as the projects page does it: the project
// of the row before is closed, the file opened (with SQLite's full check
// unless the file is as the program left it after its last passing check)
// and the project's name stored in it. Four ways: the first selection in a
// run that does not know the file, the same project again in that run, the
// first selection in the next run, whose memory comes from the settings file
// of the run before, and the same project again after a session that wrote
// to it (untimed). The project is made once with
//
//   VETAK_BENCH_KEEP_PROJECT=/tmp/p build/bin/store_bench_import
//   --benchmark_filter='BM_ImportGermanCsv/1000000'
//
// and selected with
//
//   VETAK_BENCH_PROJECT=/tmp/p/projekt_1000000.sdb build/bin/store_bench_project_select
#include "project/checked_files.h"
#include "project/dedup_database.h"
#include "project/vt_state_manager.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

enum TSelection { sFirst, sAgain, sNextRun, sAfterWriting };

void Select(const QString &aFile) {
    TDedupDatabase project;
    project.OpenDatabase(aFile);
    project.State()->SetValueAsString(sidProjectName, QStringLiteral("Benchmark"));
    project.Close();
}

// A session that changes the project's state, as a search or an import does.
void Write(const QString &aFile, int aSession) {
    TDedupDatabase project;
    project.OpenDatabase(aFile);
    project.State()->SetValueAsString(sidProjectName, QStringLiteral("Sitzung %1").arg(aSession));
    project.Close();
}

void BM_SelectProject(benchmark::State &aState) {
    const QString file = qEnvironmentVariable("VETAK_BENCH_PROJECT");
    if (file.isEmpty()) {
        aState.SkipWithError("VETAK_BENCH_PROJECT names no project file");
        return;
    }
    const QTemporaryDir settings;
    const QString store = settings.filePath(QStringLiteral("checked-projects.json"));
    const auto selection = TSelection(aState.range(0));
    if (selection != sFirst) {
        TCheckedFiles::Install(std::make_unique<TCheckedFiles>(store));
        Select(file);
    }
    int session = 0;
    for (auto _ : aState) {
        if (selection == sAfterWriting) {
            aState.PauseTiming();
            Write(file, ++session);
            aState.ResumeTiming();
        } else if (selection != sAgain) {
            aState.PauseTiming();
            TCheckedFiles::Install(std::make_unique<TCheckedFiles>(selection == sFirst ? QString() : store));
            aState.ResumeTiming();
        }
        Select(file);
    }
    TCheckedFiles::Install(nullptr);
}

} // namespace

BENCHMARK(BM_SelectProject)
    ->ArgName("first_again_nextrun_afterwriting")
    ->Arg(sFirst)
    ->Arg(sAgain)
    ->Arg(sNextRun)
    ->Arg(sAfterWriting)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

BENCHMARK_MAIN();
