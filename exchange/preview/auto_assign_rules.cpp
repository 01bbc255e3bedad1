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
        qsizetype item; // the place of the matching item in its rule
    };
    // Each column's candidates in the order it prefers them: the rules it
    // matches by its exact name, then those it matches by containment.
    std::vector<std::vector<TCandidate>> candidates(size_t(aColumnNames.size()));
    for (qsizetype c = 0; c < aColumnNames.size(); ++c) {
        const QString name = Fold(aColumnNames[c].trimmed());
        if (name.isEmpty())
            continue;
        for (bool exact : {true, false}) {
            for (const TRule &rule : fRules) {
                const TPVAvailableField *target = aTarget(rule.fKey);
                if (!target)
                    continue;
                const auto item = std::find_if(rule.fItems.begin(), rule.fItems.end(), [&](const QString &i) {
                    return exact ? name == i : Contains(name, i);
                });
                if (item != rule.fItems.end())
                    candidates[size_t(c)].push_back({target, exact, item - rule.fItems.begin()});
            }
        }
    }
    // A target is better served by an exact name than by a containment, by
    // an earlier item of its rule (the rules name the telling forms first,
    // "HNr" before "Nr") than by a later one, and then by the column further
    // left.
    auto better = [](const TCandidate &a, size_t aColumn, const TCandidate &b, size_t bColumn) {
        return std::tuple(!a.exact, a.item, aColumn) < std::tuple(!b.exact, b.item, bColumn);
    };
    // Deferred acceptance: the columns ask for their candidates in order, a
    // target keeps the best column that asked and sends the other back to
    // its next candidate. The outcome does not depend on who asks first.
    std::vector<const TPVAvailableField *> result(candidates.size(), nullptr);
    std::map<const TPVAvailableField *, std::pair<size_t, TCandidate>> holders;
    std::vector<size_t> next(candidates.size(), 0);
    std::vector<size_t> asking;
    for (size_t c = candidates.size(); c-- > 0;)
        asking.push_back(c);
    while (!asking.empty()) {
        const size_t c = asking.back();
        asking.pop_back();
        while (next[c] < candidates[c].size()) {
            const TCandidate &candidate = candidates[c][next[c]++];
            if (!candidate.target->MultipleAssign()) {
                const auto holder = holders.find(candidate.target);
                if (holder != holders.end()) {
                    const auto &[heldBy, held] = holder->second;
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
