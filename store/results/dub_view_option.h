#pragma once

#include <QFlags>
#include <QString>

#include <optional>

// Options of the duplicate views, one bit each.
enum class TDubViewOption : unsigned {
    dvoTable = 0x01,              // pair view: the pool column
    dvoPrio = 0x02,               // statistics: by head and member priority
    dvoPhone = 0x04,              // pair view: the normalised phone number
    dvoEMail = 0x08,              // pair view: the normalised e-mail address
    dvoReportBySimilarity = 0x10, // statistics instead of the pair view
    dvoReportByDubCount = 0x20,   // no effect
};
Q_DECLARE_FLAGS(TDubViewOptions, TDubViewOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDubViewOptions)

// Restricts the duplicate views to pairs with these values. The views take it
// in place of an SQL condition, so its values are bound as parameters. Every
// value set narrows the view; none set keeps every pair.
struct TDubViewFilter {
    std::optional<int> SimValue; // the member's similarity
    std::optional<int> HeadPrio; // the head's priority
    std::optional<int> DubPrio;  // the member's priority
    std::optional<int> ImportID; // the member's import (IMPID)
    std::optional<QString> Pool; // the member's pool, "A" or "B"

    bool IsEmpty() const { return !SimValue && !HeadPrio && !DubPrio && !ImportID && !Pool; }
};
