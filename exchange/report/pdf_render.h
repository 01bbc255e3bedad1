#pragma once

#include "report/pdf_document.h"
#include "report/sr_types.h"

#include <map>
#include <memory>
#include <vector>

#include <pango/pango.h>

class TSRBand;
class TSRCell;
class TSRPage;
class TSRReport;

// Draws a report of the model into a PDF document: bands top to bottom, each
// measured before it is drawn, a new PDF page when a band would cross the
// bottom margin, the page's footer on every PDF page.
class TPDFRender {
public:
    // Renders into aDocument when given (not owned); otherwise into an A4
    // document of its own, freed with the renderer.
    explicit TPDFRender(TPdfDocument *aDocument = nullptr);
    ~TPDFRender();
    TPDFRender(const TPDFRender &) = delete;
    TPDFRender &operator=(const TPDFRender &) = delete;

    TPdfDocument *PDF() const { return fDocument; }

    // Appends the report's pages to the document; saving is the caller's job.
    void RenderReport(const TSRReport &aReport);

private:
    struct TGObjectUnref {
        void operator()(gpointer aObject) const { g_object_unref(aObject); }
    };
    using TLayoutPtr = std::unique_ptr<PangoLayout, TGObjectUnref>;

    // A cell made ready for drawing at a known x; measuring and drawing use
    // the same layout, so what was measured is what is drawn.
    struct TPlacedCell {
        const TSRCell *Cell = nullptr;
        TLayoutPtr Layout; // null for an image
        double X = 0.0;
        double TextOffset = 0.0; // alignment of a text not wrapped by Pango
        double Width = 0.0;
        double Height = 0.0;
        bool Clip = false;
    };

    void StartPage(const TSRPage &aPage);
    // Lays the band's cells out from the left margin; returns the row height.
    double PlaceBand(const TSRBand &aBand, std::vector<TPlacedCell> &aCells);
    // aWidth: the cell's width, bounded by the right margin (0: as wide as
    // the text); aAvailable: the room up to the right margin.
    void PlaceText(TPlacedCell &aPlaced, double aWidth, double aAvailable);
    void DrawBand(const std::vector<TPlacedCell> &aCells, double aY, double aRowHeight);
    TLayoutPtr CreateLayout(const QString &aText, double aFontHeight, TFontStyles aStyles);
    double LineHeightPerEm(TFontStyles aStyles);

    std::unique_ptr<TPdfDocument> fOwnedDocument;
    TPdfDocument *fDocument;
    std::unique_ptr<PangoContext, TGObjectUnref> fPango;
    std::map<unsigned, double> fLineHeightPerEm; // by font styles
    double fTop = 0.0;                           // of the current PDF page, in points
    double fBottom = 0.0;                        // limit for bands
    double fLeft = 0.0;
    double fRight = 0.0;
};
