#pragma once

// Scores one head/member pair of the duplicate view anew through the
// similarity library, as the pair-details dialog shows it: one threshold set,
// no window engine, fast comparison off. Widget-free, so the rules can be
// tested as a table.

#include "project/address_dedub_mode.h"

#ifndef VETAK32SIM_NO_PROTOTYPES
#define VETAK32SIM_NO_PROTOTYPES
#endif
#include "vetak32sim.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

// One address of the pair as the dialog builds it from the K_ or D_ columns.
struct TCompareAddress {
    TSimAddress Address{};
    int Prio = 0;
    QString Table;
    // The mode the record was built for: the row's own, else the fallback.
    TAddressDeDUBMode Mode = TAddressDeDUBMode::admNotUsed;
};

// The text of a column of the current pair row; nothing when the view lacks it.
using TPairColumn = std::function<std::optional<QString>(const QString &aColumn)>;

// The attribute similarities in the order company, title, first name, last
// name, street, house number, zip code, city, country.
using TAttributeScores = std::array<float, 9>;

struct TPairScore {
    TCompareAddress Head;
    TCompareAddress Member;
    // Set only when the library compared the pair (status 0 or 1).
    bool Scored = false;
    TAttributeScores Attributes{};
    // Which attributes the comparison used; the others have no similarity.
    std::array<bool, 9> Used{};
    float Overall = 0;
    // Why nothing was scored: the library's message, a bad mode, a bad status.
    QString Error;
    // The library is held by a running search: the dialog disables its buttons.
    bool EngineBusy = false;
};

class TPairRescoring {
public:
    static constexpr const char *cBadModeText =
        "Addressvergleichsmode wurde nicht korrekt gesetzt, Vergleich kann nicht durchgeführt werden!";

    // aLibraryFile: the library to load; empty: the program's folder, else the search path.
    explicit TPairRescoring(QString aLibraryFile = QString()) : fLibraryFile(std::move(aLibraryFile)) {}

    // Builds the record of prefix "K_" or "D_"; raises cBadModeText for a mode
    // outside 1 to 5 and a conversion error for a priority that is no number.
    static TCompareAddress BuildAddress(const TPairColumn &aRow, const QString &aPrefix,
                                        TAddressDeDUBMode aFallbackMode);
    // Builds both records (their failures pass on) and scores them; a failure
    // of the library leaves Scored false with the reason in Error.
    TPairScore Score(const TPairColumn &aRow, TAddressDeDUBMode aFallbackMode) const;

    // Which of the nine attributes a mode fills and so compares; the others
    // stay empty in the records.
    static std::array<bool, 9> ComparedAttributes(TAddressDeDUBMode aMode);
    // Which attributes the library compared for aResult, by its rule: texts on
    // both sides (a first or last name on one side counts as 0 where both
    // sides have a name), the salutation only where the names do not agree
    // completely. A field left out keeps a 0 that says nothing.
    static std::array<bool, 9> UsedAttributes(const TSimAddress &aHead, const TSimAddress &aMember,
                                              const TSimResult &aResult);

    // The one threshold set of the comparison.
    static TSimThresholds Thresholds();

private:
    QString fLibraryFile;
};
