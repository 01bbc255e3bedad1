// Imports a synthetic German address list of one or three million rows (about
// 100 MB of CSV per million) through the CSV stream into a new project inside
// one transaction, as the import dialog runs it, and reports rows per second
// and the size of the project file; the time includes the commit, which is
// also given on its own. Each CSV file is made once per run in a
// temporary folder. With VETAK_BENCH_KEEP_PROJECT set to a folder, the
// project of each size is kept there (projekt_<rows>.sdb) for comparing its
// contents between builds.
#include "german_csv_file.h"
#include "import/vt_import_fields.h"
#include "project/dedup_database.h"
#include "streams/descriptor_parser.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

namespace {

struct CsvFile {
    QTemporaryDir dir;
    QString path;
    std::int64_t bytes = 0;
    explicit CsvFile(std::int64_t aRows) {
        path = dir.filePath(QStringLiteral("adressen.csv"));
        bytes = WriteGermanCsv(path, aRows, TCsvFileEncoding::UTF8);
    }
};

// One file per size at a time: the larger one is 300 MB.
const CsvFile &File(std::int64_t aRows) {
    static std::map<std::int64_t, std::unique_ptr<CsvFile>> files;
    if (!files.count(aRows)) {
        files.clear();
        files[aRows] = std::make_unique<CsvFile>(aRows);
    }
    return *files[aRows];
}

// The columns of the generated file (Anrede;Vorname;Nachname;Firma;Strasse;
// Hausnummer;PLZ;Ort;Land;Telefon;EMail), each to its address field.
void MapColumns(TvtImportFields &aFields) {
    const char *const targets[] = {
        "_VT_SEXCODE_", "_VT_FIRSTNAME_", "_VT_LASTNAME_", "_VT_COMPANY1_",       "_VT_STREET1_", "_VT_HNO_",
        "_VT_ZIPCODE_", "_VT_LOCATION1_", "_VT_COUNTRY_",  "_VT_IMPPHONENUMBER_", "_VT_IMPEMAIL_"};
    for (int i = 0; i < 11; ++i)
        aFields.AddField(i + 1, QLatin1String(targets[i]), QString(), QString());
}

void BM_ImportGermanCsv(benchmark::State &aState) {
    const std::int64_t expected = aState.range(0);
    const CsvFile &csv = File(expected);
    const QString descriptor = QStringLiteral("FILE=%1/HEADER=Y/FIELDCHAR=#59/TEXTQUALIFIER=#34/CHARSET=UTF8")
                                   .arg(TDescriptorParser::EscapeValue(csv.path));
    TvtImportFields fields;
    MapColumns(fields);
    std::int64_t rows = 0;
    double projectBytes = 0;
    double commitSeconds = 0;
    for (auto _ : aState) {
        aState.PauseTiming();
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("projekt.sdb"));
        auto db = std::make_unique<TDedupDatabase>();
        db->OpenDatabase(project);
        std::unique_ptr<TImportStream> stream = CreateImportStream(csv.path);
        stream->Open(descriptor);
        aState.ResumeTiming();

        int importID = 0;
        int counter = 0;
        int calls = 0;
        // The dialog's callback repaints; here it only counts.
        const TADEIdleNotify idle = [&calls](void *, int, int, void *) { return ++calls > 0; };
        db->StartTransaction();
        const bool done =
            db->ImportData(QStringLiteral("Benchmark"), QStringLiteral("FILE: adressen.csv"), importID,
                           fields, *stream, imOverride, 2, QStringLiteral("A"), counter, idle, 617);
        const auto commitStart = std::chrono::steady_clock::now();
        db->Commit();
        commitSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - commitStart).count();

        aState.PauseTiming();
        if (!done || db->RecordsImported() != expected)
            aState.SkipWithError("wrong number of rows");
        rows += db->RecordsImported();
        benchmark::DoNotOptimize(calls);
        db.reset();
        projectBytes = double(QFileInfo(project).size());
        const QString keep = qEnvironmentVariable("VETAK_BENCH_KEEP_PROJECT");
        if (!keep.isEmpty()) {
            const QString kept = keep + QStringLiteral("/projekt_%1.sdb").arg(expected);
            QFile::remove(kept);
            QFile::copy(project, kept);
        }
        aState.ResumeTiming();
    }
    aState.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
    aState.counters["CSV MB"] = double(csv.bytes) / 1e6;
    aState.counters["project MB"] = projectBytes / 1e6;
    aState.counters["commit s"] = commitSeconds;
}

} // namespace

BENCHMARK(BM_ImportGermanCsv)
    ->Arg(1'000'000)
    ->Arg(3'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

BENCHMARK_MAIN();
