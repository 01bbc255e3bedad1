// Letters with a long run of combining marks (an "a" and N marks below and
// above in turn, no writing of a letter) on each path of the store that
// composes text: the search of a list of 206 addresses with six such last
// names, in memory and through the sort database; the import of three such
// e-mail addresses; the renewal of their keys that opening a project of an
// earlier version runs. Each should grow in proportion to N (the fit at the
// end of each family: O(N), with its RMS); composed in full, each grew with
// the square of N.
//
//   build/bin/store_bench_long_mark_runs
//
// A name of more than 65,533 marks is too long to be held in memory: the
// search takes the sort database at 65,535 either way.
#include "address_table.h"
#include "german_address_generator.h"
#include "german_list_import.h"
#include "project/dedup_database.h"
#include "settings/vetak_thresholds.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString Text(const std::string &aText) {
    return QString::fromUtf8(aText.data(), qsizetype(aText.size()));
}

QString LongRun(std::int64_t aMarks) {
    QString text = QStringLiteral("a");
    for (std::int64_t i = 0; i < aMarks; ++i)
        text += QChar(i % 2 == 0 ? 0x0323 : 0x0301);
    return text;
}

// Runs of 10,000 marks up to aLongest, the linear growth fitted.
template <int aLongest>
void AtRunLengths(benchmark::internal::Benchmark *aBench) {
    aBench->Arg(10000)->Arg(20000)->Arg(40000)->Arg(aLongest);
    aBench->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

void SearchSixLongNames(benchmark::State &aState, bool aSortInDatabase) {
    QTemporaryDir dir;
    TDedupDatabase project;
    project.OpenDatabase(dir.filePath(QStringLiteral("projekt.sdb")));
    project.SetSimLibraryFile(QStringLiteral(VETAK_SIM_LIBRARY));
    constexpr int cRows = 206;
    vetak::bench::CreateAddressTable(project, cRows);
    {
        vetak::bench::TAddressWriter writer(project);
        vetak::bench::GermanAddressGenerator generator(20240101, 10);
        const QString name = LongRun(aState.range(0));
        project.StartTransaction();
        for (int i = 0; i < cRows; ++i) {
            const vetak::bench::GermanAddress a = generator.Next();
            writer.Write(i + 1, {Text(a.salutation), Text(a.firstName),
                                 i < cRows - 6 ? Text(a.lastName) : name, Text(a.company), Text(a.street),
                                 Text(a.houseNo), Text(a.zip), Text(a.city), Text(a.phone), Text(a.email)});
        }
        project.Commit();
    }
    project.SetAddressMode(TAddressDeDUBMode::admCustomer);
    project.SetUsePhone(true);
    project.SetUseEMail(true);
    project.SetSortInDatabase(aSortInDatabase);
    TvetakThresholds matrices;
    for (auto _ : aState)
        if (!project.RunDedup(*matrices.ThresholdsByID(-2), {}))
            aState.SkipWithError("the search did not complete");
    aState.SetComplexityN(aState.range(0));
}

void BM_SearchSixLongNames(benchmark::State &aState) {
    SearchSixLongNames(aState, false);
}
BENCHMARK(BM_SearchSixLongNames)->Apply(AtRunLengths<65533>);

void BM_SearchSixLongNamesThroughSortDatabase(benchmark::State &aState) {
    SearchSixLongNames(aState, true);
}
BENCHMARK(BM_SearchSixLongNamesThroughSortDatabase)->Apply(AtRunLengths<65535>);

// A list of three addresses whose e-mail addresses hold the run.
struct TLongEMailList {
    QTemporaryDir dir;
    QString path;
    explicit TLongEMailList(std::int64_t aMarks) {
        path = dir.filePath(QStringLiteral("adressen.csv"));
        QStringList lines{QLatin1String("Anrede;Vorname;Nachname;Firma;Strasse;Hausnummer;PLZ;Ort;Land;"
                                        "Telefon;EMail")};
        const QString run = LongRun(aMarks);
        for (int i = 1; i <= 3; ++i)
            lines
                << QStringLiteral("Herr;Otto;Name%1;;Weg;%1;1011%1;Berlin;;;%2%1@example.de").arg(i).arg(run);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    }
};

void BM_ImportThreeLongEMails(benchmark::State &aState) {
    const TLongEMailList list(aState.range(0));
    for (auto _ : aState) {
        QTemporaryDir dir;
        TDedupDatabase project;
        project.OpenDatabase(dir.filePath(QStringLiteral("projekt.sdb")));
        vetak::bench::ImportGermanList(project, list.path);
        if (project.RecordsImported() != 3)
            aState.SkipWithError("wrong number of rows imported");
    }
    aState.SetComplexityN(aState.range(0));
}
BENCHMARK(BM_ImportThreeLongEMails)->Apply(AtRunLengths<65535>);

void BM_RenewThreeLongEMailKeys(benchmark::State &aState) {
    const TLongEMailList list(aState.range(0));
    QTemporaryDir dir;
    TDedupDatabase project;
    project.OpenDatabase(dir.filePath(QStringLiteral("projekt.sdb")));
    vetak::bench::ImportGermanList(project, list.path);
    std::int64_t changed = 0;
    for (auto _ : aState) {
        project.StartTransaction();
        changed = project.RenewComposedKeys(project.Connection());
        project.Commit();
    }
    if (changed != 3)
        aState.SkipWithError("wrong number of keys renewed");
    aState.SetComplexityN(aState.range(0));
}
BENCHMARK(BM_RenewThreeLongEMailKeys)->Apply(AtRunLengths<65535>);

} // namespace

BENCHMARK_MAIN();
