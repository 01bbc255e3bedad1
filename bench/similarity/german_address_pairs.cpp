/*
 * Generates pairs of synthetic German addresses from a seeded std::mt19937. A pair is either two
 * independent people or a person plus a rewritten variant of that person. The generator class
 * holds the random engine: person fills a TSimAddress from the constant tables, and variant_of
 * copies one and applies random edits. german_address_pairs calls these in a fixed order, so one
 * seed and count give the same pairs on one standard library. Every field is written through put,
 * which truncates to the field's fixed size.
 */
#include "german_address_pairs.h"

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <string_view>

namespace vetak::bench {

namespace {

using namespace std::string_view_literals;

constexpr std::array first_names_male = {u"Hans"sv,     u"Peter"sv,      u"Klaus"sv,  u"Jürgen"sv,
                                         u"Wolfgang"sv, u"Karl-Heinz"sv, u"Stefan"sv, u"Michael"sv,
                                         u"Thomas"sv,   u"Andreas"sv,    u"Günter"sv, u"Hans Peter"sv};
constexpr std::array first_names_female = {u"Anna"sv,   u"Ursula"sv, u"Monika"sv,   u"Petra"sv,
                                           u"Sabine"sv, u"Jutta"sv,  u"Brigitte"sv, u"Anna Maria"sv,
                                           u"Gisela"sv, u"Renate"sv, u"Käthe"sv,    u"Susanne"sv};
constexpr std::array last_names = {u"Müller"sv,   u"Schmidt"sv,  u"Schneider"sv, u"Fischer"sv,
                                   u"Weber"sv,    u"Meyer"sv,    u"Wagner"sv,    u"Becker"sv,
                                   u"Schulz"sv,   u"Hoffmann"sv, u"Schäfer"sv,   u"Koch"sv,
                                   u"Bauer"sv,    u"Richter"sv,  u"Klein"sv,     u"Wolf"sv,
                                   u"Schröder"sv, u"Neumann"sv,  u"Schwarz"sv,   u"Zimmermann"sv,
                                   u"Braun"sv,    u"Krüger"sv,   u"Hofmann"sv,   u"Hartmann"sv,
                                   u"Lange"sv,    u"Schmitt"sv,  u"Werner"sv,    u"Müller-Lüdenscheidt"sv};
constexpr std::array streets = {u"Hauptstraße"sv,    u"Bahnhofstraße"sv,
                                u"Schulstraße"sv,    u"Gartenstraße"sv,
                                u"Am Markt"sv,       u"Auf dem Berg"sv,
                                u"Lindenweg"sv,      u"Goethestraße"sv,
                                u"Schillerstraße"sv, u"Kirchgasse"sv,
                                u"Waldweg"sv,        u"Birkenallee"sv,
                                u"Zum Sportplatz"sv, u"Friedrich-Ebert-Straße"sv,
                                u"In den Wiesen"sv,  u"Mühlenweg"sv};
struct city {
    std::u16string_view zip;
    std::u16string_view name;
};
constexpr std::array cities = {
    city{u"80331", u"München"},           city{u"10115", u"Berlin"},
    city{u"20095", u"Hamburg"},           city{u"50667", u"Köln"},
    city{u"60311", u"Frankfurt am Main"}, city{u"70173", u"Stuttgart"},
    city{u"40213", u"Düsseldorf"},        city{u"04109", u"Leipzig"},
    city{u"66386", u"St. Ingbert"},       city{u"61348", u"Bad Homburg vor der Höhe"},
    city{u"55252", u"Mainz-Kastel"},      city{u"65929", u"Frankfurt-Höchst"}};
// Three of the eight entries are empty, so pick leaves the company blank with chance 3/8, making a
// private person.
constexpr std::array companies = {u""sv,
                                  u""sv,
                                  u""sv,
                                  u"Müller Holzbau GmbH"sv,
                                  u"Schmidt & Söhne KG"sv,
                                  u"Bäckerei Weber"sv,
                                  u"Autohaus Becker GmbH & Co. KG"sv,
                                  u"Elektro Fischer e.K."sv};

template <std::size_t N>
void put(TSimChar (&field)[N], std::u16string_view s) {
    // Keeps one slot for the terminating 0, so longer text is cut silently: with N = 4,
    // "Hauptstraße" becomes "Hau".
    const std::size_t n = std::min(s.size(), N - 1);
    std::copy_n(s.begin(), n, field);
    field[n] = 0;
}

class generator {
public:
    explicit generator(std::uint32_t seed) : random_(seed) {}

