// The whole job on one generated German address list (fixed seed, one row in
// ten a planted near-duplicate, one of those in ten with first and last name
// swapped and without phone and e-mail): the CSV file imported into a new project,
// the duplicate search with the middle matrix (three sorted passes, phone and
// e-mail; environment 25, 100 windows), the net list exported to CSV and the
// match protocol written. Reports wall seconds, processor seconds (all
// threads) and peak memory per stage and for the whole job, and the stages of
// the search; for 100,000, 1,000,000 and 3,000,000 addresses:
//
//   build/bin/store_bench_whole_job --benchmark_filter='WholeJob/1000000/'
//   build/bin/store_bench_whole_job --benchmark_filter='WholeJob/3000000/'
//
// The CSV file is written before the clock starts and is not counted. Check
// mode, the marks of both ways of sorting compared on 100,000 addresses:
//
//   build/bin/store_bench_whole_job --benchmark_filter=MarksAgainstSortDatabase
//
// With VETAK_BENCH_KEEP_PROJECT set to a folder, the project of each size is
// kept there after the job (projekt_<rows>.sdb), for comparing builds.
#include "german_csv_file.h"
#include "german_list_import.h"
#include "import/vt_import_fields.h"
#include "planted_pairs.h"
#include "process_memory.h"
#include "project/dedup_database.h"
#include "search_stage_counters.h"
#include "settings/vetak_thresholds.h"
#include "statements/sqlite3_resultset.h"
#include "statements/sqlite3_value.h"
#include "streams/descriptor_parser.h"
#include "streams/export_format.h"
#include "streams/export_stream.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point aStart) {
    return std::chrono::duration<double>(Clock::now() - aStart).count();
}

// Processor seconds of all threads of the process so far: on a machine shared
// with other work the wall seconds of two builds differ by a quarter from one
// minute to the next, the work done much less.
double ProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Each stage reports its own peak (ResetPeakMemory at its start).
double PeakMemoryMB() {
    return ProcessStatusKiB("VmHWM:") / 1024.0;
}

constexpr std::uint64_t kListSeed = 20240101;
constexpr int kDuplicatePercent = 10;

struct CsvFile {
    QTemporaryDir dir;
    QString path;
    explicit CsvFile(std::int64_t aRows) {
        path = dir.filePath(QStringLiteral("adressen.csv"));
        WriteGermanCsv(path, aRows, TCsvFileEncoding::UTF8, kListSeed, kDuplicatePercent);
    }
};

// A digest of the mark columns of every row in id order: equal figures of
// two builds mean the same marks.
double MarksDigest(TDedupDatabase &aProject) {
    std::uint64_t hash = 14695981039346656037ull;
    auto rows = aProject.Connection().RunQuery(
        QStringLiteral("SELECT _VT_ID_, _VT_HASDUPLICATES_, _VT_DUBHEADID_, _VT_SIMVALUE_, _VT_ADDRESSMODE_ "
                       "FROM TABLE01 ORDER BY _VT_ID_"));
    for (; rows && !rows->Eof(); rows->Next())
        for (int i = 0; i < 5; ++i) {
            const TSQLite3Value &value = rows->Fields(i);
            hash = (hash ^ std::uint64_t(value.IsNull() ? -1 : value.AsInteger())) * 1099511628211ull;
        }
    return double(hash >> 12); // exact in a double
}

const TADEIdleNotify kIdle = [](void *, int, int, void *) { return true; };

// A new project in aFolder with the list imported as the import dialog runs
// it (one transaction, then the field map).
void ImportList(TDedupDatabase &aProject, const QTemporaryDir &aFolder, const CsvFile &aCsv) {
    aProject.OpenDatabase(aFolder.filePath(QStringLiteral("projekt.sdb")));
    aProject.SetSimLibraryFile(QStringLiteral(VETAK_SIM_LIBRARY));
    vetak::bench::ImportGermanList(aProject, aCsv.path);
}

// The search as the options page starts it by default, with the middle matrix.
bool Search(TDedupDatabase &aProject) {
    aProject.SetAddressMode(TAddressDeDUBMode::admCompanyCustomer);
    aProject.SetUsePhone(true);
    aProject.SetUseEMail(true);
    aProject.SetSearchEnv(25);
    aProject.SetWindowCount(100);
    TvetakThresholds matrices;
    return aProject.RunDedup(*matrices.ThresholdsByID(-2), {});
}

