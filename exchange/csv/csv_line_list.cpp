/*
 * Records the lines of reported places in file order. A place merges into the last shown range
 * when it starts no later than that range ends. At most kShown ranges are kept, and further ones
 * only set fMore.
 */
#include "csv/csv_line_list.h"

#include <QStringList>

void TLineList::Add(int aFrom, int aTo) {
    ++fCount;
    if (fMore)
        return;
    if (fShown > 0) {
        auto &[from, to] = fLines[size_t(fShown - 1)];
        if (aFrom <= to) {
            from = std::min(from, aFrom);
            to = std::max(to, aTo);
            return;
        }
    }
    if (fShown < kShown)
        fLines[size_t(fShown++)] = {aFrom, aTo};
    else
        fMore = true;
}

QString TLineList::Text() const {
    QStringList lines;
    for (int i = 0; i < fShown; ++i) {
        const auto [from, to] = fLines[size_t(i)];
        lines << (from == to ? QString::number(from) : QStringLiteral("%1–%2").arg(from).arg(to));
    }
    if (fMore)
        lines << QStringLiteral("…");
    const bool oneLine = fShown == 1 && !fMore && fLines[0].first == fLines[0].second;
    return (oneLine ? QStringLiteral("Zeile ") : QStringLiteral("Zeilen ")) +
           lines.join(QStringLiteral(", "));
}
