/*
 * Builds a seeded synthetic German address list with planted near-duplicates, records which rows
 * copy which, and scores a project's duplicate marks against that record. PlantedAddressList draws
 * originals from the address generator, makes one or two altered copies of some, and interleaves
 * the copies a short way after their originals, giving every row a running id. TruePairs turns the
 * copyOf links into id pairs, MarkedPairs reads the pairs a project file marks, and
 * CompareWithTruth compares the two. WritePlantedCsv and WritePlantedXls write the same rows for
 * import, and PlantedListMapping maps their columns to the address table. Two separate random
 * streams keep the earlier kinds of change reproducible for a given seed.
 */
#include "planted_address_list.h"
#include "debian_python.h"
#include "project_test_support.h"

#include "../../bench/common/german_address_generator.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <stdexcept>

namespace {

// Small deterministic generator: each call advances the state by a fixed step and mixes its bits
// with shifts and multiplications, so one seed always yields the same sequence.
class Random {
public:
    explicit Random(std::uint64_t aSeed) : fState(aSeed) {}
    // Returns the mixed value modulo aBound, a number from 0 to aBound - 1.
    std::uint64_t Below(std::uint64_t aBound) {
        std::uint64_t z = (fState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return (z ^ (z >> 31)) % aBound;
    }

private:
    std::uint64_t fState;
};

// The changes a second entry of the same address shows in practice; each copy
// gets one or two of them.
void Change(PlantedAddress &a, Random &aRandom) {
    // Below(7) gives 0 to 6, so the default branch takes only 6 and each kind of change has the
    // same one-in-seven chance.
    switch (aRandom.Below(7)) {
    case 0: // two letters of the last name swapped
        // Swaps the second and third letter, so Meier becomes Mieer; names of three letters or
        // fewer stay unchanged.
        if (a.nachname.size() > 3)
            a.nachname = a.nachname.left(1) + a.nachname[2] + a.nachname[1] + a.nachname.mid(3);
        break;
    case 1: // street abbreviated
        // Hauptstraße becomes Hauptstr.; a street without this lowercase word is left as it is.
        a.strasse.replace(QStringLiteral("straße"), QStringLiteral("str."));
        break;
    case 2: // first name as its initial
        // Anna becomes A.; an empty first name stays empty.
        if (!a.vorname.isEmpty())
            a.vorname = a.vorname.left(1) + u'.';
        break;
    case 3: // city in capitals
        a.ort = a.ort.toUpper();
        break;
    case 4: // umlauts written out
        // Only lowercase umlauts and ß are replaced, in four fields at once, so Müller becomes
        // Mueller and Grüner Weg becomes Gruener Weg.
        for (QString *field : {&a.nachname, &a.vorname, &a.strasse, &a.ort})
            field->replace(u'ä', QStringLiteral("ae"))
                .replace(u'ö', QStringLiteral("oe"))
                .replace(u'ü', QStringLiteral("ue"))
                .replace(u'ß', QStringLiteral("ss"));
        break;
    case 5: // a letter of the house number written apart
        // 12a becomes 12 a; a number without a final letter leaves the house number alone and
        // changes the phone instead, each blank becoming a slash.
        if (!a.hausnummer.isEmpty() && a.hausnummer.back().isLetter())
            a.hausnummer.insert(a.hausnummer.size() - 1, u' ');
        else
            a.telefon.replace(u' ', u'/');
        break;
    default: // the legal form left out, or the salutation
        // Muster GmbH becomes Muster by cutting at the last blank; a company with no blank after
        // its first character, or an empty one, loses the salutation instead.
        if (const qsizetype blank = a.firma.lastIndexOf(u' '); blank > 0)
            a.firma = a.firma.left(blank);
        else
            a.anrede.clear();
        break;
    }
}

using Generator = vetak::bench::GermanAddressGenerator;

// One copy in twelve was entered with first and last name in each other's
// columns and one of them changed too; without phone or e-mail, only the names
// and the place can find it.
void SwapWithAChange(PlantedAddress &a, Random &aKinds) {
    // Only draws below kSwapChanges go on, one in twelve, and that same draw tells the generator
    // which change to make.
    const std::uint64_t kind = aKinds.Below(12 * Generator::kSwapChanges);
    if (kind >= Generator::kSwapChanges)
        return;
    std::string first = a.vorname.toStdString();
    std::string last = a.nachname.toStdString();
    // When the generator declines this kind, the copy keeps its names, phone and e-mail.
    if (!Generator::SwapWithAChange(first, last, kind))
        return;
    a.vorname = QString::fromStdString(first);
    a.nachname = QString::fromStdString(last);
    // Clearing phone and e-mail leaves only the names and the place to match this copy on.
    a.telefon.clear();
    a.email.clear();
}

// Beside one original in a hundred live two other men whose names cross only
// as the beginning of each other's.
std::vector<PlantedAddress> CrossingNeighbours(const PlantedAddress &aOriginal, Random &aKinds) {
    // Ninety-nine originals in a hundred get no neighbours; the draw is taken from the kinds
    // stream on every call.
    if (aKinds.Below(100) != 0)
        return {};
    const std::uint64_t pick = aKinds.Below(Generator::kNeighbourNames);
    const std::uint64_t other = aKinds.Below(Generator::kNeighbourNames - 1);
    const Generator::Neighbours names = Generator::CrossingNeighbours(pick, other, aKinds.Below(2) == 0);
    std::vector<PlantedAddress> rows;
    for (int i = 0; i < 2; ++i) {
        // Each neighbour keeps the original's address but has no company, phone or e-mail, and its
        // copyOf stays empty as in the original, so TruePairs counts it as a different address.
        PlantedAddress a = aOriginal;
        a.firma.clear();
        a.anrede = QStringLiteral("Herr");
        a.vorname = QString::fromUtf8(names.first[i].data(), qsizetype(names.first[i].size()));
        a.nachname = QString::fromUtf8(names.last[i].data(), qsizetype(names.last[i].size()));
        a.telefon.clear();
        a.email.clear();
        rows.push_back(std::move(a));
    }
    return rows;
}

// A value with ; or " is enclosed in quotes with inner quotes doubled, so A;B becomes "A;B" and
// Say "hi" becomes "Say ""hi"""; any other value is returned as it is.
QString Quoted(const QString &aValue) {
    if (!aValue.contains(u';') && !aValue.contains(u'"'))
        return aValue;
    QString v = aValue;
    return u'"' + v.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

// Reads the tab-separated rows from the first argument and writes every cell as text into one
// sheet, saved under the second argument; since the values are strings, a zip code like 01067
// keeps its leading zero.
const char *const cXlsScript = R"PY(
import sys, xlwt
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1], encoding="utf-8")]
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Adressen")
for r, row in enumerate(rows):
    for c, value in enumerate(row):
        sheet.write(r, c, value)