void BM_WholeJob(benchmark::State &aState) {
    const std::int64_t count = aState.range(0);
    const CsvFile csv(count);
    for (auto _ : aState) {
        QTemporaryDir dir;
        const auto jobStart = Clock::now();
        const double jobProcessor = ProcessorSeconds();
        TDedupDatabase project;

        ResetPeakMemory();
        auto start = Clock::now();
        double processor = ProcessorSeconds();
        ImportList(project, dir, csv);
        const double importSeconds = SecondsSince(start);
        const double importProcessor = ProcessorSeconds() - processor;
        const double importMB = PeakMemoryMB();
        if (project.RecordsImported() != count)
            aState.SkipWithError("wrong number of rows imported");

        ResetPeakMemory();
        start = Clock::now();
        processor = ProcessorSeconds();
        if (!Search(project))
            aState.SkipWithError("the search did not complete");
        const double searchSeconds = SecondsSince(start);
        const double searchProcessor = ProcessorSeconds() - processor;
        const double searchMB = PeakMemoryMB();

        // Net list to CSV.
        ResetPeakMemory();
        start = Clock::now();
        processor = ProcessorSeconds();
        TDescriptorParser options;
        options.SetFilename(dir.filePath(QStringLiteral("netto.csv")));
        options.SetFieldDelimiter(u';');
        options.SetTextQualifier(u'"');
        options.SetHasHeader(true);
        options.SetCharset(QStringLiteral("UTF8"));
        std::unique_ptr<TExportStream> target = CreateExportStream(options.Filename());
        target->Open(options.Descriptor());
        int written = 0;
        if (!project.ExportData(target.get(), -1, written, TExportMode::emAllWithoutDublicates, {}, -1, kIdle,
                                617))
            aState.SkipWithError("export cancelled");
        target->Close();
        const double exportSeconds = SecondsSince(start);
        const double exportProcessor = ProcessorSeconds() - processor;
        const double exportMB = PeakMemoryMB();

        // Match protocol.
        ResetPeakMemory();
        start = Clock::now();
        processor = ProcessorSeconds();
        if (!project.WritePDFProtocol(dir.filePath(QStringLiteral("protokoll.pdf"))))
            aState.SkipWithError("no protocol written");
        const double protocolSeconds = SecondsSince(start);
        const double protocolProcessor = ProcessorSeconds() - processor;
        const double protocolMB = PeakMemoryMB();
        const double jobSeconds = SecondsSince(jobStart);
        const double jobProcessorSeconds = ProcessorSeconds() - jobProcessor;
        const double marks = MarksDigest(project);
        const vetak::bench::PairFigures figures = vetak::bench::ScoreMarks(
            project, vetak::bench::PlantedGroups::Of(kListSeed, kDuplicatePercent, count).group);
        std::fprintf(stderr, "%lld addresses: marks digest %.0f, recall %.4f, precision %.4f\n",
                     static_cast<long long>(count), marks, figures.recall, figures.precision);
        project.Close();
        const QString keep = qEnvironmentVariable("VETAK_BENCH_KEEP_PROJECT");
        if (!keep.isEmpty()) {
            const QString kept = keep + QStringLiteral("/projekt_%1.sdb").arg(count);
            QFile::remove(kept);
            QFile::copy(dir.filePath(QStringLiteral("projekt.sdb")), kept);
        }

        // The digest, the figures and the kept copy are checks, not part of the job.
        aState.SetIterationTime(jobSeconds);
        aState.counters["job_s"] = jobSeconds;
        aState.counters["job_cpu_s"] = jobProcessorSeconds;
        aState.counters["import_cpu_s"] = importProcessor;
        aState.counters["search_cpu_s"] = searchProcessor;
        aState.counters["export_cpu_s"] = exportProcessor;
        aState.counters["protocol_cpu_s"] = protocolProcessor;
        aState.counters["import_s"] = importSeconds;
        aState.counters["import_rows/s"] = double(count) / importSeconds;
        aState.counters["import_MB"] = importMB;
        aState.counters["search_s"] = searchSeconds;
        aState.counters["search_MB"] = searchMB;
        vetak::bench::AddSearchStageCounters(aState, project);
        aState.counters["export_s"] = exportSeconds;
        aState.counters["export_rows"] = written;
        aState.counters["export_MB"] = exportMB;
        aState.counters["protocol_s"] = protocolSeconds;
        aState.counters["protocol_MB"] = protocolMB;
        aState.counters["marks_digest"] = marks;
        aState.counters["recall"] = figures.recall;
        aState.counters["precision"] = figures.precision;
    }
}
// Check mode: the marks of a search over the rows held in memory against those
// of the search through the sort database, on the same imported list.
void BM_MarksAgainstSortDatabase(benchmark::State &aState) {
    const std::int64_t count = aState.range(0);
    const CsvFile csv(count);
    for (auto _ : aState) {
        QTemporaryDir dir;
        TDedupDatabase project;
        ImportList(project, dir, csv);
        double digests[2] = {};
        for (const bool inDatabase : {false, true}) {
            project.Execute(
                QStringLiteral("UPDATE TABLE01 SET _VT_HASDUPLICATES_ = NULL, _VT_DUBHEADID_ = NULL, "
                               "_VT_SIMVALUE_ = NULL, _VT_ADDRESSMODE_ = NULL"));
            project.SetSortInDatabase(inDatabase);
            if (!Search(project))
                aState.SkipWithError("the search did not complete");
            digests[inDatabase ? 1 : 0] = MarksDigest(project);
        }
        std::fprintf(stderr, "%lld addresses: marks in memory %.0f, through the sort database %.0f\n",
                     static_cast<long long>(count), digests[0], digests[1]);
        if (digests[0] != digests[1])
            aState.SkipWithError("the marks differ");
        aState.counters["same_marks"] = digests[0] == digests[1] ? 1 : 0;
    }
}
BENCHMARK(BM_MarksAgainstSortDatabase)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK(BM_WholeJob)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(3000000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseManualTime();

} // namespace

BENCHMARK_MAIN();
