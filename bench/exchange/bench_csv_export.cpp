// Writes one million synthetic German address rows through the CSV exporter,
// as the project export hands them over one row at a time, and reports rows
// and megabytes per second for each kind of file.
#include "german_address_generator.h"
#include "streams/descriptor_parser.h"
#include "streams/exchange_dataset.h"
#include "streams/export_format.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

constexpr std::int64_t kRows = 1'000'000;
constexpr int kColumns = 11;
constexpr int kDistinctRows = 20'000; // cycled, so the rows need little memory

// A dataset cursor over generated rows, the way the export's row view walks
// a query.
class TGeneratedRows : public IExchangeDataset {
public:
    TGeneratedRows() {
        vetak::bench::GermanAddressGenerator generator;
        fRows.reserve(kDistinctRows);
        for (int i = 0; i < kDistinctRows; ++i) {
            const vetak::bench::GermanAddress a = generator.Next();
            const std::string *values[kColumns] = {&a.salutation, &a.firstName, &a.lastName, &a.company,
                                                   &a.street,     &a.houseNo,   &a.zip,      &a.city,
                                                   &a.country,    &a.phone,     &a.email};
            std::array<QString, kColumns> row;
            for (int c = 0; c < kColumns; ++c)
                row[size_t(c)] = QString::fromStdString(*values[c]);
            fRows.push_back(std::move(row));
        }
    }

    void First() { fRecord = 0; }

    int FieldCount() const override { return kColumns; }
    QString FieldName(int aField) const override { return QStringLiteral("F%1").arg(aField); }
    QString FieldDisplayLabel(int aField) const override { return FieldName(aField); }
    int FieldDisplayWidth(int) const override { return 20; }
    bool FieldVisible(int) const override { return true; }
    TDatasetFieldKind FieldKind(int) const override { return TDatasetFieldKind::Text; }
    bool IsEmpty() const override { return false; }
    bool Eof() const override { return fRecord >= kRows; }
    void Next() override { ++fRecord; }
    qint64 FieldAsLargeInt(int) const override { return 0; }
    double FieldAsFloat(int) const override { return 0.0; }
    QString FieldAsString(int aField) const override {
        return fRows[size_t(fRecord % kDistinctRows)][size_t(aField)];
    }
    QString FieldDisplayText(int aField) const override { return FieldAsString(aField); }

private:
    std::vector<std::array<QString, kColumns>> fRows;
    std::int64_t fRecord = 0;
};

TGeneratedRows &Rows() {
    static TGeneratedRows rows;
    return rows;
}

void WriteAll(benchmark::State &aState, const char *aCharset) {
    QTemporaryDir dir;
    TDescriptorParser options(QStringLiteral("HEADER=Y/FIELDCHAR=#59/TEXTQUALIFIER=#34/CHARSET=") +
                              QString::fromLatin1(aCharset));
    options.SetFilename(dir.filePath(QStringLiteral("export.csv")));
    TGeneratedRows &rows = Rows();
    std::int64_t written = 0;
    double bytes = 0;
    for (auto _ : aState) {
        std::unique_ptr<TExportStream> stream = CreateExportStream(options.Filename());
        stream->Open(options.Descriptor());
        rows.First();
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
