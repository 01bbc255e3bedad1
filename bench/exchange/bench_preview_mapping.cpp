// A first line of many empty columns, as a list cut at the wrong delimiter
// has it, added to a project whose saved map names the columns of an earlier
// import: the saved map applied to the preview's columns, and the list's
// first line read by the CSV stream. Time per column should not grow with
// the number of columns. Then the program's proposal for a column whose name
// is one very long text: time per character should not grow with its length.
#include "../../ui/shell/field_targets.h"
#include "csv/cvs_text_stream.h"
#include "preview/preview_mapping.h"
#include "streams/descriptor_parser.h"
#include "streams/mem_table.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const char *const kTargets[] = {"_VT_COMPANY1_", "_VT_TITLE_", "_VT_FIRSTNAME_", "_VT_LASTNAME_",
                                "_VT_STREET1_",  "_VT_ZIP1_",  "_VT_LOCATION1_", "_VT_COUNTRY_",
                                "_VT_PHONE_",    "_VT_EMAIL_"};

// Time per unit (column, character) beside time per run, and the fit over
// the counts.
void PerUnit(benchmark::State &aState, int64_t aUnits, const char *aUnit) {
    aState.SetComplexityN(aUnits);
    aState.counters[std::string("ns/") + aUnit] = benchmark::Counter(
        double(aUnits), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <int64_t aLow, int64_t aHigh>
void Over(benchmark::internal::Benchmark *aBenchmark) {
    aBenchmark->RangeMultiplier(2)
        ->Range(aLow, aHigh)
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
    PerUnit(aState, columns, "column");
}
BENCHMARK(SetFieldMappings)->Apply(Over<1024, 16384>);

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
    PerUnit(aState, columns, "column");
}
BENCHMARK(OpenWideFirstLine)->Apply(Over<1024, 16384>);

// A name of aText repeated to aState.range(0) characters beside a house
// number, proposed with the program's targets and rules.
void ProposeLongName(benchmark::State &aState, const QString &aText) {
    const auto characters = qsizetype(aState.range(0));
    TMemTable table;
    table.AddFieldDef(aText.repeated(characters / aText.size() + 1).left(characters), ftWideString, 20);
    table.AddFieldDef(QStringLiteral("Nr."), ftWideString, 20);
    TPreviewMapping mapping;
    for (const TFieldTarget &target : FixedFieldTargets)
        mapping.AddFieldAlias(QString::fromLatin1(target.fTarget), QString::fromUtf8(target.fLabel),
                              target.fSeveral);
    for (const char *rule : AutoAssignRules)
        mapping.AutoAssignFields() << QString::fromUtf8(rule);
    for (auto _ : aState)
        mapping.SetDataset(&table);
    PerUnit(aState, characters, "char");
}

// Compounds of "-name" whose rest the rules must each try, a number among
// words of the house, and a name without a blank.
BENCHMARK_CAPTURE(ProposeLongName, StreetNames, QStringLiteral("Straßenname "))->Apply(Over<8192, 65536>);
BENCHMARK_CAPTURE(ProposeLongName, HouseWords, QStringLiteral("Haus Nr "))->Apply(Over<8192, 65536>);
BENCHMARK_CAPTURE(ProposeLongName, NoBlank, QStringLiteral("x"))->Apply(Over<8192, 65536>);

} // namespace

BENCHMARK_MAIN();
