#pragma once

#include "report/sr_band.h"

#include <initializer_list>

// A run of bands, top to bottom.
class TSRFragment : public TSRCustomItem {
public:
    explicit TSRFragment(TSRReport *aReport);

    // Appends a band with one cell per width and returns it.
    TSRBand *CreateBand(std::span<const double> aWidths);
    TSRBand *CreateBand(std::initializer_list<double> aWidths) {
        return CreateBand(std::span<const double>(aWidths.begin(), aWidths.size()));
    }

    const std::vector<std::unique_ptr<TSRBand>> &Bands() const { return fBands; }

protected:
    std::vector<std::unique_ptr<TSRBand>> fBands;
};