book.save(sys.argv[2])
)PY";

} // namespace

const QStringList &PlantedListHeader() {
    // Built once on first call; its order is that of Values() and of the targets in
    // PlantedListMapping, so index i names the same column in all three.
    static const QStringList header = {
        QStringLiteral("Firma"),    QStringLiteral("Anrede"),  QStringLiteral("Vorname"),
        QStringLiteral("Nachname"), QStringLiteral("Strasse"), QStringLiteral("Hausnummer"),
        QStringLiteral("PLZ"),      QStringLiteral("Ort"),     QStringLiteral("Telefon"),
        QStringLiteral("E-Mail"),   QStringLiteral("ID")};
    return header;
}

std::vector<PlantedAddress> PlantedAddressList(int aOriginals, int aCopyPercent, std::uint64_t aSeed) {
    vetak::bench::GermanAddressGenerator generator(aSeed);
    // Both streams get seeds derived from aSeed with different constants, so the kinds stream can
    // be drawn from without shifting what the first stream gives.
    Random random(aSeed ^ 0x5EEDull);
    // The kinds added later draw from a stream of their own, so that the
    // earlier kinds come out as they always did.
    Random kinds(aSeed ^ 0xC2055ull);
    std::vector<PlantedAddress> originals;
    originals.reserve(std::size_t(aOriginals));
    for (int i = 0; i < aOriginals; ++i) {
        const vetak::bench::GermanAddress g = generator.Next();
        auto q = [](const std::string &s) { return QString::fromStdString(s); };
        // The last two fields, id and copyOf, start empty; ids are given only when rows are
        // emitted below.
        originals.push_back({q(g.company), q(g.salutation), q(g.firstName), q(g.lastName), q(g.street),
                             q(g.houseNo), q(g.zip), q(g.city), q(g.phone), q(g.email), QString(),
                             QString()});
    }
    // Each copy is placed a little after its original, so copies are spread
    // over the list and (when it is split) over both parts.
    std::multimap<std::size_t, std::pair<std::size_t, PlantedAddress>> copies; // place -> original, copy
    for (std::size_t i = 0; i < originals.size(); ++i) {
        // An original is picked when Below(100) is under aCopyPercent: 0 picks none, 100 picks
        // every original.
        if (random.Below(100) >= std::uint64_t(aCopyPercent))
            continue;
        // One picked original in four gets two copies, the others one.
        const int count = random.Below(4) == 0 ? 2 : 1;
        for (int c = 0; c < count; ++c) {
            PlantedAddress copy = originals[i];
            Change(copy, random);
            if (random.Below(2) == 0)
                Change(copy, random);
            SwapWithAChange(copy, kinds);
            // The place is i plus 0 to aOriginals / 4, so with 1000 originals a copy lands 0 to
            // 250 originals later; copies with equal places keep the order they were added in.
            copies.emplace(i + random.Below(std::uint64_t(aOriginals) / 4 + 1),
                           std::pair{i, std::move(copy)});
        }
    }
    std::vector<PlantedAddress> rows;
    std::vector<QString> idOf(originals.size());
    auto add = [&](PlantedAddress a) {
        // Ids are K plus the row's one-based position, zero-padded to six digits: the third row
        // becomes K000003.
        a.id = QStringLiteral("K%1").arg(rows.size() + 1, 6, 10, QLatin1Char('0'));
        rows.push_back(std::move(a));
        return rows.back().id;
    };
    auto next = copies.begin();
    // Each original comes first, then its neighbours, then every copy whose place is at most i;
    // since no place is below its original's index, idOf already holds the original's id when a
    // copy is written.
    for (std::size_t i = 0; i < originals.size(); ++i) {
        idOf[i] = add(originals[i]);
        // Without copies no neighbours are made and the kinds stream is not drawn here, so the
        // list is just the originals.
        if (aCopyPercent > 0)
            for (PlantedAddress &neighbour : CrossingNeighbours(originals[i], kinds))
                add(std::move(neighbour));
        for (; next != copies.end() && next->first <= i; ++next) {
            PlantedAddress copy = next->second.second;
            copy.copyOf = idOf[next->second.first];
            add(std::move(copy));
        }
    }
    // Copies placed beyond the last original's index follow at the end, in place order.
    for (; next != copies.end(); ++next) {
        PlantedAddress copy = next->second.second;
        copy.copyOf = idOf[next->second.first];
        add(std::move(copy));
    }
    return rows;
}

