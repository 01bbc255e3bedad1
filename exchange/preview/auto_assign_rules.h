#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TPVAvailableField;

// The auto-assign rules of the mapping: lines "KEY=[Item],[Item],..." where
// KEY is a target and each item a column name. Letter case does not matter
// anywhere; one folding serves both sides, so "Straße" meets [Strasse].
//
// Each target goes to the column that matches it best: an exact name before a
// name that only contains an item, a column of the main address before one
// numbered 2 or more, an earlier item of the rule before a later one, and only
// then the column further left. A column turned away takes the next rule it
// matches, exact names first, each in rule order. A column of a delivery,
// billing or former address is read by the rest of its name (a short item
// still by the whole name) and takes only what the main address leaves; turned
// away by a column of the main address it skips the rules of the same item or
// a part of it (a delivery firm is no second line of the firm). So "HNr" keeps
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

    // Whether the folded name contains the folded item by the rule above.
    static bool Contains(const QString &aName, const QString &aItem);

private:
    static constexpr qsizetype cShortItem = 3;
    struct TRule {
        QString fKey;       // as written
        QStringList fItems; // folded, brackets and blanks removed
    };
    std::vector<TRule> fRules;
};
