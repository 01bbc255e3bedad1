// Wrapping a message without a break opportunity (a run of letters as long
// as a whole file's value) into lines: in the log pane's wrapped text and in
// a message box as the program shows it. The cost should grow in proportion
// to the text's length: the fit at the end says O(N), and twice the text
// costs about twice as much, not four times.
//
//   build/bin/ui_bench_wrapped_text
#include "shell/services.h"
#include "shell/wrapped_text.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

QString Unbroken(benchmark::State &aState) {
    return QString(int(aState.range(0)), u'x');
}

void WrapText(benchmark::State &aState) {
    const QString text = Unbroken(aState);
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    const qreal width = 60 * QFontMetricsF(font).averageCharWidth();
    for (auto _ : aState) {
        const TWrappedText wrapped(text, font, width);
        benchmark::DoNotOptimize(wrapped.Size());
    }
    aState.SetComplexityN(aState.range(0));
}

// The box is laid out and shown, then closed from its own event loop.
void ShowMessage(benchmark::State &aState) {
    const QString text = Unbroken(aState);
    UiServices services;
    QTimer close;
    QObject::connect(&close, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible()) {
                close.stop();
                box->done(0);
            }
    });
    for (auto _ : aState) {
        close.start(0);
        services.MessageDialog(nullptr, text, TMsgDlgType::Error, TMsgDlgButtons::Ok);
    }
    aState.SetComplexityN(aState.range(0));
}

BENCHMARK(WrapText)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(ShowMessage)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