std::vector<AddressPair> TruePairs(const std::vector<PlantedAddress> &aRows) {
    std::map<QString, QStringList> groups; // original -> its copies
    for (const PlantedAddress &a : aRows)
        if (!a.copyOf.isEmpty())
            groups[a.copyOf] << a.id;
    std::vector<AddressPair> pairs;
    // Every two ids of a group, the original included, form a pair: an original K000005 with
    // copies K000007 and K000009 gives (K000005, K000007), (K000005, K000009) and (K000007,
    // K000009); rows without copies add none.
    for (const auto &[original, copies] : groups) {
        QStringList all = QStringList{original} + copies;
        all.sort(); // ids are zero-padded, so text order is row order
        for (qsizetype i = 0; i < all.size(); ++i)
            for (qsizetype j = i + 1; j < all.size(); ++j)
                pairs.emplace_back(all[i], all[j]);
    }
    return pairs;
}

std::set<AddressPair> MarkedPairs(const QString &aProjectFile) {
    std::map<QString, QStringList> groups; // head's _VT_ID_ -> import keys
    for (const QString &row : FileRows(
             aProjectFile, QStringLiteral("SELECT _VT_ID_, _VT_IMPORTKEY_, _VT_DUBHEADID_ FROM TABLE01 WHERE "
                                          "_VT_HASDUPLICATES_ = 1 OR _VT_DUBHEADID_ > 0"))) {
        const QStringList v = row.split(u'|');
        // The fields are _VT_ID_, import key and head id in query order; a row whose head id is 0
        // is a head and groups under its own id, any other row under its head's id, so head and
        // members share one list.
        groups[v[2] == QLatin1String("0") ? v[0] : v[2]] << v[1];
    }
    std::set<AddressPair> pairs;
    for (auto &[head, keys] : groups) {
        // Sorting the import keys, which are the planted ids, gives each pair the same
        // earlier-first order as TruePairs, so equal pairs compare equal.
        keys.sort();
        for (qsizetype i = 0; i < keys.size(); ++i)
            for (qsizetype j = i + 1; j < keys.size(); ++j)
                pairs.emplace(keys[i], keys[j]);
    }
    return pairs;
}

