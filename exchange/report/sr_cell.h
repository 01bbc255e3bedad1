#pragma once

#include "report/sr_custom_item.h"

#include <QString>

class TSRImage;

// One column of a band: text or an image. Takes the report's font as it is
// when the cell is created.
class TSRCell : public TSRCustomItem {
public:
    // A negative width means: as wide as the text.
    TSRCell(TSRReport *aReport, double aWidth, const QString &aText, TTextFormat aFlags);

    void SetText(const QString &aText, TTextFormat aFlags);

    double Width() const { return fWidth; }
    const QString &Text() const { return fText; }
    const TSRImage *Image() const { return fImage; }
    void SetImage(const TSRImage *aImage) { fImage = aImage; }
    TTextFormat Flags() const { return fFlags; }
    double FontHeight() const { return fFontHeight; }
    TColor FontColor() const { return fFontColor; }
    TFontStyles FontStyles() const { return fFontStyles; }

private:
    double fWidth;
    QString fText;
    const TSRImage *fImage = nullptr; // belongs to the caller
    TTextFormat fFlags;
    double fFontHeight;
    TColor fFontColor;
    TFontStyles fFontStyles;
};
