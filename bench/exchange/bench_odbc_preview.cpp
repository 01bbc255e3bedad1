// The preview of a 400,000-row table of the test MariaDB server through the
// MariaDB ODBC driver, as the source page shows it: the preview statement of
// the database source read by the stream's PreviewData. Milliseconds per
// preview and the peak memory it adds; beside it the whole table read into
// memory, as a preview did before it stopped after its first rows.
//
// The server is the one the database tests use (VETAK_TEST_MYSQL_HOST, PORT,
// USER, PASSWORD, DATABASE; scripts/mariadb.sh starts one). The table
// "bench_odbc_preview" is made on the server on first use and kept.
#include "database/ade_database.h"
#include "database/ado_database.h"
#include "preview/db_import_helper.h"
#include "process_memory.h"
#include "streams/import_stream.h"
#include "streams/mem_table.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 400'000;
const QString kTable = QStringLiteral("bench_odbc_preview");

// The driver named by its library, so no odbcinst.ini is needed.
QString MariaDBDriver() {
    for (const char *dir : {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/",
                            "/usr/lib/odbc/", "/usr/lib64/"})
        if (QFile::exists(QLatin1String(dir) + QLatin1String("libmaodbc.so")))
            return QLatin1String(dir) + QLatin1String("libmaodbc.so");
    return QString();
}

// The connected source, with the table filled; nullptr without a server.
TDBImportHelper *Source(benchmark::State &aState) {
    static std::unique_ptr<TDBImportHelper> source;
    if (source)
        return source.get();
    const QString host = qEnvironmentVariable("VETAK_TEST_MYSQL_HOST");
    if (host.isEmpty() || MariaDBDriver().isEmpty()) {
        aState.SkipWithError("no test MariaDB server (VETAK_TEST_MYSQL_HOST) or no MariaDB ODBC driver");
        return nullptr;
    }
    auto helper = std::make_unique<TDBImportHelper>();
    helper->Connect(QStringLiteral("ADO:Driver=%1;Server=%2;Port=%3;Database=%4;UID=%5;PWD=%6")
                        .arg(MariaDBDriver(), host,
                             qEnvironmentVariable("VETAK_TEST_MYSQL_PORT", QStringLiteral("3306")),
                             qEnvironmentVariable("VETAK_TEST_MYSQL_DATABASE"),
                             qEnvironmentVariable("VETAK_TEST_MYSQL_USER"),
                             qEnvironmentVariable("VETAK_TEST_MYSQL_PASSWORD")),
                    false);
    TADEDatabase &db = *helper->Database();
    const QString table = db.QuoteName(kTable);
    bool filled = false;
    try {
        filled = db.FetchQuery(QStringLiteral("SELECT COUNT(*) FROM ") + table, true)->Value(0) ==
                 QString::number(kRows);
    } catch (const std::exception &) {
        // No table yet.
    }
    if (!filled) {
        db.Execute(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        db.Execute(
            QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, name VARCHAR(60), vorname VARCHAR(40), "
                           "strasse VARCHAR(80), plz CHAR(5), ort VARCHAR(60), bemerkung VARCHAR(200)) "
                           "DEFAULT CHARSET=utf8mb4")
                .arg(table));
        // Made on the server from its sequence table: nothing of it passes the client.
        db.Execute(QStringLiteral("INSERT INTO %1 SELECT seq, CONCAT('Müller-Lüdenscheidt ', seq), 'Jürgen', "
                                  "CONCAT('Hauptstraße ', seq % 300), LPAD(seq % 99999, 5, '0'), 'Köln', "
                                  "REPEAT('x', seq % 120) FROM seq_1_to_%2")
                       .arg(table)
                       .arg(kRows));
    }
    source = std::move(helper);
    return source.get();
}

template <class TRead>
void Measure(benchmark::State &aState, TRead aRead) {
    TDBImportHelper *source = Source(aState);
    if (!source)
        return;
    double peakAdded = 0;
    std::int64_t rows = 0;
    for (auto _ : aState) {
        ResetPeakMemory();
        const double before = ProcessStatusKiB("VmRSS:");
        rows = aRead(*source);
        peakAdded = std::max(peakAdded, ProcessStatusKiB("VmHWM:") - before);
    }
    aState.counters["rows"] = double(rows);
    aState.counters["peak_added_MiB"] = peakAdded / 1024;
}

void BM_OdbcPreview(benchmark::State &aState) {
    Measure(aState, [](TDBImportHelper &aSource) {
        const std::unique_ptr<TMemTable> shown =
            aSource.Stream()->PreviewData(aSource.GetTopSQL(500, kTable, QString()), 100);
        return std::int64_t(shown->RecordCount());
    });
}

void BM_OdbcWholeTableIntoMemory(benchmark::State &aState) {
    Measure(aState, [](TDBImportHelper &aSource) {
        const std::unique_ptr<TADEDataset> all =
            aSource.Database()->FetchQuery(aSource.GetAllSQL(kTable), true);
        std::int64_t count = 0;
        for (; !all->Eof(); all->Next())
            ++count;
        return count;
    });
}

} // namespace

BENCHMARK(BM_OdbcPreview)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OdbcWholeTableIntoMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