TruthFigures CompareWithTruth(const std::set<AddressPair> &aFound, const std::vector<AddressPair> &aTruth) {
    TruthFigures f;
    f.found = aFound.size();
    f.truth = aTruth.size();
    // Each true pair found adds 1: with 10 found, 8 true and 6 of those found, precision is 0.6
    // and recall 0.75; an empty side leaves its figure at 1.0.
    for (const AddressPair &p : aTruth)
        f.right += aFound.count(p);
    if (f.found)
        f.precision = double(f.right) / double(f.found);
    if (f.truth)
        f.recall = double(f.right) / double(f.truth);
    return f;
}

void WritePlantedCsv(const QString &aPath, const std::vector<PlantedAddress> &aRows) {
    QFile file(aPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot create " + aPath.toStdString());
    // The whole file is built in memory and written in one call, and a short write throws like a
    // failed open.
    QByteArray text = PlantedListHeader().join(u';').toUtf8() + "\r\n";
    for (const PlantedAddress &a : aRows) {
        QStringList values = a.Values();
        for (QString &v : values)
            v = Quoted(v);
        text += values.join(u';').toUtf8() + "\r\n";
    }
    if (file.write(text) != text.size())
        throw std::runtime_error("cannot write " + aPath.toStdString());
}

void WritePlantedXls(const QString &aPath, const std::vector<PlantedAddress> &aRows) {
    // The directory and the row file in it are removed when dir goes out of scope, after the
    // script has run.
    QTemporaryDir dir;
    const QString rowsFile = dir.filePath(QStringLiteral("rows.tsv"));
    QFile rows(rowsFile);
    if (!rows.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + rowsFile.toStdString());
    // Values are joined by tabs without quoting, and the script splits each line on tabs again.
    QByteArray text = PlantedListHeader().join(u'\t').toUtf8() + '\n';
    for (const PlantedAddress &a : aRows)
        text += a.Values().join(u'\t').toUtf8() + '\n';
    rows.write(text);
    // Closing before the script runs puts every row into the file the script reads.
    rows.close();
    RunDebianPython(cXlsScript, {rowsFile, aPath});
}

TvtImportFields PlantedListMapping() {
    static const char *const targets[] = {"_VT_COMPANY1_", "_VT_SEXCODE_",   "_VT_FIRSTNAME_",
                                          "_VT_LASTNAME_", "_VT_STREET1_",   "_VT_HNO_",
                                          "_VT_ZIPCODE_",  "_VT_LOCATION1_", "_VT_IMPPHONENUMBER_",
                                          "_VT_IMPEMAIL_", "_VT_IMPORTKEY_"};
    TvtImportFields fields;
    // Column i + 1 of the file carries the header's i-th name and goes to the i-th target, so ID
    // reaches _VT_IMPORTKEY_; the count of 11 matches the header.
    for (int i = 0; i < 11; ++i)
        fields.AddField(i + 1, QLatin1String(targets[i]), PlantedListHeader()[i], PlantedListHeader()[i]);
    return fields;
}
