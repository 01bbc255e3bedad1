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
                rule.fItems.push_back({item, Compact(item)});
        }
        if (!rule.fKey.isEmpty() && !rule.fItems.empty())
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

QStringList TAutoAssignRules::Words(const QString &aName) {
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    return aName.split(separators, Qt::SkipEmptyParts);
}

QString TAutoAssignRules::Compact(const QString &aText) {
    static const QRegularExpression separators(QStringLiteral("[\\s._\\-]+"));
    return QString(aText).remove(separators);
}

const QRegularExpression &TAutoAssignRules::Addition() {
    // What is added to a thing is not the thing: "HAUSNUMMERNZUSATZ" holds
    // the "a" of "12a", "NAMENSZUSATZ" the "von".
    static const QRegularExpression addition(QStringLiteral("ZUSATZ|SUFFIX"));
    return addition;
}

const QStringList &TAutoAssignRules::Qualifiers() {
    static const QStringList words{
        QStringLiteral("MIT"),       QStringLiteral("OHNE"), QStringLiteral("UND"),
        QStringLiteral("U"),         QStringLiteral("INKL"), QStringLiteral("INCL"),
        QStringLiteral("INKLUSIVE"), QStringLiteral("PLUS"), QStringLiteral("WITH"),
        QStringLiteral("WITHOUT"),   QStringLiteral("AND")};
    return words;
}

bool TAutoAssignRules::NamesAddition(const QString &aName) {
    // An addition named beside the thing only qualifies it: "HAUSNUMMER/ZUSATZ",
    // "HAUSNR./-ZUSATZ" and "HAUSNUMMER (OHNE ZUSATZ)" hold the number,
    // "NR.-ZUSATZ" the "a".
    static const QRegularExpression qualifying(
        QStringLiteral("(?:[/+&,]|(?<![\\p{L}\\p{N}])(?:%1)(?![\\p{L}\\p{N}]))[\\s.\\-]*"
                       "(?:ZUSATZ|SUFFIX)(?![\\p{L}\\p{N}])")
            .arg(Qualifiers().join(u'|')));
    return aName.contains(Addition()) && QString(aName).remove(qualifying).contains(Addition());
}

bool TAutoAssignRules::JoinsTwoThings(const QString &aName) {
    static const QRegularExpression joiner(
        QStringLiteral("[/&+,]|(?<![\\p{L}\\p{N}])(UND|U|AND)(?![\\p{L}\\p{N}])"));
    return aName.contains(joiner);
}

TAutoAssignRules::TName::TName(const QString &aFolded)
    : fText(aFolded), fWords(Words(aFolded)), fCompact(Compact(aFolded)), fAddition(NamesAddition(aFolded)) {}

bool TAutoAssignRules::Same(const TName &aName, const TItem &aItem) {
    // A short item written with signs stays a containment, as before: "Str."
    // does not take the street from "Strasse und Hausnummer".
    return aName.fText == aItem.fText ||
           (aItem.fText.size() > cShortItem && aName.fCompact == aItem.fCompact);
}

bool TAutoAssignRules::NamesOtherThing(const QString &aWord) {
    // Numbers and codes that belong to no column of the address: a phone
    // ("TEL.-NR." is matched as TELNR) and its area code ("ORTSVORWAHL" is no
    // city), an order, a tax or bank account, a birth ("GEB.-ORT" is no city).
    static const QRegularExpression words(
        QStringLiteral("^(TEL|FAX|MOBIL|HANDY|ARTIKEL|AUFTRAG|BESTELL|ORDER|STEUER|KONTO|BANK|GEBURT|VERTRAG|"
                       "BELEG|S?VORWAHL)|^(ART|KTO|GEB|UST|IBAN|BIC|BLZ|SKU|LFD|POS)$"));
    return words.match(aWord).hasMatch();
}

bool TAutoAssignRules::SaysHouseNumber(const QString &aWord) {
    // The house's and the street's own words, short or long, what qualifies
    // a number, and which of the record's addresses it is: "HS.-NR.",
    // "STRASSEN-NR.", "NR./ZUSATZ", "NR. (ALT)", "NR. LIEFERANSCHRIFT".
    static const QRegularExpression words(QStringLiteral(
        "^(HAUS|HS|H|HNR|HAUSNR|STRASSE|STR|STRASSEN|HOUSE|STREET|ZUSATZ|SUFFIX|"
        "ALTE?|NEUE?|BISHER|FRÜHER|FRUEHER|VORHER|AKTUELL|OLD|NEW|PRIVAT|GESCHÄFTLICH|GESCHAEFTLICH|"
        "DIENSTLICH|\\p{L}*(ADRESSE|ANSCHRIFT))$"));
    return words.match(aWord).hasMatch() || Qualifiers().contains(aWord);
}

