// Rows per second through the SQLite layer: the import writes every address
// row through one prepared command, the duplicate search reads the sorted
// copy through one result set, the user interface loads snapshots.
#include "connection/sqlite3_database.h"
#include "datasets/sqlite_mem_dataset.h"
#include "statements/sqlite3_command.h"
#include "statements/sqlite3_resultset.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The number of text columns, C0 to C8, besides ID. The values array in Fill and the read loop in
// BM_ResultsetRead both depend on it.
constexpr int cColumns = 9;

// Builds "CREATE TABLE A(ID INTEGER PRIMARY KEY, C0 NVARCHAR(255), …, C8 NVARCHAR(255))".
QString CreateTable() {
    QString sql = QStringLiteral("CREATE TABLE A(ID INTEGER PRIMARY KEY");
    for (int c = 0; c < cColumns; ++c)
        sql += QStringLiteral(", C%1 NVARCHAR(255)").arg(c);
    return sql + QLatin1Char(')');
}

// Lists C0 to C8 with one "?" each and leaves out ID, so SQLite assigns it as the rowid.
QString InsertStatement() {
    QString sql = QStringLiteral("INSERT INTO A(");
    QString marks;
    for (int c = 0; c < cColumns; ++c) {
        sql += (c ? QStringLiteral(", C%1") : QStringLiteral("C%1")).arg(c);
        marks += c ? QStringLiteral(", ?") : QStringLiteral("?");
    }
    return sql + QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
}

void Fill(TSQLite3Database &aDb, int aRows) {
    static const QString values[cColumns] = {
        QStringLiteral("Müller GmbH"), QStringLiteral("Dr."),         QStringLiteral("Hans"),
        QStringLiteral("Müller"),      QStringLiteral("Hauptstraße"), QStringLiteral("12a"),
        QStringLiteral("10115"),       QStringLiteral("Berlin"),      QStringLiteral("DEU")};
    TSQLite3Command insert(aDb);
    insert.Prepare(InsertStatement());
    // All rows go into one transaction, so they are committed once. The same nine values are bound
    // for every row.
    aDb.StartTransaction();
    for (int row = 0; row < aRows; ++row) {
        for (int c = 0; c < cColumns; ++c)
            insert.GetParam(c).SetAsString(values[c]);
        insert.Execute();
    }
    aDb.Commit();
}

// A fresh project-like file with the benchmark table, in a temporary folder.
struct BenchDatabase {
    // dir is declared before db, so the folder exists before the file is opened and outlives the
    // database on destruction.
    BenchDatabase() {
        db.OpenDatabase(dir.filePath(QStringLiteral("bench.sdb")));
        db.Execute(CreateTable());
    }
    QTemporaryDir dir;
    TSQLite3Database db;
};

void BM_CommandInsert(benchmark::State &aState) {
    BenchDatabase bench;
    TSQLite3Database &db = bench.db;
    const int rows = static_cast<int>(aState.range(0));
    // Each iteration appends another rows rows, so the table grows over the run.
    for (auto _ : aState)
        Fill(db, rows);
    aState.SetItemsProcessed(aState.iterations() * rows);
}
BENCHMARK(BM_CommandInsert)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ResultsetRead(benchmark::State &aState) {
    BenchDatabase bench;
    TSQLite3Database &db = bench.db;
    const int rows = static_cast<int>(aState.range(0));
    Fill(db, rows);
    for (auto _ : aState) {
        // Every row has the same C3, so the sort ends up ordering by ID. SELECT * returns ID
        // first, which is why c runs from 1 to cColumns.
        TSQLite3Resultset result(db, QStringLiteral("SELECT * FROM A ORDER BY C3, ID"));
        result.Open();
        qint64 length = 0;
        for (; !result.Eof(); result.Next())
            for (int c = 1; c <= cColumns; ++c)
                length += result.GetField(c).AsString().size();
        benchmark::DoNotOptimize(length);
    }
    aState.SetItemsProcessed(aState.iterations() * rows);
}
BENCHMARK(BM_ResultsetRead)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MemDatasetLoad(benchmark::State &aState) {
    BenchDatabase bench;
    TSQLite3Database &db = bench.db;
    const int rows = static_cast<int>(aState.range(0));
    Fill(db, rows);
    for (auto _ : aState) {
        // Each iteration builds a new in-memory snapshot of the whole query result.
        TSQLiteMemDataset data(nullptr, db, QStringLiteral("SELECT * FROM A"));
        benchmark::DoNotOptimize(data.RecordCount());
    }
    aState.SetItemsProcessed(aState.iterations() * rows);
}
BENCHMARK(BM_MemDatasetLoad)->Arg(500)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
