// Reads a synthetic German address list of one million rows (about 100 MB)
// through the CSV import stream, as the project import walks it, and reports
// rows and megabytes per second. The files are made once per run in a
// temporary folder.
#include "german_csv_file.h"
#include "streams/descriptor_parser.h"
#include "streams/import_format.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr std::int64_t kRows = 1'000'000;

struct CsvFiles {
    QTemporaryDir dir;
    QString utf8, windows;
    std::int64_t utf8Bytes = 0, windowsBytes = 0;
    CsvFiles() {
        utf8 = dir.filePath(QStringLiteral("adressen_utf8.csv"));
        windows = dir.filePath(QStringLiteral("adressen_1252.csv"));
        utf8Bytes = WriteGermanCsv(utf8, kRows, TCsvFileEncoding::UTF8);
        windowsBytes = WriteGermanCsv(windows, kRows, TCsvFileEncoding::Windows1252);
    }
};

const CsvFiles &Files() {
    static const CsvFiles files;
    return files;
}

QString Descriptor(const QString &aPath, const char *aCharset) {
    return QStringLiteral("FILE=%1/HEADER=Y/FIELDCHAR=#59/TEXTQUALIFIER=#34%2")
        .arg(TDescriptorParser::EscapeValue(aPath), QString::fromLatin1(aCharset));
}

void SetRates(benchmark::State &aState, std::int64_t aRows, std::int64_t aBytes) {
    aState.counters["rows/s"] = benchmark::Counter(double(aRows), benchmark::Counter::kIsRate);
    aState.counters["MB/s"] =
        benchmark::Counter(double(aBytes) * double(aState.iterations()) / 1e6, benchmark::Counter::kIsRate);
    aState.counters["MB"] = double(aBytes) / 1e6;
}

// Walks every record as the project import does and touches one value.
void ReadAll(benchmark::State &aState, const QString &aPath, std::int64_t aBytes, const char *aCharset) {
    const QString descriptor = Descriptor(aPath, aCharset);
    std::int64_t rows = 0;
    for (auto _ : aState) {
        std::unique_ptr<TImportStream> stream = CreateImportStream(aPath);
        stream->Open(descriptor);
        std::int64_t n = 0;
        qsizetype chars = 0;
        for (; !stream->Eof(); stream->Next()) {
            ++n;
            chars += stream->GetField(2)->Data().size();
        }
        benchmark::DoNotOptimize(chars);
        if (n != kRows)
            aState.SkipWithError("wrong number of rows");
        rows += n;
    }
    SetRates(aState, rows, aBytes);
}

void BM_CsvImportUtf8(benchmark::State &aState) {
    ReadAll(aState, Files().utf8, Files().utf8Bytes, "/CHARSET=UTF8");
}

// No CHARSET: the whole file is checked for valid UTF-8 first.
void BM_CsvImportUtf8Sniffed(benchmark::State &aState) {
    ReadAll(aState, Files().utf8, Files().utf8Bytes, "");
}

void BM_CsvImportWindows1252(benchmark::State &aState) {
    ReadAll(aState, Files().windows, Files().windowsBytes, "/CHARSET=Windows");
}

// The record count of the progress display: one more pass over the file.
void BM_CsvRecordCount(benchmark::State &aState) {
    const QString descriptor = Descriptor(Files().utf8, "/CHARSET=UTF8");
    std::int64_t rows = 0;
    for (auto _ : aState) {
        std::unique_ptr<TImportStream> stream = CreateImportStream(Files().utf8);
        stream->Open(descriptor);
        const int n = stream->RecordCount();
        if (n != kRows)
            aState.SkipWithError("wrong count");
        rows += n;
    }
    SetRates(aState, rows, Files().utf8Bytes);
}

} // namespace

BENCHMARK(BM_CsvImportUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CsvImportUtf8Sniffed)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CsvImportWindows1252)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CsvRecordCount)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