const QStringList &TAutoAssignRules::OwnerWords() {
    static const QStringList words{QStringLiteral("NAME"), QStringLiteral("FIRMA"),
                                   QStringLiteral("COMPANY")};
    return words;
}

QString TAutoAssignRules::WithoutOwnerWords(const QString &aName) const {
    // As words, and "NAME" ending a longer one where the rest is a thing of
    // the rules ("STRASSENNAME": "STRASSEN"; "NACHNAME" and "FIRMENNAME"
    // stay whole).
    const QString &name = OwnerWords().front();
    auto thing = [&](const QString &aStem) {
        const TName stem(aStem);
        return std::any_of(fRules.begin(), fRules.end(), [&](const TRule &aRule) {
            return std::any_of(aRule.fItems.begin(), aRule.fItems.end(),
                               [&](const TItem &aItem) { return Contains(stem, aItem); });
        });
    };
    QStringList rest;
    bool found = false;
    for (const QString &word : Words(aName)) {
        if (OwnerWords().contains(word)) {
            found = true;
        } else if (word.size() > name.size() + 1 && word.endsWith(name) && thing(word.chopped(name.size()))) {
            found = true;
            rest << word.chopped(name.size());
        } else {
            rest << word;
        }
    }
    return found ? rest.join(u' ') : QString();
}

bool TAutoAssignRules::NumberWord(const QString &aItem) {
    // It says a number, not whose: the other words must say the house's.
    static const QStringList words{QStringLiteral("NR"), QStringLiteral("NO"), QStringLiteral("NUM"),
                                   QStringLiteral("NUMMER")};
    return words.contains(aItem);
}

bool TAutoAssignRules::Contains(const TName &aName, const TItem &aItem) {
    if (aName.fAddition && !aItem.fText.contains(Addition()))
        return false;
    // Words written apart: "TEL.-NR. PRIVAT" holds [TELNR], "H.-NR." [HNr].
    const QStringView item(aItem.fCompact);
    for (qsizetype first = 0; first < aName.fWords.size(); ++first) {
        qsizetype w = first;
        qsizetype at = 0;
        while (w < aName.fWords.size() && at < item.size() && item.mid(at).startsWith(aName.fWords[w]))
            at += aName.fWords[w++].size();
        if (w - first >= 2 && at == item.size())
            return true;
    }
    if (aItem.fText.size() > cShortItem)
        return aName.fText.contains(aItem.fText);
    // A short item inside a longer word is mostly another word's ending
    // ("KUNDENNR" is no [Nr]): it counts at the start or as a whole word.
    QStringList others = aName.fWords;
    const qsizetype at = others.indexOf(aItem.fText);
    if (at >= 0)
        others.removeAt(at);
    else if (!others.isEmpty() && others.front().startsWith(aItem.fText))
        others.front().remove(0, aItem.fText.size());
    else
        return false;
    others.removeIf([](const QString &aWord) {
        return std::all_of(aWord.begin(), aWord.end(), [](QChar aChar) { return aChar.isDigit(); });
    });
    // A number is the house's only where every other word says so; another
    // short item unless a word names another thing.
    if (NumberWord(aItem.fText))
        return std::all_of(others.begin(), others.end(), SaysHouseNumber);
    return std::none_of(others.begin(), others.end(), NamesOtherThing);
}