    template <typename Array>
    auto pick(const Array &values) {
        // Uniform index from 0 to size - 1; the array must not be empty.
        return values[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random_)];
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    int number(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

    // The caller chooses the ID and Prio is always 2. Random draws happen in a fixed order (sex,
    // company, first name, last name, street, number, city), so reordering them changes every
    // later address for a seed.
    TSimAddress person(std::uint32_t id) {
        TSimAddress r{};
        r.dwSize = SIM_ADDRESS_SIZE;
        r.ID = id;
        r.Prio = 2;
        const bool male = chance(0.5);
        put(r.company, pick(companies));
        put(r.title, male ? u"Herr" : u"Frau");
        put(r.first_name, male ? pick(first_names_male) : pick(first_names_female));
        put(r.last_name, pick(last_names));
        put(r.street, pick(streets));
        // A number from 1 to 180 is formatted as ASCII digits and widened character by character,
        // e.g. 42 gives u"42".
        const std::string nr = std::to_string(number(1, 180));
        put(r.street_nr, std::u16string(nr.begin(), nr.end()));
        const city c = pick(cities);
        put(r.zip_code, c.zip);
        put(r.city, c.name);
        put(r.country, u"DEU");
        return r;
    }

    // The same person as another source writes it: abbreviations, a typo,
    // transliterated umlauts, an initial, a house number suffix, a district.
    TSimAddress variant_of(const TSimAddress &original, std::uint32_t id) {
        TSimAddress r = original;
        r.ID = id;
        std::u16string title(r.title);
        if (chance(0.5))
            put(r.title, title == u"Herr" ? u"Hr." : u"Fr.");
        if (chance(0.3)) {
            const std::u16string first(r.first_name);
            // Keeps only the first letter, so "Hans Peter" becomes "H.".
            put(r.first_name, first.substr(0, 1) + u".");
        }
        std::u16string last(r.last_name);
        if (chance(0.4))
            transliterate(last);
        // The swap runs after transliteration, so "Müller" can become "Mueller" and then
        // "Meuller".
        if (chance(0.3) && last.size() > 3)
            std::swap(last[1], last[2]);
        put(r.last_name, last);
        std::u16string street(r.street);
        // The chance is drawn only when "straße" is found, because && short-circuits; the number
        // of draws per variant therefore depends on the street. Six characters are replaced, so
        // "Hauptstraße" becomes "Hauptstr.", while "Lindenweg" is left as it is.
        if (const auto at = street.find(u"straße"); at != std::u16string::npos && chance(0.6))
            street.replace(at, 6, u"str.");
        put(r.street, street);
        if (chance(0.3)) {
            std::u16string nr(r.street_nr);
            // "12" becomes "12a"; put cuts it if the field is full.
            put(r.street_nr, nr + u"a");
        }
        if (chance(0.2))
            put(r.city, std::u16string(r.city) + u"-Mitte");
        if (chance(0.2))
            put(r.country, u"Deutschland");
        return r;
    }

private:
    static void transliterate(std::u16string &s) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char16_t *replacement = s[i] == u'ü'   ? u"ue"
                                          : s[i] == u'ö' ? u"oe"
                                          : s[i] == u'ä' ? u"ae"
                                                         : nullptr;
            if (replacement) {
                s.replace(i, 1, replacement);
                // Steps past the second letter of the two just inserted, e.g. "Schröder" becomes
                // "Schroeder".
                ++i;
            }
        }
    }

    std::mt19937 random_;
};

} // namespace

// Pair i gets IDs 2i and 2i + 1. Non-matches are two independent draws, so their fields can still
// coincide by chance. A count of 0 gives an empty vector.
std::vector<address_pair> german_address_pairs(pair_kind kind, std::size_t count, std::uint32_t seed) {
    generator g(seed);
    std::vector<address_pair> pairs;
    pairs.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const TSimAddress a = g.person(2 * i);
        const TSimAddress b =
            kind == pair_kind::near_duplicate ? g.variant_of(a, 2 * i + 1) : g.person(2 * i + 1);
        pairs.push_back({a, b});
    }
    return pairs;
}

} // namespace vetak::bench
