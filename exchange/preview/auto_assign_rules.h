#pragma once

#include <QString>
#include <QStringList>

class QRegularExpression;

#include <functional>
#include <vector>

class TPVAvailableField;

// The auto-assign rules of the mapping: lines "KEY=[Item],[Item],..." where
// KEY is a target and each item a column name. Letter case does not matter
// anywhere; one folding serves both sides, so "Straße" meets [Strasse].
// Names are also compared without blanks, dots, hyphens and underscores
// ("Tel.-Nr." is [TELNR]).
//
// A short item inside a longer name counts at the start or as a word of its
// own, and its other words decide. A number ([Nr]) is the house's only where
// every other word says so: the house's and the street's words (Haus, Hs, H,
// HNr, Hausnr, Straße, Str, Straßen, House, Street), a qualifier (Zusatz, mit,
// ohne, inkl, incl, und, u) or which of the record's addresses it is (alt,
// privat, Lieferanschrift); any other word, an owner's ("Pers.-Nr.") or an
// unknown one, turns it away. Another short item is turned away only by a
// word of another thing ("Tel", "Fax"). An addition ("Hausnummernzusatz") is
// not the thing, the thing named with its addition ("Hausnr./-zusatz") is.
// A word that only says whose or of what (Name, Firma, Company, "-name"
// ending a word) leaves the rest of the name to say what the column holds:
// "Straßenname" is the street, "Firma Telefon" the phone, "Firma Fax"
// nothing; "Firmenname" and "Name 1" stay the firm. A column names two things
// only where "/", "&", "+", ",", "und", "u." or "and" joins them
// ("Str./Hausnr.", "PLZ und Ort"): it is the first one's.
//
// Each target goes to the column that matches it best: an exact name before a
// name that only contains an item, a column of the main address before one
// numbered 2 or more, a name that is no number of the item's thing before one
// that is ("Str." before "Straßen-Nr."), a name read whole before one read
// without its words of whose ("Str." before "Firma Str."), an earlier item of
// the rule before a later one, and only then the column further left. A
// column turned away takes the next rule it matches, exact names first, each
// in rule order, a rule it holds only a number item of last; one that joins
// two things takes nothing of the second when turned away from the first. A column of a delivery,
// billing or former address is read by the rest of its name (a short item
// still by the whole name) and takes only what the main address leaves;
// turned away by a column of the main address it skips the rules of the same
// item or a part of it (a delivery firm is no second line of the firm). So
// "HNr" keeps the house number from a running number "Nr" whatever their
// order, "Str." keeps the street from "Strasse Lieferanschrift", an exact
// name wins over a containment elsewhere ("Hausnummer" over "Kundennr", "ID"
// over "Provider"), and a second column like an earlier one falls through to
// the next rule (Firma1, Firma2, Firma3).
class TAutoAssignRules {
public:
    explicit TAutoAssignRules(const QStringList &aLines);

    // One folding for names and items: upper case with ß (and capital ẞ) as SS.
    static QString Fold(const QString &aText);

    // The target proposed for each column name (null: none). aTarget finds
    // the target of a rule's key (null: the rule proposes nothing).
    using TFindTarget = std::function<const TPVAvailableField *(const QString &aKey)>;
    std::vector<const TPVAvailableField *> Propose(const QStringList &aColumnNames,
                                                   const TFindTarget &aTarget) const;

    // The folded name without the words that make it a column of another
    // address of the record, a delivery, billing or former one
    // ("LIEFERSTRASSE": "STRASSE"); the name itself when it has none.
    static QString WithoutOtherAddress(const QString &aName);
    // Whether the folded name ends in a number of 2 or more ("STRASSE 2",
    // another address or a second line of the main one).
    static bool Numbered(const QString &aName);

private:
    // The words of a folded name, split at every sign that is no letter or
    // digit ("TEL.-NR.": TEL, NR).
    static QStringList Words(const QString &aName);
    // Without blanks, dots, hyphens and underscores ("TEL.-NR.": TELNR).
    static QString Compact(const QString &aText);
    static constexpr qsizetype cShortItem = 3;
    struct TItem {
        QString fText;    // folded, brackets and outer blanks removed
        QString fCompact; // Compact ("STREET 1": STREET1)
    };
    struct TRule {
        QString fKey; // as written
        std::vector<TItem> fItems;
    };
    struct TName {
        explicit TName(const QString &aFolded);
        QString fText;
        QStringList fWords;
        QString fCompact;
        bool fAddition; // names what is added to a thing ("HAUSNUMMERNZUSATZ")
    };
    static const QRegularExpression &Addition();
    // The name is the item, also without blanks, dots, hyphens and
    // underscores ("TEL.-NR." is [TELNR], "FIRST NAME" is [Firstname]).
    static bool Same(const TName &aName, const TItem &aItem);
    // Whether the name contains the item by the rules above.
    static bool Contains(const TName &aName, const TItem &aItem);
    // The words that qualify a thing by what is added to it ("mit", "ohne").
    static const QStringList &Qualifiers();
    // Whether the folded name names what is added to a thing rather than the
    // thing with its addition.
    static bool NamesAddition(const QString &aName);
    // Whether the folded name joins two things ("STR./HAUSNR.", "PLZ UND ORT").
    static bool JoinsTwoThings(const QString &aName);
    // A word beside a short item that makes the name another thing's.
    static bool NamesOtherThing(const QString &aWord);
    // A word beside a number item that says it is the house's.
    static bool SaysHouseNumber(const QString &aWord);
    // The words that only say whose a thing is or of what: NAME, FIRMA, COMPANY.
    static const QStringList &OwnerWords();
    // The words of the folded name without those, blank-separated; empty
    // when it holds none of them beside other words.
    QString WithoutOwnerWords(const QString &aName) const;
    // A short item that only says "number".
    static bool NumberWord(const QString &aItem);

    std::vector<TRule> fRules;
};
