/*
 * Builds a band's cells when it is made: one empty cell per given width, or a single empty cell of
 * width -1, which is as wide as its text. Each cell takes the report's font as it is at that
 * moment. SetText only changes an existing cell and never adds one.
 */
#include "report/sr_band.h"

TSRBand::TSRBand(TSRReport *aReport, std::span<const double> aWidths) : TSRCustomItem(aReport) {
    fCells.reserve(aWidths.size());
    for (double width : aWidths)
        fCells.push_back(std::make_unique<TSRCell>(aReport, width, QString(), TTextFormat()));
}

TSRBand::TSRBand(TSRReport *aReport) : TSRCustomItem(aReport) {
    fCells.push_back(std::make_unique<TSRCell>(aReport, -1.0, QString(), TTextFormat()));
}

TSRCell *TSRBand::SetText(int aColumn, const QString &aText, TTextFormat aFlags) {
    if (aColumn < 0 || aColumn >= Columns())
        return nullptr;
    TSRCell *cell = fCells[static_cast<size_t>(aColumn)].get();
    cell->SetText(aText, aFlags);
    return cell;
}

TSRCell *TSRBand::SetText(const QString &aText, TTextFormat aFlags) {
    return SetText(0, aText, aFlags);
}
