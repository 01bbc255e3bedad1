// Rows per second of the export of results: the net list of a searched
// project of one million addresses written to a CSV file.
//
// BM_ExportNetList: the project is made by SQL with a fixed seed: two imports
// (pools A and B), one address in ten the head of a group with two members,
// one in seven in pool B, and a field map of eight columns.
//
// BM_ExportSearchedNetList: the generated German list of the whole-job bench
// imported and searched with the middle matrix, its net list written as the
// whole job writes it (CSV, UTF-8), as the export page writes it (CSV in the
// default code page) and to ".xlsx". The searched project is kept in
// $VETAK_BENCH_PROJECT when set (made once, then reused), and the written
// files in $VETAK_BENCH_KEEP when set, to compare two builds:
//
//   VETAK_BENCH_PROJECT=/tmp/p.sdb build/bin/store_bench_export --benchmark_filter=Searched
#include "german_csv_file.h"
#include "german_list_import.h"
#include "import/vt_import_fields.h"
#include "project/dedup_database.h"
#include "settings/vetak_thresholds.h"
#include "streams/descriptor_parser.h"
#include "streams/export_format.h"
#include "streams/export_stream.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int cRows = 1000000;
constexpr qint64 cSeed = 20240101;

// A fixed pseudo-random number of the row i below aRange (Knuth's multiplier).
QString Hash(const char *aRange) {
    return QStringLiteral("(((i + %1) * 2654435761) % 4294967296 % %2)")
        .arg(cSeed)
        .arg(QLatin1String(aRange));
}

void FillProject(TDedupDatabase &aProject, int aRows) {
    aProject.Execute(QStringLiteral("CREATE TABLE TABLE01(") +
                     TDedupDatabase::Table01FixedColumns().join(u", ") + u')');
    aProject.Execute(QStringLiteral(
        "INSERT INTO IMPORTS(IMPID, IMPPROJECTID, IMPTABLEID, IMPTABLENAME, IMPFILENAME, IMPPRIO, "
        "IMPRECORDCOUNT, "
        "IMPCANCELED, IMPIMPORTNAME) VALUES (1, 0, 'A', 'TABLE01', 'FILE: kunden.csv', 2, 0, 0, 'Kunden'), "
        "(2, 0, 'B', 'TABLE01', 'FILE: sperrliste.csv', 1, 0, 0, 'Sperrliste')"));
    const char *columns[][2] = {{"_VT_IMPORTKEY_", "Kundennummer"},
                                {"_VT_COMPANY1_", "Firma"},
                                {"_VT_FIRSTNAME_", "Vorname"},
                                {"_VT_LASTNAME_", "Nachname"},
                                {"_VT_STREET1_", "Strasse"},
                                {"_VT_HNO_", "Hausnummer"},
                                {"_VT_ZIPCODE_", "PLZ"},
                                {"_VT_LOCATION1_", "Ort"}};
    for (const auto &column : columns)
        aProject.Execute(
            QStringLiteral("INSERT INTO FIELDS(FLDPROJECTID, FLDIMPORTID, FLDTABLENAME, FLDNAME, FLDMAPTO, "
                           "FLDDISPLAYLABEL) VALUES (-1, 1, 'TABLE01', '%1', '%2', '%2')")
                .arg(QLatin1String(column[0]), QLatin1String(column[1])));
    const QString pool = QStringLiteral("(CASE WHEN %1 = 0 THEN 'B' ELSE 'A' END)").arg(Hash("7"));
    aProject.StartTransaction();
    aProject.Execute(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_PRIO_, _VT_IMPORTID_, _VT_IMPORTKEY_, "
            "_VT_COMPANY1_, "
            "_VT_FIRSTNAME_, _VT_LASTNAME_, _VT_STREET1_, _VT_HNO_, _VT_ZIPCODE_, _VT_LOCATION1_, "
            "_VT_HASDUPLICATES_, _VT_DUBHEADID_, _VT_SIMVALUE_, _VT_ADDRESSMODE_, _VT_DUBBYINDEX_) "
            "SELECT i, %2, 2, (CASE WHEN %2 = 'B' THEN 2 ELSE 1 END), 'K' || i, "
            "(CASE WHEN %3 = 0 THEN 'Müller & Söhne GmbH' ELSE NULL END), 'Vorname' || %4, 'Nachname' || %5, "
            "'Hauptstraße ' || %6, %7 + 1, substr('0000' || %8, -5, 5), 'Ort ' || %6, "
            "(CASE WHEN i % 10 = 0 THEN 1 ELSE 0 END), "
            "(CASE WHEN i % 10 = 0 THEN 0 WHEN i % 10 IN (1, 2) AND i > 10 THEN i - i % 10 ELSE NULL END), "
            "(CASE WHEN i % 10 IN (1, 2) AND i > 10 THEN 80 + %9 ELSE NULL END), 1, 0 FROM n")
            .arg(aRows)
            .arg(pool, Hash("5"), Hash("700"), Hash("5000"), Hash("900"), Hash("120"), Hash("99999"),
                 Hash("21")));
    aProject.Commit();
    aProject.EnsureDubHeadIndex();
}

// One project for every run of the benchmark.
struct BenchProject {
    QTemporaryDir dir;
    TDedupDatabase project;
    int rows = 0;

