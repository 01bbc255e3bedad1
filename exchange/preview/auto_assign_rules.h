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
// ("Tel.-Nr." is [TELNR]). A short item inside a longer name takes its target
// unless another word names a different thing ("Tel", "Fax", "Artikel", ...),
// and an item that only says "number" ([Nr]) also unless another word says
// whose it is ("Kunden-Nr.", "Mitglieds-Nr."); abbreviations ("Hs.-Nr."),
// qualifying words ("Nr./Zusatz") and unknown words do not turn it away. An
// addition ("Hausnummernzusatz") is not the thing, the thing named with its
// addition ("Hausnummer mit Zusatz") is.
//
// Each target goes to the column that matches it best: an exact name before a
// name that only contains an item, a column of the main address before one
// numbered 2 or more, a name that is no number of the item's thing before one
// that is ("Str." before "Straßen-Nr."), an earlier item of the rule before a
// later one, and only then the column further left. A column turned away takes
// the next rule it matches, exact names first, each in rule order, a rule it
// holds only a number item of last; one that names two things ("PLZ/Stadt")
// takes nothing of the second when turned away from the first. A column of a
// delivery, billing or former address is read by the rest of its name (a short
// item still by the whole name) and takes only what the main address leaves;
// turned away by a column of the main address it skips the rules of the same
// item or a part of it (a delivery firm is no second line of the firm). So "HNr" keeps
// the house number from a running number "Nr" whatever their order, "Str."
// keeps the street from "Strasse Lieferanschrift", an exact name wins over a
// containment elsewhere ("Hausnummer" over "Kundennr", "ID" over "Provider"),
// and a second column like an earlier one falls through to the next rule
// (Firma1, Firma2, Firma3).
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
    // Whether the folded name names what is added to a thing rather than the
    // thing with its addition.
    static bool NamesAddition(const QString &aName);
    // A word beside a short item that makes the name another thing's.
    static bool NamesOtherThing(const QString &aWord);
    // A word beside a number item that says whose number it is.
    static bool OwnsNumber(const QString &aWord);
    // A short item that only says "number".
    static bool NumberWord(const QString &aItem);

    std::vector<TRule> fRules;
};
