// Imports a synthetic German address list of one million rows (about 100 MB
// of CSV) through the CSV stream into a new project inside one transaction,
// as the import dialog runs it, and reports rows per second and the size of
// the project file. The CSV file is made once per run in a temporary folder.
#include "german_csv_file.h"
#include "import/vt_import_fields.h"
#include "project/dedup_database.h"
#include "streams/descriptor_parser.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr std::int64_t kRows = 1'000'000;

struct CsvFile {
    QTemporaryDir dir;
    QString path;
    std::int64_t bytes = 0;
    CsvFile() {
        path = dir.filePath(QStringLiteral("adressen.csv"));
        bytes = WriteGermanCsv(path, kRows, TCsvFileEncoding::UTF8);
    }
};

const CsvFile &File() {
    static const CsvFile file;
    return file;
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
    const CsvFile &csv = File();
    const QString descriptor = QStringLiteral("FILE=%1/HEADER=Y/FIELDCHAR=#59/TEXTQUALIFIER=#34/CHARSET=UTF8")
                                   .arg(TDescriptorParser::EscapeValue(csv.path));
    TvtImportFields fields;
    MapColumns(fields);
    std::int64_t rows = 0;
    double projectBytes = 0;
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
        db->Commit();

        aState.PauseTiming();
        if (!done || db->RecordsImported() != kRows)
            aState.SkipWithError("wrong number of rows");
        rows += db->RecordsImported();
        benchmark::DoNotOptimize(calls);
        db.reset();
        projectBytes = double(QFileInfo(project).size());
        aState.ResumeTiming();
    }
    aState.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
    aState.counters["CSV MB"] = double(csv.bytes) / 1e6;
    aState.counters["project MB"] = projectBytes / 1e6;
}

} // namespace

BENCHMARK(BM_ImportGermanCsv)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
