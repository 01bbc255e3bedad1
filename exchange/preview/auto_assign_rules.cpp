#include "preview/auto_assign_rules.h"

#include "preview/pv_available_field.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <tuple>

TAutoAssignRules::TAutoAssignRules(const QStringList &aLines) {
    for (const QString &line : aLines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        TRule rule;
        rule.fKey = line.left(eq).trimmed();
        for (QString item : line.mid(eq + 1).split(u',')) {
            item = item.trimmed();
            if (item.startsWith(u'['))
                item.remove(0, 1);
            if (item.endsWith(u']'))
                item.chop(1);
            item = Fold(item.trimmed());
            if (!item.isEmpty())
                rule.fItems << item;
        }
        if (!rule.fKey.isEmpty() && !rule.fItems.isEmpty())
            fRules.push_back(std::move(rule));
    }
}

QString TAutoAssignRules::Fold(const QString &aText) {
    QString folded = aText.toUpper();
    folded.replace(QChar(0x1E9E), QStringLiteral("SS"));
    return folded;
}

QString TAutoAssignRules::WithoutOtherAddress(const QString &aName) {
    // Where the record is delivered or billed to, or where it lived before:
    // "LIEFERSTRASSE", "STRASSE LIEFERANSCHRIFT", "RECHNUNGS-PLZ", "ORT (ALT)".
    static const QRegularExpression words(QStringLiteral(
        "(LIEFER(UNGS?)?|RECHNUNGS?|VERSAND|ZUSTELL)(ANSCHRIFT|ADRESSE)?|POSTFACH|DELIVERY|SHIPPING|"
        "BILLING|INVOICE|(?<![\\p{L}\\p{N}])(ALTE?|BISHER|FRÜHER|FRUEHER|VORHER|OLD)(?![\\p{L}\\p{N}])"));
    static const QRegularExpression leftOver(QStringLiteral("\\(\\s*\\)|^[\\s_\\-/]+|[\\s_\\-/]+$"));
    if (!words.match(aName).hasMatch())
        return aName;
    QString rest = aName;
    rest.remove(words);
    return rest.remove(leftOver).trimmed();
}

bool TAutoAssignRules::Numbered(const QString &aName) {
    // A number of 2 or more at the end: "STRASSE 2", "PLZ2", "ORT (3)".
    qsizetype end = aName.size();
    while (end > 0 && !aName[end - 1].isLetterOrNumber())
        --end;
    qsizetype digits = end;
    while (digits > 0 && aName[digits - 1].isDigit())
        --digits;
    bool ok = false;
    return digits < end && aName.mid(digits, end - digits).toInt(&ok) >= 2 && ok;
}

bool TAutoAssignRules::Contains(const QString &aName, const QString &aItem) {
    if (aItem.size() > cShortItem)
        return aName.contains(aItem);
    // A short item inside a longer word is mostly another word's ending
    // ("KUNDENNR" is no [Nr]): it counts at the start or as a whole part.
    if (aName.startsWith(aItem))
        return true;
    static const QRegularExpression separators(QStringLiteral("[_\\-. ]"));
    return aName.split(separators).contains(aItem);
}

std::vector<const TPVAvailableField *> TAutoAssignRules::Propose(const QStringList &aColumnNames,
                                                                 const TFindTarget &aTarget) const {
    struct TCandidate {
        const TPVAvailableField *target;
        bool exact;
        bool second;         // in a name that is not the main address's ("Strasse 2")
        qsizetype item;      // the place of the matching item in its rule
        const QString *text; // the matching item
    };
    // Each column's candidates in the order it prefers them: the rules it
    // matches by its exact name, then those it matches by containment.
    std::vector<std::vector<TCandidate>> candidates(size_t(aColumnNames.size()));
    std::vector<bool> other(candidates.size(), false);
    for (qsizetype c = 0; c < aColumnNames.size(); ++c) {
        const QString folded = Fold(aColumnNames[c].trimmed());
        // A column of another address is read by the rest of its name.
        const QString name = WithoutOtherAddress(folded);
        if (name.isEmpty())
            continue;
        other[size_t(c)] = name != folded;
        const bool numbered = Numbered(name);
        for (bool exact : {true, false}) {
            for (const TRule &rule : fRules) {
                const TPVAvailableField *target = aTarget(rule.fKey);
                if (!target)
                    continue;
                const auto item = std::find_if(rule.fItems.begin(), rule.fItems.end(), [&](const QString &i) {
                    // A short item keeps to the whole name: "Rechnungsnr" is
                    // no house number, though "Nr. Lieferung" is.
                    if (other[size_t(c)] && i.size() <= cShortItem && !Contains(folded, i))
                        return false;
                    return exact ? name == i : Contains(name, i);
                });
                if (item != rule.fItems.end())
                    candidates[size_t(c)].push_back({target, exact, other[size_t(c)] || (!exact && numbered),
                                                     item - rule.fItems.begin(), &*item});
            }
        }
    }
    // A target is better served by an exact name than by a containment, by
    // a name of the main address than by a numbered one ("Str." before
    // "Strasse 2", though [Strasse] comes before [Str]),
    // by an earlier item of its rule (the rules name the telling forms first,
    // "HNr" before "Nr") than by a later one, and then by the column further
    // left.
    auto better = [](const TCandidate &a, size_t aColumn, const TCandidate &b, size_t bColumn) {
        return std::tuple(!a.exact, a.second, a.item, aColumn) <
               std::tuple(!b.exact, b.second, b.item, bColumn);
    };
    // Deferred acceptance: the columns ask for their candidates in order, a
    // target keeps the best column that asked and sends the other back to
    // its next candidate. The outcome does not depend on who asks first.
    // Columns of another address ask last and only for what the others left.
    // One turned away by a column of the main address does not read the same
    // item, or a part of it, into a further rule either: a delivery firm does
    // not become the second line of the firm ("Firma" beside "Firma1
    // Lieferung") nor a last name ("Firmenname Lieferung" holds [NName]).
    std::vector<const TPVAvailableField *> result(candidates.size(), nullptr);
    std::map<const TPVAvailableField *, std::pair<size_t, TCandidate>> holders;
    std::vector<size_t> next(candidates.size(), 0);
    std::vector<std::vector<QString>> refused(candidates.size());
    std::vector<size_t> asking;
    for (bool last : {true, false}) {
        for (size_t c = candidates.size(); c-- > 0;) {
            if (other[c] == last)
                asking.push_back(c);
        }
    }
    while (!asking.empty()) {
        const size_t c = asking.back();
        asking.pop_back();
        while (next[c] < candidates[c].size()) {
            const TCandidate &candidate = candidates[c][next[c]++];
            if (std::any_of(refused[c].begin(), refused[c].end(),
                            [&](const QString &aItem) { return aItem.contains(*candidate.text); }))
                continue;
            if (!candidate.target->MultipleAssign()) {
                const auto holder = holders.find(candidate.target);
                if (holder != holders.end()) {
                    const auto &[heldBy, held] = holder->second;
                    if (other[c] && !other[heldBy]) {
                        refused[c].push_back(*candidate.text);
                        continue;
                    }
                    if (!better(candidate, c, held, heldBy))
                        continue;
                    result[heldBy] = nullptr;
                    asking.push_back(heldBy);
                }
                holders.insert_or_assign(candidate.target, std::pair(c, candidate));
            }
            result[c] = candidate.target;
            break;
        }
    }
    return result;
}
