#include "preview/auto_assign_rules.h"

#include "preview/pv_available_field.h"

#include <QRegularExpression>

#include <algorithm>
#include <set>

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
    std::vector<const TPVAvailableField *> result(size_t(aColumnNames.size()), nullptr);
    QStringList names;
    for (const QString &name : aColumnNames)
        names << Fold(name.trimmed());
    std::set<const TPVAvailableField *> held;
    auto runPass = [&](bool aExact) {
        for (qsizetype c = 0; c < names.size(); ++c) {
            if (result[size_t(c)] || names[c].isEmpty())
                continue;
            for (const TRule &rule : fRules) {
                const TPVAvailableField *target = aTarget(rule.fKey);
                if (!target || held.count(target))
                    continue;
                const bool match =
                    std::any_of(rule.fItems.begin(), rule.fItems.end(), [&](const QString &item) {
                        return aExact ? names[c] == item : Contains(names[c], item);
                    });
                if (match) {
                    result[size_t(c)] = target;
                    if (!target->MultipleAssign())
                        held.insert(target);
                    break;
                }
            }
        }
    };
    runPass(true);
    runPass(false);
    return result;
}
