// Time per call of every string measure and of the normalisation, on German
// names, streets and company names in three length classes; the normalisation
// also of the same texts written decomposed (umlauts and accents as a base
// letter and a combining mark, as Mac programs write them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "measures/function_slots.h"
#include "measures/string_measures.h"
#include "normalisation/normalize.h"

namespace sim = vetak::sim;

namespace {

struct text_pair {
    std::u16string a, b;
};

// Raw texts as they come from address lists; the measures see their normal form.
const std::vector<std::vector<text_pair>> raw_pairs = {
    // 4 to 12 characters: first and last names, zip codes, short streets
    {{u"Müller", u"Mueller"},
     {u"Schmidt", u"Schmitt"},
     {u"Hans", u"Hanns"},
     {u"Meier", u"Maier"},
     {u"Köln", u"Koeln"},
     {u"80331", u"80333"},
     {u"Anna", u"Anne"},
     {u"Wagner", u"Wegner"},
     {u"Hauptstr.", u"Hauptweg"}},
    // 13 to 30 characters: streets, cities with district, full names
    {{u"Bahnhofstraße", u"Bahnhofstr."},
     {u"Frankfurt am Main", u"Frankfurt/M."},
     {u"Karl-Heinz Schulze", u"Karlheinz Schultze"},
     {u"Sankt Ingbert-Rohrbach", u"St. Ingbert"},
     {u"Auf dem Berge 12", u"Bergstraße 12"},
     {u"Mönchengladbach", u"Moenchengladbach"},
     {u"Dr. Hans-Peter Müller", u"Hans Peter Mueller"}},
    // 31 to 60 characters: company names with legal forms
    {{u"Müller Bau- und Handelsgesellschaft mbH", u"Mueller Bau und Handels GmbH"},
     {u"Schmidt & Söhne Elektrotechnik GmbH & Co. KG", u"Schmidt und Soehne Elektrotechnik KG"},
     {u"Stadtwerke Mönchengladbach Netzgesellschaft mbH", u"Stadtwerke Moenchengladbach GmbH"},
     {u"Bäckerei Konditorei Café Schulze e.K. Inh. Petra Schulze", u"Baeckerei Schulze e.K."}},
};

std::u16string normal_form(const std::u16string &s, int type) {
    std::u16string out(sim::normalized_capacity(s.size()), u'\0');
    out.resize(sim::normalize(s, type, out));
    return out;
}

std::vector<text_pair> normalized_pairs(std::size_t length_class) {
    std::vector<text_pair> out;
    for (const text_pair &p : raw_pairs[length_class])
        out.push_back({normal_form(p.a, SIM_ATTR_COMPANY), normal_form(p.b, SIM_ATTR_COMPANY)});
    return out;
}

const char *const class_names[] = {"4-12", "13-30", "31-60"};

void measure(benchmark::State &state) {
    const int id = static_cast<int>(state.range(0));
    const std::vector<text_pair> pairs = normalized_pairs(static_cast<std::size_t>(state.range(1)));
    std::size_t i = 0;
    for (auto _ : state) {
        const text_pair &p = pairs[i];
        benchmark::DoNotOptimize(sim::similarity_by_id(id, p.a, p.b));
        i = i + 1 == pairs.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(class_names[state.range(1)]);
}

void distance(benchmark::State &state) {
    const std::vector<text_pair> pairs = normalized_pairs(static_cast<std::size_t>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        const text_pair &p = pairs[i];
        benchmark::DoNotOptimize(sim::levenshtein_distance(p.a, p.b));
        i = i + 1 == pairs.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(class_names[state.range(0)]);
}

// s with its umlauts and é written as base letter and combining mark.
std::u16string decomposed(const std::u16string &s) {
    struct letter {
        char16_t composed;
        const char16_t *decomposed;
    };
    const letter letters[] = {{u'ä', u"a\u0308"}, {u'ö', u"o\u0308"}, {u'ü', u"u\u0308"}, {u'é', u"e\u0301"}};
    std::u16string out;
    for (char16_t c : s) {
        const auto at = std::find_if(std::begin(letters), std::end(letters),
                                     [c](const letter &l) { return l.composed == c; });
        if (at == std::end(letters))
            out += c;
        else
            out += at->decomposed;
    }
    return out;
}

void normalize(benchmark::State &state) {
    const int type = static_cast<int>(state.range(0));
    const bool decompose = state.range(2) != 0;
    std::vector<std::u16string> texts;
    for (const text_pair &p : raw_pairs[static_cast<std::size_t>(state.range(1))]) {
        texts.push_back(decompose ? decomposed(p.a) : p.a);
        texts.push_back(decompose ? decomposed(p.b) : p.b);
    }
    std::vector<char16_t> dest(sim::normalized_capacity(64));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sim::normalize(texts[i], type, dest));
        benchmark::ClobberMemory();
        i = i + 1 == texts.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(class_names[state.range(1)]);
}

void measure_args(benchmark::internal::Benchmark *b) {
    b->ArgNames({"id", "len"});
    for (int id = 0; id <= 6; ++id)
        for (int c = 0; c < 3; ++c)
            b->Args({id, c});
}

} // namespace

// id: 0 jaccard, 1 levenshtein_similarity, 2 jaro, 3 jarowinkler,
// 4 simJaccardLevenshtein, 5 simJaccardJaroWinkler, 6 monge_elkan
BENCHMARK(measure)->Apply(measure_args);
BENCHMARK(distance)->ArgName("len")->DenseRange(0, 2);
// type 0 company (common rules), 4 street (street word), 5 house number;
// nfd 1: the texts decomposed
BENCHMARK(normalize)->ArgNames({"type", "len", "nfd"})->ArgsProduct({{0, 4, 5}, {0, 1, 2}, {0, 1}});

BENCHMARK_MAIN();
