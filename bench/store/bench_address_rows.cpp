// The rows of a search held in memory: reading them from the project,
// ranking the key columns, grouping their texts, putting them into a pass's
// order, and feeding them in that order into address records as a sorted
// pass does.
//
//   build/bin/store_bench_address_rows --benchmark_filter='/1000000'
//   build/bin/store_bench_address_rows --benchmark_filter='FeedInPassOrder/3000000'
#include "address_table.h"
#include "german_address_generator.h"
#include "search/address_buffer.h"
#include "search/address_item.h"
#include "search/address_rows.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using R = TAddressRows;

QString Text(const std::string &aText) {
    return QString::fromUtf8(aText.data(), qsizetype(aText.size()));
}

// A project of aCount generated addresses, made once per size.
struct TProject {
    QTemporaryDir dir;
    TDedupDatabase project;
    explicit TProject(int aCount) {
        project.OpenDatabase(dir.filePath(QStringLiteral("projekt.sdb")));
        vetak::bench::CreateAddressTable(project, aCount);
        vetak::bench::TAddressWriter writer(project);
        vetak::bench::GermanAddressGenerator generator(20240101, 10);
        project.StartTransaction();
        for (int i = 0; i < aCount; ++i) {
            const vetak::bench::GermanAddress a = generator.Next();
            writer.Write(i + 1, {Text(a.salutation), Text(a.firstName), Text(a.lastName), Text(a.company),
                                 Text(a.street), Text(a.houseNo), Text(a.zip), Text(a.city), Text(a.phone),
                                 Text(a.email)});
        }
        project.Commit();
    }
};

const std::vector<R::TKey> kPassKeys = {{R::cZIP}, {R::cCompany}, {R::cStreet}};
const std::vector<R::TKey> kAllKeys = {{R::cZIP}, {R::cCompany},     {R::cStreet},     {R::cCity},
                                       {R::cHNo}, {R::cPhone, true}, {R::cEMail, true}};
constexpr int kThreads = 7;

void BM_LoadAndRank(benchmark::State &aState) {
    const TProject data(int(aState.range(0)));
    for (auto _ : aState) {
        std::unique_ptr<R> rows = R::Load(const_cast<TDedupDatabase &>(data.project).Connection(), kThreads);
        rows->RankKeys(kAllKeys, kThreads);
        benchmark::DoNotOptimize(rows->Order(kPassKeys, kThreads).data());
    }
    aState.SetItemsProcessed(aState.iterations() * aState.range(0));
}
BENCHMARK(BM_LoadAndRank)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The three sorted passes' orders, each fed once; with the second argument 1
// the texts are first grouped by postcode, as the search does.
const std::vector<R::TKey> kSortedPasses[] = {{{R::cZIP}, {R::cCompany}, {R::cStreet}},
                                              {{R::cZIP}, {R::cStreet}, {R::cCompany}},
                                              {{R::cCity}, {R::cStreet}, {R::cHNo}}};

void BM_FeedInPassOrder(benchmark::State &aState) {
    const TProject data(int(aState.range(0)));
    std::unique_ptr<R> rows = R::Load(const_cast<TDedupDatabase &>(data.project).Connection(), kThreads);
    rows->RankKeys(kAllKeys, kThreads);
    if (aState.range(1) != 0)
        rows->GroupTexts(R::cZIP, kThreads);
    std::vector<std::vector<std::uint32_t>> orders;
    for (const std::vector<R::TKey> &keys : kSortedPasses)
        orders.push_back(rows->Order(keys, kThreads));
    // As the address buffer's ring: records are written over again and again.
    constexpr std::size_t kSlots = 2048;
    auto items = std::make_unique_for_overwrite<TAddressItem[]>(kSlots);
    for (auto _ : aState) {
        for (const std::vector<std::uint32_t> &order : orders)
            for (std::size_t i = 0; i < order.size(); ++i) {
                rows->PrefetchAhead(order, i);
                FillAddressItem(items[i % kSlots], *rows, order[i], TAddressDeDUBMode::admCompanyCustomer);
            }
        benchmark::DoNotOptimize(items.get());
    }
    aState.SetItemsProcessed(aState.iterations() * std::int64_t(orders.size() * rows->Count()));
}
BENCHMARK(BM_FeedInPassOrder)
    ->ArgsProduct({{100000, 1000000, 3000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_GroupTexts(benchmark::State &aState) {
    const TProject data(int(aState.range(0)));
    std::unique_ptr<R> rows = R::Load(const_cast<TDedupDatabase &>(data.project).Connection(), kThreads);
    rows->RankKeys(kAllKeys, kThreads);
    for (auto _ : aState)
        rows->GroupTexts(R::cZIP, kThreads);
    aState.SetItemsProcessed(aState.iterations() * aState.range(0));
}
BENCHMARK(BM_GroupTexts)->Arg(1000000)->Arg(3000000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
