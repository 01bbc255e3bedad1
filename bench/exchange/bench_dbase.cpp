// Reads a dBase III table of 200 rows whose .dbt memo file of about 8.5 MB
// has lost its end marks, as some tools write it: every memo runs on into the
// next one. Reports the time for the whole table.
#include "streams/descriptor_parser.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 200;
constexpr int kBlocksPerMemo = 83; // 200 x 83 blocks of 512 bytes: 8.5 MB

void WriteFile(const QString &aPath, const QByteArray &aBytes) {
    QFile file(aPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(aBytes) != aBytes.size())
        qFatal("cannot write %s", qPrintable(aPath));
}

// A header with the fields NAME (C 20) and NOTIZ (M 10), the rows pointing
// at consecutive memos, and a memo file of texts without any 0x1A.
struct MemoTable {
    QTemporaryDir dir;
    QString path;
    qint64 memoBytes = 0;
    MemoTable() {
        path = dir.filePath(QStringLiteral("kunden.dbf"));
        const int recordLength = 1 + 20 + 10;
        const int headerLength = 32 + 2 * 32 + 1;
        QByteArray table(headerLength, '\0');
        table[0] = char(0x83);
        qToLittleEndian<quint32>(kRows, table.data() + 4);
        qToLittleEndian<quint16>(headerLength, table.data() + 8);
        qToLittleEndian<quint16>(recordLength, table.data() + 10);
        const struct {
            const char *name;
            char type;
            int length;
        } fields[] = {{"NAME", 'C', 20}, {"NOTIZ", 'M', 10}};
        for (int i = 0; i < 2; ++i) {
            char *d = table.data() + 32 + 32 * i;
            qstrncpy(d, fields[i].name, 11);
            d[11] = fields[i].type;
            d[16] = char(fields[i].length);
        }
        table[headerLength - 1] = 0x0D;
        QByteArray memo(512, '\0');
        for (int row = 0; row < kRows; ++row) {
            const int block = 1 + row * kBlocksPerMemo;
            table += ' ' + QByteArray("Kunde ").append(QByteArray::number(row)).leftJustified(20, ' ') +
                     QByteArray::number(block).rightJustified(10, ' ');
            const QByteArray line =
                "Rückruf erbeten, Lieferung an die Filiale Musterstraße " + QByteArray::number(row) + ".\r\n";
            QByteArray text;
            while (text.size() < kBlocksPerMemo * 512)
                text += line;
            memo += text.left(kBlocksPerMemo * 512);
        }
        table += char(0x1A);
        WriteFile(path, table);
        WriteFile(dir.filePath(QStringLiteral("kunden.dbt")), memo);
        memoBytes = memo.size();
    }
};

void BM_DbaseMemoWithoutEndMarks(benchmark::State &aState) {
    static const MemoTable table;
    const QString descriptor = QStringLiteral("FILE=") + TDescriptorParser::EscapeValue(table.path);
    qsizetype chars = 0;
    for (auto _ : aState) {
        std::unique_ptr<TImportStream> stream = CreateImportStream(table.path);
        stream->Open(descriptor);
        int rows = 0;
        for (; !stream->Eof(); stream->Next()) {
            chars += stream->GetField(1)->Data().size();
            ++rows;
        }
        if (rows != kRows)
            aState.SkipWithError("rows missing");
    }
    benchmark::DoNotOptimize(chars);
    aState.counters["memo MB"] = double(table.memoBytes) / 1e6;
    aState.counters["rows/s"] =
        benchmark::Counter(double(kRows) * double(aState.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DbaseMemoWithoutEndMarks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
