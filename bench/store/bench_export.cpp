// Rows per second of the export of results: the net list of a searched
// project of one million addresses written to a CSV file.
//
// The project is made by SQL with a fixed seed: two imports (pools A and B),
// one address in ten the head of a group with two members, one in seven in
// pool B, and a field map of eight columns.
#include "project/dedup_database.h"
#include "streams/descriptor_parser.h"
#include "streams/export_format.h"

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

} // namespace

BENCHMARK_MAIN();
