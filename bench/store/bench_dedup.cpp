// The duplicate search on synthetic German addresses with planted duplicates
// (fixed seed): the rows are written into the address table by SQL as the
// import would leave them, then the search runs with the default passes
// (three sorted passes, phone and e-mail; environment 25, 100 windows).
// Reports per stage seconds, addresses per second, peak memory and recall and
// precision against the planted groups (counted over pairs of addresses).
//
//   build/bin/store_bench_dedup --benchmark_filter='/100000'
//   build/bin/store_bench_dedup --benchmark_filter='/1000000'
//   build/bin/store_bench_dedup --benchmark_filter='ThroughSortDatabase/1000000'
#include "import/address_normalisation.h"
#include "project/dedup_database.h"
#include "settings/vetak_thresholds.h"
#include "statements/sqlite3_command.h"
#include "statements/sqlite3_resultset.h"

#include "german_address_generator.h"
#include "planted_pairs.h"
#include "search_stage_counters.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using vetak::bench::GermanAddress;
using vetak::bench::GermanAddressGenerator;

QString Text(const std::string &aText) {
    return QString::fromUtf8(aText.data(), qsizetype(aText.size()));
}

// Writes N addresses and returns, per row id, the planted group it belongs to
// (the id of the original; a row of its own otherwise).
std::vector<std::int64_t> WriteAddresses(TDedupDatabase &aProject, int aCount) {
    aProject.Execute(QStringLiteral("CREATE TABLE TABLE01(") +
                     TDedupDatabase::Table01FixedColumns().join(u',') + u')');
    TSQLite3Command insert(aProject.Connection());
    insert.Prepare(QStringLiteral(
        "INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_PRIO_, _VT_SEXCODE_, _VT_FIRSTNAME_, _VT_LASTNAME_, "
        "_VT_COMPANY_, _VT_STREET1_, _VT_HNO_, _VT_ZIPCODE_, _VT_LOCATION1_, _VT_COUNTRY_, _VT_INTPHONE_, "
        "_VT_INTEMAIL_) VALUES (?, 'A', 2, ?, ?, ?, ?, ?, ?, ?, ?, 'DEU', ?, ?)"));
    GermanAddressGenerator generator(20261212, 10);
    vetak::bench::PlantedGroups groups;
    aProject.StartTransaction();
    for (int i = 0; i < aCount; ++i) {
        const GermanAddress a = generator.Next();
        groups.Add(a);
        const bool duplicate = a.duplicateOf != 0;
        // Phone and e-mail are the person's own; a third of the duplicates keep
        // one of them (the e-mail in capitals). Written as the import keeps them.
        const int kept = duplicate ? int(a.id % 3) : 3;
        QString phone = NormalizePhone(QString(), QString(), Text(a.phone), true);
        QString mail = NormalizeEMail(Text(a.email));
        if (kept == 1)
            mail = mail.toUpper();
        if (duplicate && kept != 0)
            phone.clear();
        if (duplicate && kept != 1)
            mail.clear();
        insert.GetParam(0).SetAsInteger(a.id);
        insert.GetParam(1).SetAsString(Text(a.salutation));
        insert.GetParam(2).SetAsString(Text(a.firstName));
        insert.GetParam(3).SetAsString(Text(a.lastName));
        insert.GetParam(4).SetAsString(Text(a.company));
        insert.GetParam(5).SetAsString(Text(a.street));
        insert.GetParam(6).SetAsString(Text(a.houseNo));
        insert.GetParam(7).SetAsString(Text(a.zip));
        insert.GetParam(8).SetAsString(Text(a.city));
        insert.GetParam(9).SetAsString(phone);
        insert.GetParam(10).SetAsString(mail);
        insert.Execute();
    }
    aProject.Commit();
    return groups.group;
}

void DedupSearch(benchmark::State &aState, bool aSortInDatabase) {
    const int count = int(aState.range(0));
    for (auto _ : aState) {
        aState.PauseTiming();
        QTemporaryDir dir;
        TDedupDatabase project;
        project.OpenDatabase(dir.filePath(QStringLiteral("bench.sdb")));
        project.SetSimLibraryFile(QStringLiteral(VETAK_SIM_LIBRARY));
        const auto importStart = std::chrono::steady_clock::now();
        const std::vector<std::int64_t> planted = WriteAddresses(project, count);
        const double import =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - importStart).count();
        project.SetAddressMode(TAddressDeDUBMode::admCompanyCustomer);
        project.SetUsePhone(true);
        project.SetUseEMail(true);
        project.SetSearchEnv(25);
        project.SetWindowCount(100);
        project.SetSortInDatabase(aSortInDatabase);
        TvetakThresholds matrices;
        aState.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        if (!project.RunDedup(*matrices.ThresholdsByID(-2), {}))
            aState.SkipWithError("the search did not complete");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        aState.PauseTiming();
        const vetak::bench::PairFigures figures = vetak::bench::ScoreMarks(project, planted);
        aState.counters["import_s"] = import;
        aState.counters["search_s"] = seconds;
        vetak::bench::AddSearchStageCounters(aState, project);
        aState.counters["addr_per_s"] = double(count) / seconds;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        aState.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
        aState.counters["recall"] = figures.recall;
        aState.counters["precision"] = figures.precision;
        project.Close();
        aState.ResumeTiming();
    }
}
void BM_DedupSearch(benchmark::State &aState) {
    DedupSearch(aState, false);
}
BENCHMARK(BM_DedupSearch)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The same search with every pass sorted by the engine into the sort database,
// the way taken when the rows cannot be held in memory.
void BM_DedupSearchThroughSortDatabase(benchmark::State &aState) {
    DedupSearch(aState, true);
}
BENCHMARK(BM_DedupSearchThroughSortDatabase)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
