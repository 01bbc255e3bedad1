#pragma once

// Synthetic German addresses for benchmarks: fixed seed, the same rows on
// every machine (own random numbers, no std distributions whose results
// differ between standard libraries), optionally with planted duplicates
// whose originals are known. Standard C++ only, so every folder can use it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace vetak::bench {

struct GermanAddress {
    std::int64_t id = 0;
    std::int64_t duplicateOf = 0; // id of the original for a planted duplicate, else 0
    std::string salutation, firstName, lastName, company, street, houseNo, zip, city, country, phone, email;
};

class GermanAddressGenerator {
public:
    // aDuplicatePercent of the rows repeat an earlier row with small changes.
    explicit GermanAddressGenerator(std::uint64_t aSeed = 20240101, int aDuplicatePercent = 0)
        : fState(aSeed), fDuplicatePercent(aDuplicatePercent) {}

    GermanAddress Next() {
        ++fCount;
        const bool duplicate =
            fDuplicatePercent > 0 && fCount > 1 && Below(100) < std::uint64_t(fDuplicatePercent);
        GermanAddress a;
        if (duplicate) {
            // Rebuild an earlier row from its own seed and change it a little.
            const std::int64_t original = 1 + std::int64_t(Below(std::uint64_t(fCount - 1)));
            a = Fresh(original);
            a.duplicateOf = original;
            Mutate(a);
            if (NamesSwapped(fCount))
                SwapNames(a);
            else
                SwapWithAChange(a, fCount);
        } else
            a = Fresh(fCount);
        a.id = fCount;
        return a;
    }

    static constexpr std::string_view kHeader =
        "Anrede;Vorname;Nachname;Firma;Strasse;Hausnummer;PLZ;Ort;Land;Telefon;EMail";

    // One CSV line (UTF-8, ";" separated, CR LF); values holding ";" are quoted.
    static void AppendCsvLine(const GermanAddress &a, std::string &aOut) {
        const std::string *values[] = {&a.salutation, &a.firstName, &a.lastName, &a.company,
                                       &a.street,     &a.houseNo,   &a.zip,      &a.city,
                                       &a.country,    &a.phone,     &a.email};
        bool first = true;
        for (const std::string *v : values) {
            if (!first)
                aOut += ';';
            first = false;
            const bool quote = v->find(';') != std::string::npos;
            if (quote)
                aOut += '"';
            aOut += *v;
            if (quote)
                aOut += '"';
        }
        aOut += "\r\n";
    }

    // A swapped entry with one name changed too: aKind 0 cuts the first name to
    // its initial (which then stands in the last-name column), 1 the last name
    // to its initial (then in the first-name column), 2 leaves the last name
    // short of its last letter. Nothing happens where a name is missing.
    static constexpr std::uint64_t kSwapChanges = 3;
    static bool SwapWithAChange(std::string &aFirst, std::string &aLast, std::uint64_t aKind) {
        if (aFirst.empty() || aLast.empty())
            return false;
        if (aKind == 0)
            aFirst = Initial(aFirst);
        else if (aKind == 1)
            aLast = Initial(aLast);
        else
            aLast.resize(LastLetterAt(aLast));
        std::swap(aFirst, aLast);
        return true;
    }

