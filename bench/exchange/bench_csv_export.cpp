// Writes one million synthetic German address rows through the CSV exporter,
// as the project export hands them over one row at a time, and reports rows
// and megabytes per second for each kind of file.
#include "generated_address_rows.h"
#include "streams/descriptor_parser.h"
#include "streams/export_format.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr std::int64_t kRows = 1'000'000;
constexpr int kDistinctRows = 20'000; // cycled, so the rows need little memory

TGeneratedAddressRows &Rows() {
    static TGeneratedAddressRows rows(kDistinctRows);
    return rows;
}

void WriteAll(benchmark::State &aState, const char *aCharset) {
    QTemporaryDir dir;
    TDescriptorParser options(QStringLiteral("HEADER=Y/FIELDCHAR=#59/TEXTQUALIFIER=#34/CHARSET=") +
                              QString::fromLatin1(aCharset));
    options.SetFilename(dir.filePath(QStringLiteral("export.csv")));
    TGeneratedAddressRows &rows = Rows();
    std::int64_t written = 0;
    double bytes = 0;
    for (auto _ : aState) {
        std::unique_ptr<TExportStream> stream = CreateExportStream(options.Filename());
        stream->Open(options.Descriptor());
        rows.First(kRows);
        stream->Prepare(&rows);
        for (; !rows.Eof(); rows.Next())
            stream->WriteRecord(&rows);
        stream->Close();
        written += kRows;
        bytes += double(QFileInfo(options.Filename()).size());
    }
    aState.counters["rows/s"] = benchmark::Counter(double(written), benchmark::Counter::kIsRate);
    aState.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

void BM_CsvExportUtf8(benchmark::State &aState) {
    WriteAll(aState, "UTF8");
}

void BM_CsvExportWindows1252(benchmark::State &aState) {
    WriteAll(aState, "Windows");
}

void BM_CsvExportUtf16(benchmark::State &aState) {
    WriteAll(aState, "UTF16");
}

} // namespace

BENCHMARK(BM_CsvExportUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CsvExportWindows1252)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CsvExportUtf16)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
