// A first line of many empty columns, as a list cut at the wrong delimiter
// has it, added to a project whose saved map names the columns of an earlier
// import: the saved map applied to the preview's columns, and the list's
// first line read by the CSV stream. Time per column should not grow with
// the number of columns. Then the program's proposal for a column whose name
// is one very long text: time per character should not grow with its length.
#include "../../ui/shell/field_targets.h"
#include "csv/cvs_text_stream.h"
#include "preview/auto_assign_rules.h"
#include "preview/preview_mapping.h"
#include "preview/pv_available_field.h"
#include "streams/descriptor_parser.h"
#include "streams/mem_table.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const char *const kTargets[] = {"_VT_COMPANY1_", "_VT_TITLE_", "_VT_FIRSTNAME_", "_VT_LASTNAME_",
                                "_VT_STREET1_",  "_VT_ZIP1_",  "_VT_LOCATION1_", "_VT_COUNTRY_",
                                "_VT_PHONE_",    "_VT_EMAIL_"};

// Time per column beside time per run, and the fit over the column counts.
void PerColumn(benchmark::State &aState, int aColumns) {
    aState.SetComplexityN(aColumns);
    aState.counters["ns/column"] = benchmark::Counter(
        double(aColumns), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void OverColumns(benchmark::internal::Benchmark *aBenchmark) {
    aBenchmark->RangeMultiplier(2)
        ->Range(1024, 16384)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oN);
}

// The saved map of an earlier import: its columns are not in the new list.
QStringList SavedMap() {
    const char *const columns[] = {"Firma", "Anrede", "Vorname", "Nachname", "Straße",
                                   "PLZ",   "Ort",    "Land",    "Telefon",  "E-Mail"};
    QStringList lines;
    for (size_t i = 0; i < std::size(kTargets); ++i)
        lines << QLatin1String(kTargets[i]) + u'=' + QString::fromUtf8(columns[i]);
    lines << QStringLiteral("IGNORE=Bemerkung") << QStringLiteral("IGNORE=Kundennummer");
    return lines;
}

void SetFieldMappings(benchmark::State &aState) {
    const int columns = static_cast<int>(aState.range(0));
    TMemTable table;
    // The stream names the empty columns of a first line Feld1, Feld2, ...
    for (int c = 1; c <= columns; ++c)
        table.AddFieldDef(QStringLiteral("Feld%1").arg(c), ftWideString, 20);
    TPreviewMapping mapping;
    for (const char *target : kTargets)
        mapping.AddFieldAlias(QLatin1String(target), QLatin1String(target), false);
    mapping.AddFieldAlias(QStringLiteral("IGNORE"), QStringLiteral("Ignorieren"), true);
    mapping.SetDataset(&table);
    const QStringList saved = SavedMap();
    for (auto _ : aState)
        mapping.SetFieldMappings(saved);
    PerColumn(aState, columns);
}
BENCHMARK(SetFieldMappings)->Apply(OverColumns);

void OpenWideFirstLine(benchmark::State &aState) {
    const int columns = static_cast<int>(aState.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("breit.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QByteArray(columns - 1, ';') + "\r\nMüller;Köln\r\n") < columns) {
        aState.SkipWithError("cannot write the list");
        return;
    }
    file.close();
    const QString descriptor = QStringLiteral("FILE=") + TDescriptorParser::EscapeValue(path) +
                               QStringLiteral("/HEADER=Y/FIELDCHAR=#59");
    for (auto _ : aState) {
        auto stream = TImportStream::Create<TCVSTextStream>();
        stream->Open(descriptor);
        benchmark::DoNotOptimize(stream->FieldCount());
    }
    PerColumn(aState, columns);
}
BENCHMARK(OpenWideFirstLine)->Apply(OverColumns);

// A name of aText repeated to aState.range(0) characters beside a house
// number, proposed with the program's targets and rules.
void ProposeLongName(benchmark::State &aState, const QString &aText) {
    const auto characters = qsizetype(aState.range(0));
    std::vector<std::unique_ptr<TPVAvailableField>> targets;
    for (const TFieldTarget &target : FixedFieldTargets)
        targets.push_back(std::make_unique<TPVAvailableField>(
            QString::fromLatin1(target.fTarget), QString::fromUtf8(target.fLabel), target.fSeveral));
    QStringList lines;
    for (const char *rule : AutoAssignRules)
        lines << QString::fromUtf8(rule);
    const TAutoAssignRules rules(lines);
    auto find = [&](const QString &aKey) -> const TPVAvailableField * {
        for (const auto &target : targets)
            if (target->AliasField() == aKey)
                return target.get();
        return nullptr;
    };
    const QStringList names{aText.repeated(characters / aText.size() + 1).left(characters),
                            QStringLiteral("Nr.")};
    for (auto _ : aState)
        benchmark::DoNotOptimize(rules.Propose(names, find));
    aState.SetComplexityN(characters);
    aState.counters["ns/char"] = benchmark::Counter(
        double(characters), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void OverCharacters(benchmark::internal::Benchmark *aBenchmark) {
    aBenchmark->RangeMultiplier(2)
        ->Range(8192, 65536)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oN);
}

// Compounds of "-name" whose rest the rules must each try, a number among
// words of the house, and a name without a blank.
BENCHMARK_CAPTURE(ProposeLongName, StreetNames, QStringLiteral("Straßenname "))->Apply(OverCharacters);
BENCHMARK_CAPTURE(ProposeLongName, HouseWords, QStringLiteral("Haus Nr "))->Apply(OverCharacters);
BENCHMARK_CAPTURE(ProposeLongName, NoBlank, QStringLiteral("x"))->Apply(OverCharacters);

} // namespace

BENCHMARK_MAIN();