    // Two men at one address whose names cross only as the beginning of each
    // other's, as names in the north do: "Peter Hansen" and "Hans Petersen"
    // (aBothCut), or "Peter Hansen" and "Hans Peter". Different people, never
    // a duplicate. aPick below kNeighbourNames, aOther below kNeighbourNames - 1.
    struct Neighbours {
        std::string_view first[2], last[2];
    };
    static constexpr std::size_t kNeighbourNames = 8;
    static Neighbours CrossingNeighbours(std::uint64_t aPick, std::uint64_t aOther, bool aBothCut) {
        struct Name {
            std::string_view given, patronym;
        };
        static constexpr std::array<Name, kNeighbourNames> names = {{{"Hans", "Hansen"},
                                                                     {"Peter", "Petersen"},
                                                                     {"Jens", "Jensen"},
                                                                     {"Nils", "Nilsen"},
                                                                     {"Jan", "Jansen"},
                                                                     {"Paul", "Paulsen"},
                                                                     {"Carsten", "Carstensen"},
                                                                     {"Martin", "Martinsen"}}};
        const Name &x = names[aPick];
        const Name &y = names[(aPick + 1 + aOther) % kNeighbourNames];
        return {{x.given, y.given}, {y.patronym, aBothCut ? x.patronym : x.given}};
    }

private:
    static std::uint64_t SplitMix(std::uint64_t &aState) {
        std::uint64_t z = (aState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t Below(std::uint64_t aBound) { return SplitMix(fState) % aBound; }

    template <std::size_t N>
    static std::string_view Pick(const std::array<std::string_view, N> &aList, std::uint64_t &aState) {
        return aList[SplitMix(aState) % N];
    }

    // Row n depends only on the seed and n, so duplicates can rebuild it.
    GermanAddress Fresh(std::int64_t aRow) const {
        static constexpr std::array<std::string_view, 16> male = {
            "Hans",     "Jürgen", "Klaus", "Peter",  "Stefan",   "Michael", "Thomas",     "Andreas",
            "Wolfgang", "Jörg",   "Uwe",   "Günter", "Matthias", "Frank",   "Karl-Heinz", "Björn"};
        static constexpr std::array<std::string_view, 16> female = {
            "Anna",    "Ursula",  "Sabine", "Monika", "Petra",  "Brigitte", "Käthe", "Renate",
            "Susanne", "Claudia", "Jutta",  "Birgit", "Andrea", "Gisela",   "Maria", "Dörte"};
        static constexpr std::array<std::string_view, 24> last = {
            "Müller",   "Schmidt",  "Schneider", "Fischer",    "Weber", "Meyer",   "Wagner",  "Becker",
            "Schulz",   "Hoffmann", "Schäfer",   "Koch",       "Bauer", "Richter", "Klein",   "Wolf",
            "Schröder", "Neumann",  "Schwarz",   "Zimmermann", "Braun", "Krüger",  "Hofmann", "Hartmann"};
        static constexpr std::array<std::string_view, 8> legal = {
            "GmbH", "AG", "KG", "GmbH & Co. KG", "e.K.", "OHG", "e.V.", "UG (haftungsbeschränkt)"};
        static constexpr std::array<std::string_view, 12> trade = {
            "Bäckerei",  "Elektro",    "Sanitär",   "Autohaus", "Gärtnerei", "Druckerei",
            "Metallbau", "Steuerbüro", "Möbelhaus", "Optik",    "Brauerei",  "Reisebüro"};
        static constexpr std::array<std::string_view, 16> streets = {"Hauptstraße",
                                                                     "Schulstraße",
                                                                     "Gartenstraße",
                                                                     "Bahnhofstraße",
                                                                     "Dorfstraße",
                                                                     "Bergstraße",
                                                                     "Lindenstraße",
                                                                     "Kirchweg",
                                                                     "Am Markt",
                                                                     "Goethestraße",
                                                                     "Schillerstr.",
                                                                     "Mühlenweg",
                                                                     "Friedrich-Ebert-Straße",
                                                                     "Rosenweg",
                                                                     "Königsallee",
                                                                     "Jägerstraße"};
        struct City {
            std::string_view name, zip, area;
        };
        static constexpr std::array<City, 12> cities = {{{"Berlin", "10", "030"},
                                                         {"Hamburg", "20", "040"},
                                                         {"München", "80", "089"},
                                                         {"Köln", "50", "0221"},
                                                         {"Frankfurt am Main", "60", "069"},
                                                         {"Düsseldorf", "40", "0211"},
                                                         {"Nürnberg", "90", "0911"},
                                                         {"Lübeck", "23", "0451"},
                                                         {"Göttingen", "37", "0551"},
                                                         {"Würzburg", "97", "0931"},
                                                         {"Saarbrücken", "66", "0681"},
                                                         {"Osnabrück", "49", "0541"}}};
        std::uint64_t s = fState0 ^ (std::uint64_t(aRow) * 0xD1B54A32D192ED03ull);
        GermanAddress a;
        const bool isFemale = SplitMix(s) & 1;
        a.salutation = isFemale ? "Frau" : "Herr";
        a.firstName = isFemale ? Pick(female, s) : Pick(male, s);
        a.lastName = Pick(last, s);
        if (SplitMix(s) % 3 == 0) {
            a.company = std::string(Pick(trade, s)) + ' ' + std::string(Pick(last, s)) + ' ' +
                        std::string(Pick(legal, s));
            if (SplitMix(s) % 20 == 0)
                a.company += "; Niederlassung Süd";
        }
        a.street = Pick(streets, s);
        a.houseNo = std::to_string(1 + SplitMix(s) % 180);
        if (SplitMix(s) % 8 == 0)
            a.houseNo += char('a' + SplitMix(s) % 4);
        const City &city = cities[SplitMix(s) % cities.size()];
        a.zip = std::string(city.zip) + std::to_string(100 + SplitMix(s) % 900);
        a.city = city.name;
        a.country = SplitMix(s) % 10 == 0 ? "Deutschland" : "DEU";
        // Phone and e-mail are the person's own, taken from the row number:
        // a duplicate that keeps them shares them with its original, and no
        // two strangers share one, as in a real list.
        std::string area(city.area);
        if (fDuplicatePercent > 0)
            MoveInNeighbours(a, area, aRow);
        a.phone = area + ' ' + std::to_string(Subscriber(aRow));
        a.email = Ascii(a.firstName) + '.' + Ascii(a.lastName) + std::to_string(aRow % 1000) + "@beispiel" +
                  std::to_string(aRow / 1000) + ".de";
        return a;
    }

    // Seven digits without a leading zero, a different one for each row below
    // nine million; scattered, so that neighbouring rows do not look alike.
    static std::uint64_t Subscriber(std::int64_t aRow) {
        constexpr std::uint64_t kNumbers = 9000000, kStep = 2718283; // step coprime to kNumbers
        return 1000000 + std::uint64_t(aRow) % kNumbers * kStep % kNumbers;
    }

    void Mutate(GermanAddress &a) {
        switch (Below(4)) {
        case 0: // a typing error in the last name
            if (a.lastName.size() > 3)
                std::swap(a.lastName[1], a.lastName[2]);
            break;
        case 1: // street abbreviated
            if (const auto at = a.street.find("straße"); at != std::string::npos)
                a.street.replace(at, std::string::npos, "str.");
            break;
        case 2: // no first name
            a.firstName.clear();
            break;
        default: // city in capitals (ASCII letters only)
            for (char &c : a.city)
                if (c >= 'a' && c <= 'z')
                    c = char(c - 'a' + 'A');
            break;
        }
    }

    // One duplicate in ten was typed in from another source with first and
    // last name in each other's columns and without phone or e-mail, so that
    // only the names and the place can find it. Decided from the row number
    // alone: every other row stays as it was.
    bool NamesSwapped(std::int64_t aRow) const {
        std::uint64_t s = fState0 ^ (std::uint64_t(aRow) * 0x9FB21C651E98DF25ull);
        return SplitMix(s) % 10 == 0;
    }

    static void SwapNames(GermanAddress &a) {
        if (a.firstName.empty() || a.lastName.empty())
            return;
        std::swap(a.firstName, a.lastName);
        a.phone.clear();
        a.email.clear();
    }

    // Of the other duplicates, one in thirteen came in swapped with one name
    // changed too. Decided from the row number alone, like the plain swap.
    void SwapWithAChange(GermanAddress &a, std::int64_t aRow) const {
        std::uint64_t s = fState0 ^ (std::uint64_t(aRow) * 0xC2B2AE3D27D4EB4Full);
        const std::uint64_t kind = SplitMix(s) % 40;
        if (kind < kSwapChanges && SwapWithAChange(a.firstName, a.lastName, kind)) {
            a.phone.clear();
            a.email.clear();
        }
    }

    // Rows 2k-1 and 2k, in one pair of 250 where duplicates are planted, are
    // crossing neighbours.
    void MoveInNeighbours(GermanAddress &a, std::string &aArea, std::int64_t aRow) const {
        const std::int64_t pair = (aRow + 1) / 2;
        std::uint64_t s = fState0 ^ (std::uint64_t(pair) * 0xA24BAED4963EE407ull);
        if (SplitMix(s) % 250 != 0)
            return;
        const std::uint64_t pick = SplitMix(s) % kNeighbourNames;
        const std::uint64_t other = SplitMix(s) % (kNeighbourNames - 1);
        const Neighbours names = CrossingNeighbours(pick, other, SplitMix(s) & 1);
        const std::size_t which = aRow % 2 == 1 ? 0 : 1;
        a.salutation = "Herr";
        a.company.clear();
        a.firstName = names.first[which];
        a.lastName = names.last[which];
        if (which == 0)
            return;
        const GermanAddress neighbour = Fresh(aRow - 1);
        a.street = neighbour.street;
        a.houseNo = neighbour.houseNo;
        a.zip = neighbour.zip;
        a.city = neighbour.city;
        a.country = neighbour.country;
        aArea = neighbour.phone.substr(0, neighbour.phone.find(' '));
    }

    // "G." for "Gotthilf"; the first letter may take two bytes.
    static std::string Initial(const std::string &aName) {
        const std::size_t length = static_cast<unsigned char>(aName[0]) >= 0xC0 ? 2 : 1;
        return aName.substr(0, length) + '.';
    }

    // Where the last letter of a UTF-8 name begins.
    static std::size_t LastLetterAt(const std::string &aName) {
        std::size_t at = aName.size() - 1;
        while (at > 0 && (static_cast<unsigned char>(aName[at]) & 0xC0) == 0x80)
            --at;
        return at;
    }

    // Mail addresses in ASCII: ä -> ae and so on, "-" and blanks dropped.
    static std::string Ascii(std::string_view aText) {
        std::string out;
        for (std::size_t i = 0; i < aText.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(aText[i]);
            if (c == 0xC3 && i + 1 < aText.size()) {
                switch (static_cast<unsigned char>(aText[++i])) {
                case 0xA4:
                    out += "ae";
                    break;
                case 0xB6:
                    out += "oe";
                    break;
                case 0xBC:
                    out += "ue";
                    break;
                case 0x9F:
                    out += "ss";
                    break;
                default:
                    out += 'x';
                    break;
                }
            } else if (c >= 'A' && c <= 'Z')
                out += char(c - 'A' + 'a');
            else if (c >= 'a' && c <= 'z')
                out += char(c);
        }
        return out;
    }

    std::uint64_t fState;
    const std::uint64_t fState0 = fState;
    int fDuplicatePercent;
    std::int64_t fCount = 0;
};

} // namespace vetak::bench
