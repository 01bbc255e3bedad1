/*
 * Builds deterministic address lists for the similarity engine. seeded_random drives every choice:
 * make_address fills a fresh TSimAddress from the fixed name, street, city and company tables, and
 * make_near_duplicate applies one to three changes to a copy of an earlier record.
 * make_synthetic_addresses creates records in ID order, notes each planted (original, copy) pair
 * and then sorts the records. All draws happen in a fixed order, so the same seed and count give
 * the same list, while adding or removing a draw shifts every later record.
 */
#pragma once

// Synthetic German addresses for the similarity engine's benchmarks and tests:
// people and companies at plausible streets and cities, a share of them copied
// with the kind of changes real duplicates show (typos, abbreviations, initials,
// transliterated umlauts, a district after the city). The generator is fully
// determined by its seed, so runs are comparable.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "include/vetak32sim.h"

namespace vetak::bench {

// splitmix64: small, fast and identical on every platform, unlike the
// distributions of the standard library.
class seeded_random {
public:
    // The seed is the whole state, so two generators with the same seed give the same sequence.
    explicit seeded_random(std::uint64_t seed) noexcept : fState(seed) {}
    std::uint64_t next() noexcept {
        std::uint64_t z = (fState += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 to bound - 1.
    std::size_t below(std::size_t bound) noexcept { return static_cast<std::size_t>(next() % bound); }
    // below(100) yields 0 to 99, so percent 0 is never true, 100 or more is always true, and 25 is
    // true for 25 of the 100 values.
    bool chance(unsigned percent) noexcept { return below(100) < percent; }
    template <typename T, std::size_t N>
    const T &pick(const std::array<T, N> &items) noexcept {
        return items[below(N)];
    }

private:
    std::uint64_t fState;
};

// The pairs hold TSimAddress IDs, not positions in records: sorting moves each record away from
// index ID - 1.
struct synthetic_address_list {
    std::vector<TSimAddress> records; // sorted by zip code, last name, first name, company
    // Planted duplicates as pairs of IDs (original, changed copy).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> duplicates;
};

namespace synthetic_detail {

inline constexpr std::array<std::u16string_view, 24> male_first_names = {
    u"Hans",   u"Peter",     u"Klaus", u"Jürgen",     u"Wolfgang", u"Michael",    u"Thomas",   u"Andreas",
    u"Stefan", u"Frank",     u"Uwe",   u"Bernd",      u"Günter",   u"Karl-Heinz", u"Matthias", u"Jörg",
    u"Markus", u"Sebastian", u"Lukas", u"Maximilian", u"Florian",  u"Dieter",     u"Horst",    u"Ralf"};
inline constexpr std::array<std::u16string_view, 24> female_first_names = {
    u"Anna",   u"Maria",    u"Ursula",  u"Monika",  u"Petra",      u"Sabine", u"Renate", u"Helga",
    u"Karin",  u"Brigitte", u"Claudia", u"Susanne", u"Andrea",     u"Birgit", u"Jutta",  u"Gisela",
    u"Sophie", u"Lea",      u"Hannah",  u"Jülide",  u"Anne-Marie", u"Käthe",  u"Bärbel", u"Doris"};
inline constexpr std::array<std::u16string_view, 40> last_names = {
    u"Müller",   u"Schmidt",  u"Schneider", u"Fischer",    u"Weber",  u"Meyer",   u"Wagner",  u"Becker",
    u"Schulz",   u"Hoffmann", u"Schäfer",   u"Koch",       u"Bauer",  u"Richter", u"Klein",   u"Wolf",
    u"Schröder", u"Neumann",  u"Schwarz",   u"Zimmermann", u"Braun",  u"Krüger",  u"Hofmann", u"Hartmann",
    u"Lange",    u"Schmitt",  u"Werner",    u"Schmitz",    u"Krause", u"Meier",   u"Lehmann", u"Schmid",
    u"Schulze",  u"Maier",    u"Köhler",    u"Herrmann",   u"König",  u"Walter",  u"Mayer",   u"Huber"};
inline constexpr std::array<std::u16string_view, 24> streets = {
    u"Hauptstraße",    u"Schulstraße", u"Gartenstraße",    u"Bahnhofstraße",
    u"Dorfstraße",     u"Bergstraße",  u"Birkenweg",       u"Lindenstraße",
    u"Kirchstraße",    u"Waldstraße",  u"Ringstraße",      u"Schillerstraße",
    u"Goethestraße",   u"Am Markt",    u"Mühlenweg",       u"Wiesenweg",
    u"Jahnstraße",     u"Feldstraße",  u"Talstraße",       u"An der Kirche",
    u"Kastanienallee", u"Rosenweg",    u"Industriestraße", u"Friedrich-Ebert-Straße"};
// Only make_near_duplicate reads the district, appending it to a copy's city.
struct city_entry {
    std::u16string_view zip;
    std::u16string_view city;
    std::u16string_view district;
};
inline constexpr std::array<city_entry, 16> cities = {{
    {u"10115", u"Berlin", u"Mitte"},
    {u"20095", u"Hamburg", u"Altstadt"},
    {u"80331", u"München", u"Schwabing"},
    {u"50667", u"Köln", u"Deutz"},
    {u"60311", u"Frankfurt am Main", u"Höchst"},
    {u"70173", u"Stuttgart", u"Vaihingen"},
    {u"40213", u"Düsseldorf", u"Benrath"},
    {u"44135", u"Dortmund", u"Hörde"},
    {u"45127", u"Essen", u"Steele"},
    {u"04109", u"Leipzig", u"Gohlis"},
    {u"28195", u"Bremen", u"Vegesack"},
    {u"01067", u"Dresden", u"Neustadt"},
    {u"30159", u"Hannover", u"Linden"},
    {u"90402", u"Nürnberg", u"Fürth"},
    {u"47051", u"Duisburg", u"Rheinhausen"},
    {u"44787", u"Bochum", u"Wattenscheid"},
}};
inline constexpr std::array<std::u16string_view, 12> company_words = {
    u"Bäckerei",  u"Autohaus",  u"Elektro",   u"Sanitär",  u"Malerbetrieb", u"Steuerberatung",
    u"Gartenbau", u"Metallbau", u"Druckerei", u"Logistik", u"Immobilien",   u"Software"};
inline constexpr std::array<std::u16string_view, 8> legal_forms = {
    u"GmbH", u"GmbH & Co. KG", u"AG", u"KG", u"e.K.", u"OHG", u"UG (haftungsbeschränkt)", u"GbR"};

// Copies at most N - 1 code units and zero-fills the rest, so the field always ends in a zero; for
// N = 4, "Hauptstraße" is stored as "Hau".
template <std::size_t N>
void put(char16_t (&field)[N], std::u16string_view text) {
    const std::size_t length = std::min(text.size(), N - 1);
    std::fill(std::begin(field), std::end(field), u'\0');
    std::copy_n(text.begin(), length, field);
}

template <std::size_t N>
std::u16string text_of(const char16_t (&field)[N]) {
    return std::u16string(field, std::find(field, field + N, u'\0'));
}

// One change of the kind that makes a near-duplicate.
template <std::size_t N>
void blur(char16_t (&field)[N], seeded_random &random) {
    std::u16string text = text_of(field);
    // Texts shorter than three units stay as they are, because the position below needs a unit
    // before it and one after it.
    if (text.size() < 3) {
        return;
    }
    // at runs from 1 to size - 2, so the first letter is never changed and at + 1 stays in range;
    // for "Koch", below(2) gives at 1 or 2.
    const std::size_t at = 1 + random.below(text.size() - 2);
    switch (random.below(4)) {
    case 0: // swapped letters
        std::swap(text[at], text[at + 1]);
        break;
    case 1: // a letter missing
        text.erase(at, 1);
        break;
    case 2: // a letter doubled
        text.insert(at, 1, text[at]);
        break;
    default: // umlauts spelt out, else a wrong letter
        // Every umlaut and ß in the text is spelt out at once, so one change can add several
        // letters, as "Müller" becomes "Mueller".
        if (std::u16string_view(text).find_first_of(u"äöüÄÖÜß") != std::u16string_view::npos) {
            std::u16string spelt;
            for (char16_t c : text) {
                switch (c) {
                case u'ä':
                    spelt += u"ae";
                    break;
                case u'ö':
                    spelt += u"oe";
                    break;
                case u'ü':
                    spelt += u"ue";
                    break;
                case u'Ä':
                    spelt += u"Ae";
                    break;
                case u'Ö':
                    spelt += u"Oe";
                    break;
                case u'Ü':
                    spelt += u"Ue";
                    break;
                case u'ß':
                    spelt += u"ss";
                    break;
                default:
                    spelt += c;
                }
            }
            text = spelt;
        } else {
            // A random lower-case letter, which may equal the one it replaces and so leave the
            // text unchanged.
            text[at] = static_cast<char16_t>(u'a' + random.below(26));
        }
    }
    // A doubled letter or spelt-out umlauts can make the text longer than the field, and put then
    // cuts it to N - 1 units.
    put(field, text);
}

inline void make_near_duplicate(TSimAddress &copy, seeded_random &random) {
    // Each of the one to three changes draws its kind independently, so a kind can repeat and some
    // draws change nothing.
    const unsigned changes = 1 + static_cast<unsigned>(random.below(3));
    for (unsigned change = 0; change < changes; ++change) {
        switch (random.below(7)) {
        case 0:
            blur(copy.last_name, random);
            break;
        case 1:
            blur(copy.first_name, random);
            break;
        case 2:
            blur(copy.street, random);
            break;
        // Only the last lower-case "straße" is replaced, six units by four: "Hauptstraße" becomes
        // "Hauptstr.", while "Friedrich-Ebert-Straße" stays as it is.
        case 3: { // Straße abbreviated
            std::u16string street = text_of(copy.street);
            if (const std::size_t at = street.rfind(u"straße"); at != std::u16string::npos) {
                street.replace(at, 6, u"str.");
                put(copy.street, street);
            }
            break;
        }
        // With a first name, half the draws cut it to its first unit and a dot; otherwise only a
        // salutation of "Herr" is shortened.
        case 4: { // initial instead of the first name, or salutation abbreviated
            std::u16string first = text_of(copy.first_name);
            if (!first.empty() && random.chance(50)) {
                put(copy.first_name, first.substr(0, 1) + u".");
            } else if (text_of(copy.title) == u"Herr") {
                put(copy.title, u"Hr.");
            }
            break;
        }
        // Only a city still equal to a table entry gets its district, so a city already reading
        // "Köln-Deutz", from a repeated change or a copy of a copy, is left as it is.
        case 5: { // district after the city
            std::u16string city = text_of(copy.city);
            for (const city_entry &entry : cities) {
                if (entry.city == city) {
                    put(copy.city, city + u"-" + std::u16string(entry.district));
                }
            }
            break;
        }
        // Appends on every draw, so two such changes give "7aa".
        default: { // house number with a letter
            put(copy.street_nr, text_of(copy.street_nr) + u"a");
            break;
        }
        }
    }
}

// About one record in ten gets Prio 1 and the rest 2; a quarter are companies, and only half of
// those get a salutation and a name, while the others keep those fields empty from the reset in
// make_synthetic_addresses.
inline void make_address(TSimAddress &record, seeded_random &random) {
    record.Prio = random.chance(10) ? 1 : 2;
    const bool company = random.chance(25);
    const bool female = random.chance(50);
    if (company) {
        put(record.company, std::u16string(random.pick(company_words)) + u" " +
                                std::u16string(random.pick(last_names)) + u" " +
                                std::u16string(random.pick(legal_forms)));
    }
    if (!company || random.chance(50)) {
        put(record.title, female ? u"Frau" : u"Herr");
        put(record.first_name, female ? random.pick(female_first_names) : random.pick(male_first_names));
        put(record.last_name, random.pick(last_names));
    }
    put(record.street, random.pick(streets));
    // One digit from 1 to 9, followed half the time by a digit from 0 to 9, giving house numbers 1
    // to 99 without a leading zero.
    put(record.street_nr,
        std::u16string(1, static_cast<char16_t>(u'1' + random.below(9))) +
            (random.chance(50) ? std::u16string(1, static_cast<char16_t>(u'0' + random.below(10)))
                               : std::u16string()));
    const city_entry &place = random.pick(cities);
    put(record.zip_code, place.zip);
    put(record.city, place.city);
    put(record.country, u"DEU");
}

// Compares UTF-16 code units field by field; the ID comes last, so records with different IDs
// never compare equal and std::sort, though not stable, yields one fixed order.
inline bool sorts_before(const TSimAddress &a, const TSimAddress &b) {
    const auto key = [](const TSimAddress &r) {
        return std::tuple(text_of(r.zip_code), text_of(r.last_name), text_of(r.first_name),
                          text_of(r.company), std::uint32_t{r.ID});
    };
    return key(a) < key(b);
}

} // namespace synthetic_detail

// count addresses, about duplicatePercent of them near-duplicates of another
// one, sorted like a pass of the duplicate search. IDs run from 1.
inline synthetic_address_list make_synthetic_addresses(std::size_t count, std::uint64_t seed,
                                                       unsigned duplicatePercent = 20) {
    using namespace synthetic_detail;
    seeded_random random(seed);
    synthetic_address_list list;
    std::vector<TSimAddress> records(count);
    for (std::size_t i = 0; i < count; ++i) {
        TSimAddress &record = records[i];
        // The reset leaves unfilled fields empty, and dwSize gets the structure's size.
        record = TSimAddress{};
        record.dwSize = sizeof(TSimAddress);
        record.ID = static_cast<std::uint32_t>(i + 1);
        // The first record is never a copy, since nothing precedes it; an original may itself be a
        // copy, and the pair then names that record, not the first of its chain.
        if (i > 0 && random.chance(duplicatePercent)) {
            // The reference stays valid because records was sized once above and never grows.
            const TSimAddress &original = records[random.below(i)];
            const std::uint32_t id = record.ID;
            // Copying the whole record overwrites the ID, so the ID is saved before the copy and
            // restored after it.
            record = original;
            record.ID = id;
            make_near_duplicate(record, random);
            list.duplicates.emplace_back(std::uint32_t{original.ID}, id);
        } else {
            make_address(record, random);
        }
    }
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return sorts_before(records[a], records[b]); });
    list.records.reserve(count);
    for (std::size_t i : order) {
        list.records.push_back(records[i]);
    }
    return list;
}

} // namespace vetak::bench
