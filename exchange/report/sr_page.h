#pragma once

#include "report/sr_fragment.h"

class IExchangeDataset;

// One page of the model. The renderer starts further PDF pages on its own when
// the bands do not fit; each of them carries the same footer.
class TSRPage : public TSRFragment {
public:
    TSRPage(TSRReport *aReport, double aPageWidth, double aPageHeight, bool aLandscape);

    // Appends one band per record from the dataset's current record to its end
    // (the dataset is left at its end), with an optional header band. Column
    // widths share the usable width out by the fields' display widths.
    TSRPage *WriteDataset(IExchangeDataset *aDataset, TRenderTableOptions aOptions);

    bool Landscape() const { return fLandscape; }
    double PageWidth() const { return fPageWidth; }
    double PageHeight() const { return fPageHeight; }
    const QString &Footer() const { return fFooter; }
    void SetFooter(const QString &aFooter) { fFooter = aFooter; }

private:
    bool fLandscape;
    double fPageHeight;
    double fPageWidth;
    QString fFooter;
};
