// Synthetic German address rows of 11 columns written to ".xls" and ".xlsx"
// through the workbook exporter and read back from ".xls" through the
// workbook import; rows per second, and the peak memory an export adds to the
// process. ".xlsx" takes 100,000 rows; an ".xls" sheet holds 65,536 rows, so
// it takes the header and 65,535 rows.
#include "generated_address_rows.h"
#include "process_memory.h"
#include "streams/descriptor_parser.h"
#include "streams/export_format.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100'000;
constexpr int kXlsRows = 65'535;
constexpr int kZipColumn = 6;

// The postcode column is a number column, so postcodes without a leading
// zero become number cells.
TGeneratedAddressRows &Rows() {
    static TGeneratedAddressRows rows(kRows, kZipColumn);
    return rows;
}

QString FileItem(const QString &aPath) {
    return QStringLiteral("FILE=") + TDescriptorParser::EscapeValue(aPath);
}

void Export(const QString &aPath, int aRows) {
    TGeneratedAddressRows &rows = Rows();
    std::unique_ptr<TExportStream> stream = CreateExportStream(aPath);
    stream->Open(FileItem(aPath));
    rows.First(aRows);
    stream->Prepare(&rows);
    for (; !rows.Eof(); rows.Next())
        stream->WriteRecord(&rows);
    stream->Close();
}

void WriteWorkbook(benchmark::State &aState, const char *aSuffix, int aRows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.") + QLatin1String(aSuffix));
    Rows();
    double peakAdded = 0;
    std::int64_t written = 0;
    for (auto _ : aState) {
        ResetPeakMemory();
        const double before = ProcessStatusKiB("VmRSS:");
        Export(path, aRows);
        peakAdded = std::max(peakAdded, ProcessStatusKiB("VmHWM:") - before);
        written += aRows;
    }
    aState.counters["rows/s"] = benchmark::Counter(double(written), benchmark::Counter::kIsRate);
    aState.counters["peak_added_MiB"] = peakAdded / 1024;
    aState.counters["file_MB"] = double(QFile(path).size()) / 1e6;
}

void BM_WriteXls(benchmark::State &aState) {
    WriteWorkbook(aState, "xls", kXlsRows);
}

void BM_WriteXlsx(benchmark::State &aState) {
    WriteWorkbook(aState, "xlsx", kRows);
}

void BM_ReadXls(benchmark::State &aState) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("import.xls"));
    Export(path, kXlsRows);
    std::int64_t read = 0;
    for (auto _ : aState) {
        std::unique_ptr<TImportStream> stream = CreateImportStream(path);
        stream->Open(FileItem(path) + QStringLiteral("/HEADER=Y"));
        qsizetype chars = 0;
        for (; !stream->Eof(); stream->Next()) {
            chars += stream->GetField(TGeneratedAddressRows::kColumns - 1)->Data().size();
            ++read;
        }
        benchmark::DoNotOptimize(chars);
        stream->Close();
    }
    aState.counters["rows/s"] = benchmark::Counter(double(read), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ReadXls)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteXls)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
