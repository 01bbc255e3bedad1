#pragma once

#include "report/sr_page.h"

// A simple tabular report: pages of bands of cells, sizes in millimetres. The
// font set here is taken by every cell created afterwards.
class TSRReport {
public:
    TSRReport() = default;
    TSRReport(const TSRReport &) = delete;
    TSRReport &operator=(const TSRReport &) = delete;

    TSRPage *addPage(double aPageWidth, double aPageHeight, bool aLandscape);

    const std::vector<std::unique_ptr<TSRPage>> &Pages() const { return fPages; }

    double FontHeight() const { return fFontHeight; }
    void SetFontHeight(double aFontHeight) { fFontHeight = aFontHeight; }
    TColor FontColor() const { return fFontColor; }
    void SetFontColor(TColor aFontColor) { fFontColor = aFontColor; }
    TFontStyles FontStyles() const { return fFontStyles; }
    void SetFontStyles(TFontStyles aFontStyles) { fFontStyles = aFontStyles; }

private:
    std::vector<std::unique_ptr<TSRPage>> fPages;
    double fFontHeight = 0.0;
    TColor fFontColor = clBlack;
    TFontStyles fFontStyles;
};
