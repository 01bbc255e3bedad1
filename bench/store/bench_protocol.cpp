// The match protocol of a project of one or three million addresses: the
// generated German list imported as the import dialog imports it, then marked
// by SQL instead of searched (a search of that size takes minutes): one row in
// eight the head of a group of the seven following it, one in eight of those
// left alone, one row in seven in pool B. Reports wall and processor seconds
// of writing the protocol; with VETAK_BENCH_KEEP set to a folder, the PDF of
// each size is kept there (protokoll_<rows>.pdf) for comparing builds:
//
//   build/bin/store_bench_protocol --benchmark_filter='/1000000'
#include "german_csv_file.h"
#include "german_list_import.h"
#include "project/dedup_database.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

namespace {

double ProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct MarkedProject {
    QTemporaryDir dir;
    TDedupDatabase project;

    explicit MarkedProject(std::int64_t aRows) {
        const QString csv = dir.filePath(QStringLiteral("adressen.csv"));
        WriteGermanCsv(csv, aRows, TCsvFileEncoding::UTF8, 20240101, 10);
        project.OpenDatabase(dir.filePath(QStringLiteral("projekt.sdb")));
        vetak::bench::ImportGermanList(project, csv);
        QFile::remove(csv);
        project.StartTransaction();
        project.Execute(QStringLiteral(
            "UPDATE TABLE01 SET "
            "_VT_TABLEID_ = CASE WHEN _VT_ID_ % 7 = 0 THEN 'B' ELSE 'A' END, "
            "_VT_HASDUPLICATES_ = CASE WHEN _VT_ID_ % 8 = 1 THEN 1 ELSE NULL END, "
            "_VT_DUBHEADID_ = CASE WHEN _VT_ID_ % 8 = 1 THEN 0 WHEN _VT_ID_ % 64 = 0 THEN NULL "
            "ELSE _VT_ID_ - (_VT_ID_ - 1) % 8 END"));
        project.Commit();
        project.EnsureDubHeadIndex();
    }
};

// One project at a time: the larger one is 1.6 GB.
MarkedProject &Project(std::int64_t aRows) {
    static std::unique_ptr<MarkedProject> project;
    static std::int64_t rows = 0;
    if (rows != aRows) {
        project.reset();
        project = std::make_unique<MarkedProject>(aRows);
        rows = aRows;
    }
    return *project;
}

void BM_Protocol(benchmark::State &aState) {
    MarkedProject &marked = Project(aState.range(0));
    const QString pdf = marked.dir.filePath(QStringLiteral("protokoll.pdf"));
    double processor = 0;
    for (auto _ : aState) {
        const double start = ProcessorSeconds();
        if (!marked.project.WritePDFProtocol(pdf))
            aState.SkipWithError("no protocol written");
        processor += ProcessorSeconds() - start;
    }
    aState.counters["protocol_cpu_s"] = processor / double(aState.iterations());
    const QString keep = qEnvironmentVariable("VETAK_BENCH_KEEP");
    if (!keep.isEmpty()) {
        const QString kept = keep + QStringLiteral("/protokoll_%1.pdf").arg(aState.range(0));
        QFile::remove(kept);
        QFile::copy(pdf, kept);
    }
}

} // namespace

BENCHMARK(BM_Protocol)
    ->Arg(1'000'000)
    ->Arg(3'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

BENCHMARK_MAIN();