    explicit BenchProject(int aRows) : rows(aRows) {
        project.OpenDatabase(dir.filePath(QStringLiteral("bench.sdb")));
        FillProject(project, aRows);
    }
};

BenchProject &Project(int aRows) {
    static BenchProject project(aRows);
    return project;
}

void BM_ExportNetList(benchmark::State &aState) {
    BenchProject &bench = Project(int(aState.range(0)));
    TDescriptorParser options;
    options.SetFilename(bench.dir.filePath(QStringLiteral("netto.csv")));
    options.SetFieldDelimiter(u';');
    options.SetTextQualifier(u'"');
    options.SetHasHeader(true);
    options.SetCharset(QStringLiteral("UTF8"));
    int written = 0;
    qint64 total = 0;
    for (auto _ : aState) {
        std::unique_ptr<TExportStream> stream = CreateExportStream(options.Filename());
        stream->Open(options.Descriptor());
        const bool done = bench.project.ExportData(
            stream.get(), -1, written, TExportMode::emAllWithoutDublicates, {}, -1,
            [](void *, int, int, void *) { return true; }, 617);
        stream->Close();
        if (!done)
            aState.SkipWithError("export cancelled");
        total += written;
    }
    aState.SetItemsProcessed(total);
    aState.counters["rows"] = written;
    aState.counters["rows/s"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
    aState.counters["MB"] = double(QFileInfo(options.Filename()).size()) / 1e6;
}
BENCHMARK(BM_ExportNetList)->Arg(cRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

const TADEIdleNotify kIdle = [](void *, int, int, void *) { return true; };

// The list imported as the import dialog imports it, then searched as the
// options page starts the search by default, but without the e-mail pass:
// the generator gives people of one name a few shared e-mail addresses, and
// that pass would put most of the list into groups and leave a short net list.
void ImportAndSearch(TDedupDatabase &aProject, const QString &aFile, int aRows) {
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("adressen.csv"));
    WriteGermanCsv(csv, aRows, TCsvFileEncoding::UTF8, 20240101, 10);
    aProject.OpenDatabase(aFile);
    aProject.SetSimLibraryFile(QStringLiteral(VETAK_SIM_LIBRARY));
    vetak::bench::ImportGermanList(aProject, csv);
    aProject.SetAddressMode(TAddressDeDUBMode::admCompanyCustomer);
    aProject.SetUsePhone(true);
    aProject.SetUseEMail(false);
    aProject.SetSearchEnv(25);
    aProject.SetWindowCount(100);
    TvetakThresholds matrices;
    if (!aProject.RunDedup(*matrices.ThresholdsByID(-2), {}))
        throw std::runtime_error("the search did not complete");
}

struct SearchedProject {
    QTemporaryDir dir;
    TDedupDatabase project;

    explicit SearchedProject(int aRows) {
        QString file = qEnvironmentVariable("VETAK_BENCH_PROJECT");
        if (file.isEmpty())
            file = dir.filePath(QStringLiteral("projekt.sdb"));
        if (QFileInfo::exists(file))
            project.OpenDatabase(file);
        else
            ImportAndSearch(project, file, aRows);
    }
};

SearchedProject &Searched(int aRows) {
    static SearchedProject project(aRows);
    return project;
}

// 0: CSV in UTF-8 as the whole job writes it; 1: CSV as the export page
// writes it by default; 2: ".xlsx"; 3: as 0, but as the first export after
// a search, which builds the index on the head id first.
void BM_ExportSearchedNetList(benchmark::State &aState) {
    SearchedProject &bench = Searched(cRows);
    const int form = int(aState.range(0));
    const QString keep = qEnvironmentVariable("VETAK_BENCH_KEEP");
    const QString folder = keep.isEmpty() ? bench.dir.path() : keep;
    QDir().mkpath(folder);
    const QString names[] = {QStringLiteral("netto_utf8.csv"), QStringLiteral("netto.csv"),
                             QStringLiteral("netto.xlsx"), QStringLiteral("netto_first.csv")};
    TDescriptorParser options;
    options.SetFilename(QDir(folder).filePath(names[form]));
    options.SetHasHeader(true);
    options.SetTextQualifier(u'"');
    options.SetFieldDelimiter(u';');
    options.SetCharset(form == 0 || form == 3 ? QStringLiteral("UTF8") : QString());
    int written = 0;
    qint64 total = 0;
    for (auto _ : aState) {
        if (form == 3) {
            aState.PauseTiming();
            bench.project.Execute(QStringLiteral("DROP INDEX IF EXISTS IDX_TABLE01_DUBHEADID"));
            aState.ResumeTiming();
        }
        std::unique_ptr<TExportStream> stream = CreateExportStream(options.Filename());
        stream->Open(options.Descriptor());
        const bool done = bench.project.ExportData(stream.get(), -1, written,
                                                   TExportMode::emAllWithoutDublicates, {}, -1, kIdle, 617);
        stream->Close();
        if (!done)
            aState.SkipWithError("export cancelled");
        total += written;
    }
    aState.counters["rows"] = written;
    aState.counters["rows/s"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
    aState.counters["MB"] = double(QFileInfo(options.Filename()).size()) / 1e6;
}
BENCHMARK(BM_ExportSearchedNetList)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
