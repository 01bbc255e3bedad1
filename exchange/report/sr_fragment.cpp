/*
 * A fragment starts with 1 mm margins on every side. CreateBand appends a band the fragment owns
 * and returns it.
 */
#include "report/sr_fragment.h"

TSRFragment::TSRFragment(TSRReport *aReport) : TSRCustomItem(aReport) {
    fMargin = TSRMargin{1.0, 1.0, 1.0, 1.0};
}

TSRBand *TSRFragment::CreateBand(std::span<const double> aWidths) {
    fBands.push_back(std::make_unique<TSRBand>(fReport, aWidths));
    return fBands.back().get();
}
