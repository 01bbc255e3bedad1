/*
 * Stores a cell's width, text and flags, and copies the report's current font, so later font
 * changes on the report do not reach the cell.
 */
#include "report/sr_cell.h"

#include "report/sr_report.h"

// Without a report the font is height 0, black, with no styles.
TSRCell::TSRCell(TSRReport *aReport, double aWidth, const QString &aText, TTextFormat aFlags)
    : TSRCustomItem(aReport), fWidth(aWidth), fText(aText), fFlags(aFlags),
      fFontHeight(aReport ? aReport->FontHeight() : 0.0),
      fFontColor(aReport ? aReport->FontColor() : clBlack),
      fFontStyles(aReport ? aReport->FontStyles() : TFontStyles()) {}

void TSRCell::SetText(const QString &aText, TTextFormat aFlags) {
    fText = aText;
    fFlags = aFlags;
}
