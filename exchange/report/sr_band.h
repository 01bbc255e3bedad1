#pragma once

#include "report/sr_cell.h"

#include <memory>
#include <span>
#include <vector>

// One row of a report: cells side by side.
class TSRBand : public TSRCustomItem {
public:
    // One empty cell per width.
    TSRBand(TSRReport *aReport, std::span<const double> aWidths);
    // One empty cell as wide as its text.
    explicit TSRBand(TSRReport *aReport);

    // The cell aColumn (from 0) gets the text; nullptr, with nothing changed,
    // when there is no such cell.
    TSRCell *SetText(int aColumn, const QString &aText, TTextFormat aFlags);
    TSRCell *SetText(const QString &aText, TTextFormat aFlags);

    const std::vector<std::unique_ptr<TSRCell>> &Cells() const { return fCells; }
    int Columns() const { return static_cast<int>(fCells.size()); }
    double MinHeight() const { return fMinHeight; }
    void SetMinHeight(double aMinHeight) { fMinHeight = aMinHeight; }

private:
    std::vector<std::unique_ptr<TSRCell>> fCells;
    double fMinHeight = 0.0;
};
