// The duplicate search on synthetic German addresses with planted duplicates
// (fixed seed): the rows are written into the address table by SQL as the
// import would leave them, then the search runs with the default passes
// (three sorted passes, phone and e-mail; environment 25, 100 windows).
// Reports per stage seconds, addresses per second, peak memory and recall and
// precision against the planted groups (counted over pairs of addresses).
//
//   build/bin/store_bench_dedup --benchmark_filter='/100000'
//   build/bin/store_bench_dedup --benchmark_filter='/1000000'
#include "project/dedup_database.h"
#include "settings/vetak_thresholds.h"
#include "statements/sqlite3_command.h"
#include "statements/sqlite3_resultset.h"

#include "german_address_generator.h"
#include "search_stage_counters.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <unordered_map>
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
    std::vector<std::int64_t> group(std::size_t(aCount) + 1);
    std::vector<bool> planted(std::size_t(aCount) + 1);
    aProject.StartTransaction();
    for (int i = 0; i < aCount; ++i) {
        const GermanAddress a = generator.Next();
        const auto id = std::size_t(a.id);
        // A duplicate repeats a fresh row; one of a row that was itself a
        // duplicate resembles nothing that was written.
        const bool duplicate = a.duplicateOf != 0 && !planted[std::size_t(a.duplicateOf)];
        planted[id] = a.duplicateOf != 0;
        group[id] = duplicate ? a.duplicateOf : a.id;
        // Phone and e-mail are the person's own, shared only within a group, and
        // a third of the duplicates keep one of them (the e-mail in capitals).
        const std::int64_t key = a.duplicateOf != 0 ? a.duplicateOf : a.id;
        const int kept = duplicate ? int(a.id % 3) : 3;
        QString phone = QStringLiteral("+49%1").arg(1000000000 + key);
        QString mail =
            QStringLiteral("%1.%2@beispiel.de").arg(Text(a.email.substr(0, a.email.find('@')))).arg(key);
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
    return group;
}

double Pairs(std::int64_t aSize) {
    return double(aSize) * double(aSize - 1) / 2.0;
}

// Pairs within the found groups, within the planted groups, and within both.
void Score(TDedupDatabase &aProject, const std::vector<std::int64_t> &aPlanted, double &aRecall,
           double &aPrecision) {
    std::unordered_map<std::int64_t, std::int64_t> plantedSize, foundSize;
    for (std::size_t id = 1; id < aPlanted.size(); ++id)
        ++plantedSize[aPlanted[id]];
    std::unordered_map<std::int64_t, std::int64_t> both; // found head * 2^32 + planted group
    auto rows = aProject.Connection().RunQuery(
        QStringLiteral("SELECT _VT_ID_, _VT_DUBHEADID_ FROM TABLE01 WHERE _VT_DUBHEADID_ IS NOT NULL"));
    for (; rows && !rows->Eof(); rows->Next()) {
        const std::int64_t id = rows->Fields(0).AsInteger();
        const std::int64_t head = rows->Fields(1).AsInteger() == 0 ? id : rows->Fields(1).AsInteger();
        ++foundSize[head];
        ++both[(head << 32) + aPlanted[std::size_t(id)]];
    }
    double plantedPairs = 0, foundPairs = 0, common = 0;
    for (const auto &[g, n] : plantedSize)
        plantedPairs += Pairs(n);
    for (const auto &[g, n] : foundSize)
        foundPairs += Pairs(n);
    for (const auto &[g, n] : both)
        common += Pairs(n);
    aRecall = plantedPairs > 0 ? common / plantedPairs : 1.0;
    aPrecision = foundPairs > 0 ? common / foundPairs : 1.0;
}

void BM_DedupSearch(benchmark::State &aState) {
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
        TvetakThresholds matrices;
        aState.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        if (!project.RunDedup(*matrices.ThresholdsByID(-2), {}))
            aState.SkipWithError("the search did not complete");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        aState.PauseTiming();
        double recall = 0, precision = 0;
        Score(project, planted, recall, precision);
        aState.counters["import_s"] = import;
        aState.counters["search_s"] = seconds;
        vetak::bench::AddSearchStageCounters(aState, project);
        aState.counters["addr_per_s"] = double(count) / seconds;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        aState.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
        aState.counters["recall"] = recall;
        aState.counters["precision"] = precision;
        project.Close();
        aState.ResumeTiming();
    }
}
BENCHMARK(BM_DedupSearch)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
