// The duplicate search started from the run page (progress callback, label
// updates, events processed every 50 ms) against RunDedup alone with no
// callback, on the same project and the page's default settings (private
// addresses, highest precision, sorted passes 1 to 3, environment 25, 100
// windows). The page's run should take at most 10 % longer.
//
//   build/bin/ui_bench_dedup_page --benchmark_filter='/1000000/'
//
// Each run starts from a table without marks; both forms run in one build, so
// a faster search changes both alike. The page's time includes its check
// for marks of an earlier search.
#include "program/main_form.h"
#include "project/dedup_database.h"
#include "search/dedup_options_page.h"
#include "search/dedup_page.h"
#include "settings/vetak_thresholds.h"
#include "shell/wizard_frame.h"

#include "address_table.h"
#include "german_address_generator.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

namespace {

using vetak::bench::GermanAddress;
using vetak::bench::GermanAddressGenerator;

// Answers nothing: a run from a table without marks asks nothing.
class QuietServices : public UiServices {
public:
    TModalResult MessageDialog(QWidget *, const QString &aText, TMsgDlgType, TMsgDlgButtons) override {
        fLastMessage = aText;
        return TModalResult::Ok;
    }
    int ExecDialog(QDialog &) override { return 0; }
    void Beep() override {}
    QString fLastMessage;
};

QString Text(const std::string &aText) {
    return QString::fromUtf8(aText.data(), qsizetype(aText.size()));
}

void WriteProject(const QString &aFile, int aCount) {
    TDedupDatabase project;
    project.OpenDatabase(aFile);
    vetak::bench::CreateAddressTable(project, aCount);
    vetak::bench::TAddressWriter writer(project);
    GermanAddressGenerator generator(20261212, 10);
    project.StartTransaction();
    for (int i = 0; i < aCount; ++i) {
        const GermanAddress a = generator.Next();
        QStringList values;
        for (const std::string *value : {&a.salutation, &a.firstName, &a.lastName, &a.company, &a.street,
                                         &a.houseNo, &a.zip, &a.city, &a.phone, &a.email})
            values << Text(*value);
        writer.Write(a.id, values);
    }
    project.Commit();
    project.Close();
}

// One window with one project per size, made on first use and kept for the
// following runs.
struct TBench {
    QTemporaryDir fDir;
    QuietServices fServices;
    std::unique_ptr<TMainForm> fWindow;
};

// Freed in main, while the application still exists.
std::map<int, std::unique_ptr<TBench>> gBenches;

TBench &Bench(int aCount) {
    std::unique_ptr<TBench> &bench = gBenches[aCount];
    if (!bench) {
        bench = std::make_unique<TBench>();
        qputenv("XDG_DATA_HOME", bench->fDir.filePath(QStringLiteral("data")).toLocal8Bit());
        const QString file = bench->fDir.filePath(QStringLiteral("bench.sdb"));
        WriteProject(file, aCount);
        bench->fWindow = std::make_unique<TMainForm>(bench->fServices);
        auto project = std::make_unique<TDedupDatabase>();
        project->OpenDatabase(file);
        bench->fWindow->SetDedupDatabase(std::move(project));
        bench->fWindow->Wizard().SetActivePage(TWizardPageId::Dedup);
    }
    return *bench;
}

void BM_Search(benchmark::State &aState) {
    const int count = int(aState.range(0));
    const bool fromPage = aState.range(1) == 1;
    for (auto _ : aState) {
        aState.PauseTiming();
        TBench &bench = Bench(count);
        TMainForm &window = *bench.fWindow;
        TDedupDatabase &project = *window.DedupDatabase();
        project.RemoveDublicatReference();
        // The settings the page hands over at its start.
        project.SetAddressMode(window.DedupOptionsPage().GetAddressMode());
        project.SetSearchEnv(window.DedupOptionsPage().SearchEnv());
        project.SetWindowCount(window.DedupOptionsPage().WindowCount());
        project.SetIgnoreSexcode(true);
        const TThresholdMatrix *matrix = window.DedupOptionsPage().GetSelectedMatrix();
        if (!matrix) {
            aState.SkipWithError("no matrix chosen");
            break;
        }
        aState.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        bool completed = false;
        if (fromPage) {
            window.DedupPage().StartButton()->click();
            completed = bench.fServices.fLastMessage == QStringLiteral("Deduplizierung wurde beendet!");
        } else {
            completed = project.RunDedup(*matrix, {});
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        aState.PauseTiming();
        if (!completed)
            aState.SkipWithError("the search did not complete");
        aState.counters["search_s"] = seconds;
        aState.counters["addr_per_s"] = double(count) / seconds;
        aState.counters["marked"] = project.CountDublicates();
        aState.ResumeTiming();
    }
}
// Alternately alone and from the page, twice, so that a machine busy with
// other work slows both forms alike.
BENCHMARK(BM_Search)
    ->ArgNames({"addresses", "page"})
    ->Apply([](benchmark::internal::Benchmark *aBench) {
        for (const int count : {100000, 1000000})
            for (int round = 0; round < 2; ++round)
                aBench->Args({count, 0})->Args({count, 1});
    })
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gBenches.clear();
    return 0;
}