std::vector<const TPVAvailableField *> TAutoAssignRules::Propose(const QStringList &aColumnNames,
                                                                 const TFindTarget &aTarget) const {
    struct TCandidate {
        const TPVAvailableField *target;
        bool exact;
        bool second;         // in a name that is not the main address's ("Strasse 2")
        bool byRest;         // read without the words that say whose ("Firma Str.")
        bool ofNumber;       // in a name that is also a number ("Straßen-Nr.")
        qsizetype item;      // the place of the matching item in its rule
        const QString *text; // the matching item
    };
    // Each column's candidates in the order it prefers them: the rules it
    // matches by its exact name, then those it matches by containment, last
    // those it holds only a number item of: "Str Nr" and "ID-Nr." say what
    // they number first.
    std::vector<std::vector<TCandidate>> candidates(size_t(aColumnNames.size()));
    std::vector<bool> other(candidates.size(), false);
    std::vector<bool> joined(candidates.size(), false);
    for (qsizetype c = 0; c < aColumnNames.size(); ++c) {
        const TName folded(Fold(aColumnNames[c].trimmed()));
        // A column of another address is read by the rest of its name.
        const TName name(WithoutOtherAddress(folded.fText));
        if (name.fText.isEmpty())
            continue;
        other[size_t(c)] = name.fText != folded.fText;
        joined[size_t(c)] = JoinsTwoThings(name.fText);
        const bool numbered = Numbered(name.fText);
        std::vector<TCandidate> contained;
        std::vector<TCandidate> numbers;
        auto match = [&](const TName &aName, bool aExact) {
            for (const TRule &rule : fRules) {
                const TPVAvailableField *target = aTarget(rule.fKey);
                if (!target)
                    continue;
                const auto item = std::find_if(rule.fItems.begin(), rule.fItems.end(), [&](const TItem &i) {
                    // A short item keeps to the whole name: "Rechnungsnr",
                    // "Rechnung Nr." and "Firma Nr." are no house numbers.
                    if (i.fText.size() <= cShortItem && aName.fText != folded.fText && !Contains(folded, i))
                        return false;
                    return aExact ? Same(aName, i) : Contains(aName, i);
                });
                if (item == rule.fItems.end())
                    continue;
                const TCandidate candidate{.target = target,
                                           .exact = aExact,
                                           .second = other[size_t(c)] || (!aExact && numbered),
                                           .byRest = &aName != &name,
                                           .ofNumber = false,
                                           .item = item - rule.fItems.begin(),
                                           .text = &item->fText};
                auto &into = aExact ? candidates[size_t(c)] : NumberWord(item->fText) ? numbers : contained;
                into.push_back(candidate);
            }
        };
        match(name, true);
        // A word that only says whose or of what leaves the rest to say what
        // the column holds ("Name Vorname" is still both names), unless the
        // rest says nothing the rules know ("Name 1"). A rest that names
        // another thing or a number leaves it nothing ("Firma Fax",
        // "Firma-Nr.").
        bool whole = true;
        if (const TName rest(joined[size_t(c)] ? QString() : WithoutOwnerWords(name.fText));
            !rest.fText.isEmpty()) {
            match(rest, false);
            whole = contained.empty() && numbers.empty() &&
                    std::none_of(rest.fWords.begin(), rest.fWords.end(), [](const QString &aWord) {
                        return NamesOtherThing(aWord) || NumberWord(aWord);
                    });
        }
        if (whole)
            match(name, false);
        std::vector<TCandidate> &own = candidates[size_t(c)];
        own.insert(own.end(), contained.begin(), contained.end());
        if (!numbers.empty())
            for (TCandidate &candidate : own)
                candidate.ofNumber = !candidate.exact;
        own.insert(own.end(), numbers.begin(), numbers.end());
    }
    // A target is better served by an exact name than by a containment, by
    // a name of the main address than by a numbered one ("Str." before
    // "Strasse 2", though [Strasse] comes before [Str]), by a name that is
    // no number of it ("Str." before "Straßen-Nr."), by a name read whole
    // than by one read without its words of whose ("Str." before "Firma
    // Str.", "STR_NAME" before "STR_NR" still), by an earlier item of its
    // rule (the rules name the telling forms first, "HNr" before "Nr") than
    // by a later one, and then by the column further left.
    auto better = [](const TCandidate &a, size_t aColumn, const TCandidate &b, size_t bColumn) {
        return std::tuple(!a.exact, a.second, a.ofNumber, a.byRest, a.item, aColumn) <
               std::tuple(!b.exact, b.second, b.ofNumber, b.byRest, b.item, bColumn);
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
    // A column whose name joins two things ("Str./Hausnr.", "PLZ/Stadt") is
    // the first one's (the street is split from its number at import): turned
    // away from it, it takes no target of the second, though a number of the
    // first or a further rule of the same item it still takes.
    std::vector<std::vector<QString>> turned(candidates.size());
    auto turnAway = [&](size_t aColumn, const TCandidate &aCandidate) {
        if (joined[aColumn] && !aCandidate.exact && !NumberWord(*aCandidate.text))
            turned[aColumn].push_back(*aCandidate.text);
    };
    auto otherThing = [&](size_t aColumn, const TCandidate &aCandidate) {
        const QString &item = *aCandidate.text;
        return !aCandidate.exact && !NumberWord(item) &&
               std::any_of(turned[aColumn].begin(), turned[aColumn].end(), [&](const QString &aTurned) {
                   return !aTurned.contains(item) && !item.contains(aTurned);
               });
    };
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
                            [&](const QString &aItem) { return aItem.contains(*candidate.text); }) ||
                otherThing(c, candidate))
                continue;
            if (!candidate.target->MultipleAssign()) {
                const auto holder = holders.find(candidate.target);
                if (holder != holders.end()) {
                    const auto &[heldBy, held] = holder->second;
                    if (other[c] && !other[heldBy]) {
                        refused[c].push_back(*candidate.text);
                        continue;
                    }
                    if (!better(candidate, c, held, heldBy)) {
                        turnAway(c, candidate);
                        continue;
                    }
                    turnAway(heldBy, held);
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
