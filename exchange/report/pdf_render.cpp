/*
 * Lays out and draws a report model of pages, bands and cells into a TPdfDocument with Pango over
 * cairo. RenderReport drives it page by page: StartPage begins a PDF page and turns the margins
 * into point coordinates, PlaceBand measures the cells of a band into TPlacedCell values and
 * returns the row height, and DrawBand paints them at the current y. A placed cell keeps its Pango
 * layout, so the layout measured is the one drawn. Model font sizes are line heights, turned into
 * em sizes by a ratio cached per style.
 */
#include "report/pdf_render.h"

#include "report/sr_image.h"
#include "report/sr_report.h"

#include <QRegularExpression>
#include <QStringList>

#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>

namespace {

// A font height of 0 in the model means the default height.
constexpr double cDefaultFontHeightMM = 4.0;
// The footer keeps one font on every page, whatever the bands before it used.
constexpr double cFooterFontHeightMM = 3.0;
constexpr const char *cFontFamily = "Sans";

struct TFontDescriptionFree {
    void operator()(PangoFontDescription *aDescription) const { pango_font_description_free(aDescription); }
};
using TFontDescriptionPtr = std::unique_ptr<PangoFontDescription, TFontDescriptionFree>;

// The em size is set as an absolute size, which Pango reads in the canvas's units, here PDF
// points.
TFontDescriptionPtr CreateFont(TFontStyles aStyles, double aEmSize) {
    TFontDescriptionPtr font(pango_font_description_new());
    pango_font_description_set_family(font.get(), cFontFamily);
    pango_font_description_set_weight(font.get(),
                                      aStyles.testFlag(fsBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font.get(),
                                     aStyles.testFlag(fsItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(font.get(), aEmSize * PANGO_SCALE);
    return font;
}

// Logical extents include the line spacing and come in Pango units; dividing by PANGO_SCALE gives
// points.
void LogicalSize(PangoLayout *aLayout, double &aWidth, double &aHeight) {
    PangoRectangle logical;
    pango_layout_get_extents(aLayout, nullptr, &logical);
    aWidth = static_cast<double>(logical.width) / PANGO_SCALE;
    aHeight = static_cast<double>(logical.height) / PANGO_SCALE;
}

// The low byte of TColor is red, then come green and blue: 0x0000FF gives pure red.
void SetColor(cairo_t *aCanvas, TColor aColor) {
    cairo_set_source_rgb(aCanvas, (aColor & 0xFF) / 255.0, ((aColor >> 8) & 0xFF) / 255.0,
                         ((aColor >> 16) & 0xFF) / 255.0);
}

// Breaks between words, and inside a word only when that word alone is wider than aWidth.
void WrapAt(PangoLayout *aLayout, double aWidth) {
    pango_layout_set_width(aLayout, static_cast<int>(aWidth * PANGO_SCALE));
    pango_layout_set_wrap(aLayout, PANGO_WRAP_WORD_CHAR);
}

// A text whose lines put a value behind a tab ("Leere Zeilen im Import: \t6")
// lines its values up: one tab stop just past the longest text before a tab.
// Pango's default stops of eight blanks leave them ragged.
void AlignTabs(PangoLayout *aLayout, const QString &aText) {
    if (!aText.contains(u'\t'))
        return;
    QStringList heads;
    // Any of the three line ends splits the text; lines without a tab add nothing to the measure.
    for (const QString &line : aText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        if (const qsizetype tab = line.indexOf(u'\t'); tab >= 0)
            heads << line.left(tab);
    // A copy keeps the layout's font and attributes, so the heads are measured as they will be
    // drawn; the copy is released on leaving.
    std::unique_ptr<PangoLayout, void (*)(gpointer)> probe(pango_layout_copy(aLayout), g_object_unref);
    const QByteArray utf8 = heads.join(u'\n').toUtf8();
    pango_layout_set_text(probe.get(), utf8.constData(), static_cast<int>(utf8.size()));
    PangoRectangle logical;
    pango_layout_get_extents(probe.get(), nullptr, &logical);
    // A little room, or the longest line meets its stop and jumps to the next.
    const int gap = 3 * PANGO_SCALE;
    // One left stop in Pango units: a longest head of 40 points puts every value at 43 points.
    PangoTabArray *tabs = pango_tab_array_new_with_positions(1, FALSE, PANGO_TAB_LEFT, logical.width + gap);
    pango_layout_set_tabs(aLayout, tabs);
    pango_tab_array_free(tabs);
}

} // namespace

TPDFRender::TPDFRender(TPdfDocument *aDocument) {
    if (!aDocument) {
        fOwnedDocument = std::make_unique<TPdfDocument>();
        aDocument = fOwnedDocument.get();
    }
    fDocument = aDocument;
    // The context is bound to the document's canvas, so every layout made from it measures in that
    // canvas's points.
    fPango.reset(pango_cairo_create_context(fDocument->Canvas()));
    // Metrics as the font defines them: no rounding to a device grid.
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(fPango.get(), options);
    cairo_font_options_destroy(options);
}

TPDFRender::~TPDFRender() = default;

double TPDFRender::LineHeightPerEm(TFontStyles aStyles) {
    auto found = fLineHeightPerEm.find(aStyles.toInt());
    if (found != fLineHeightPerEm.end())
        return found->second;
    constexpr double probe = 100.0;
    TFontDescriptionPtr font = CreateFont(aStyles, probe);
    PangoFontMetrics *metrics = pango_context_get_metrics(fPango.get(), font.get(), nullptr);
    // Ascent plus descent of a 100-point em, per point: a face with 93 and 24 gives 1.17.
    double ratio = static_cast<double>(pango_font_metrics_get_ascent(metrics) +
                                       pango_font_metrics_get_descent(metrics)) /
                   PANGO_SCALE / probe;
    pango_font_metrics_unref(metrics);
    // A face reporting no metrics falls back to 1, so the em size equals the line height and
    // nothing divides by zero.
    if (ratio <= 0.0)
        ratio = 1.0;
    fLineHeightPerEm.emplace(aStyles.toInt(), ratio);
    return ratio;
}

TPDFRender::TLayoutPtr TPDFRender::CreateLayout(const QString &aText, double aFontHeight,
                                                TFontStyles aStyles) {
    // The report model gives a font's size as the height of its line (ascent
    // plus descent), so that bands can be laid out from it; Pango wants the em
    // size, which is smaller by the font's own ratio.
    const double lineHeight = MillimetresToPoints(aFontHeight > 0.0 ? aFontHeight : cDefaultFontHeightMM);
    // With the default 4 mm, a line of 11.34 points over a ratio of 1.17 gives an em of 9.69
    // points.
    TFontDescriptionPtr font = CreateFont(aStyles, lineHeight / LineHeightPerEm(aStyles));

    TLayoutPtr layout(pango_layout_new(fPango.get()));
    pango_layout_set_font_description(layout.get(), font.get());
    // Underline and strike-out are not part of a font description, so they go on as attributes
    // over the whole text; the layout keeps its own reference to the list.
    if (aStyles.testFlag(fsUnderline) || aStyles.testFlag(fsStrikeOut)) {
        PangoAttrList *attributes = pango_attr_list_new();
        if (aStyles.testFlag(fsUnderline))
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (aStyles.testFlag(fsStrikeOut))
            pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout.get(), attributes);
        pango_attr_list_unref(attributes);
    }
    const QByteArray utf8 = aText.toUtf8();
    pango_layout_set_text(layout.get(), utf8.constData(), static_cast<int>(utf8.size()));
    // Called after the text and font are set, so the stop is measured in this layout's font.
    AlignTabs(layout.get(), aText);
    return layout;
}

void TPDFRender::StartPage(const TSRPage &aPage) {
    double width = MillimetresToPoints(aPage.PageWidth());
    double height = MillimetresToPoints(aPage.PageHeight());
    // A page with no usable size falls back to A4.
    if (width <= 0.0 || height <= 0.0) {
        width = MillimetresToPoints(cA4WidthMM);
        height = MillimetresToPoints(cA4HeightMM);
    }
    // Landscape means wider than tall: an A4 page marked landscape becomes 841.9 by 595.3 points.
    if (aPage.Landscape() != (width > height))
        std::swap(width, height);
    fDocument->AddPage(width, height);

    const TSRMargin &margin = aPage.Margin();
    fLeft = MillimetresToPoints(margin.Left);
    // fRight and fBottom are positions from the left and top page edges, not margin widths.
    fRight = width - MillimetresToPoints(margin.Right);
    fTop = MillimetresToPoints(margin.Top);
    fBottom = height - MillimetresToPoints(margin.Bottom);

    // There is no footer when the margins leave no width to wrap in.
    if (aPage.Footer().isEmpty() || fRight <= fLeft)
        return;
    TLayoutPtr footer = CreateLayout(aPage.Footer(), cFooterFontHeightMM, TFontStyles());
    WrapAt(footer.get(), fRight - fLeft);
    cairo_t *canvas = fDocument->Canvas();
    SetColor(canvas, clBlack);
    // The footer's top sits on the bottom margin line, inside the margin below the bands.
    cairo_move_to(canvas, fLeft, fBottom);
    pango_cairo_show_layout(canvas, footer.get());
}

void TPDFRender::PlaceText(TPlacedCell &aPlaced, double aWidth, double aAvailable) {
    const TSRCell &cell = *aPlaced.Cell;
    aPlaced.Layout = CreateLayout(cell.Text(), cell.FontHeight(), cell.FontStyles());
    PangoLayout *layout = aPlaced.Layout.get();
    const TTextFormat flags = cell.Flags();
    // Line breaks in the text then stay on one line instead of starting new ones.
    if (flags.testFlag(tfSingleLine))
        pango_layout_set_single_paragraph_mode(layout, TRUE);
    const PangoAlignment alignment = flags.testFlag(tfCenter)  ? PANGO_ALIGN_CENTER
                                     : flags.testFlag(tfRight) ? PANGO_ALIGN_RIGHT
                                                               : PANGO_ALIGN_LEFT;
    double naturalWidth = 0.0;
    double height = 0.0;
    LogicalSize(layout, naturalWidth, height);
    // With a fixed width, wrapping and ellipsis let Pango align inside the width, while plain text
    // is shifted instead. A natural width of 60 in 100 points gives an offset of 20 when centred
    // and 40 when right-aligned; a text wider than the cell gets a negative offset that the clip
    // cuts.
    if (aWidth > 0.0) {
        if (flags.testFlag(tfWordBreak) && !flags.testFlag(tfSingleLine)) {
            WrapAt(layout, aWidth);
            pango_layout_set_alignment(layout, alignment);
        } else if (flags.testFlag(tfEndEllipsis)) {
            pango_layout_set_width(layout, static_cast<int>(aWidth * PANGO_SCALE));
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            pango_layout_set_alignment(layout, alignment);
        } else if (alignment == PANGO_ALIGN_CENTER) {
            // One line per line of the text, aligned inside the cell.
            aPlaced.TextOffset = (aWidth - naturalWidth) / 2.0;
        } else if (alignment == PANGO_ALIGN_RIGHT) {
            aPlaced.TextOffset = aWidth - naturalWidth;
        }
        // Every fixed-width cell is clipped to its width when drawn.
        aPlaced.Clip = true;
    } else {
        // As wide as the text, but wrapped at the right margin.
        aWidth = naturalWidth;
        // Only then is such a cell clipped; a text that fits is drawn unclipped.
        if (naturalWidth > aAvailable) {
            WrapAt(layout, aAvailable);
            aWidth = aAvailable;
            aPlaced.Clip = true;
        }
    }
    aPlaced.Width = aWidth;
    // Measured again after any wrapping, so the height counts all lines; naturalWidth only takes
    // the unused width.
    LogicalSize(layout, naturalWidth, aPlaced.Height);
}

double TPDFRender::PlaceBand(const TSRBand &aBand, std::vector<TPlacedCell> &aCells) {
    aCells.clear();
    const double minHeight = MillimetresToPoints(aBand.MinHeight());
    // A negative minimum height counts as 0 for the row, while an image cell still takes minHeight
    // as it stands.
    double rowHeight = std::max(minHeight, 0.0);
    double x = fLeft;
    for (const auto &cellPtr : aBand.Cells()) {
        const TSRCell &cell = *cellPtr;
        // Cells starting at or beyond the right margin are neither drawn nor
        // counted; the others never reach past it, so no text is cut there.
        const double available = fRight - x;
        if (available <= 0.0)
            break;
        // Capped to the room left: a 30 mm cell (85 points) with 50 points left gets 50.
        double width = cell.Width() > 0.0 ? std::min(MillimetresToPoints(cell.Width()), available) : 0.0;

        TPlacedCell placed;
        placed.Cell = &cell;
        placed.X = x;
        if (const TSRImage *image = cell.Image()) {
            placed.Height = minHeight;
            // An image without its own width keeps its aspect at the band's minimum height: 200 by
            // 100 pixels at 20 points gives 40 points.
            if (width <= 0.0 && image->Height() > 0)
                width = std::min(minHeight * image->Width() / image->Height(), available);
            placed.Width = width;
        } else
            PlaceText(placed, width, available);
        rowHeight = std::max(rowHeight, placed.Height);
        // The next cell starts where this one ends, so an auto-width text pushes it right.
        x += placed.Width;
        aCells.push_back(std::move(placed));
    }
    return rowHeight;
}

void TPDFRender::DrawBand(const std::vector<TPlacedCell> &aCells, double aY, double aRowHeight) {
    cairo_t *canvas = fDocument->Canvas();
    for (const TPlacedCell &placed : aCells) {
        // Saved and restored per cell, so one cell's clip, translation and scale never reach the
        // next.
        cairo_save(canvas);
        if (const TSRImage *image = placed.Cell->Image()) {
            if (placed.Width > 0.0 && placed.Height > 0.0 && image->Width() > 0 && image->Height() > 0) {
                cairo_translate(canvas, placed.X, aY);
                // Stretched to fill the placed box; a given width and the minimum height need not
                // keep the image's aspect.
                cairo_scale(canvas, placed.Width / image->Width(), placed.Height / image->Height());
                cairo_set_source_surface(canvas, image->Surface(), 0.0, 0.0);
                cairo_paint(canvas);
            }
        } else {
            if (placed.Clip) {
                cairo_rectangle(canvas, placed.X, aY, placed.Width, aRowHeight);
                cairo_clip(canvas);
            }
            SetColor(canvas, placed.Cell->FontColor());
            // aY is the band's top, and Pango draws a layout from its top-left corner, so every
            // cell starts at the band's top.
            cairo_move_to(canvas, placed.X + placed.TextOffset, aY);
            pango_cairo_show_layout(canvas, placed.Layout.get());
        }
        cairo_restore(canvas);
    }
}

void TPDFRender::RenderReport(const TSRReport &aReport) {
    std::vector<TPlacedCell> cells;
    for (const auto &pagePtr : aReport.Pages()) {
        const TSRPage &page = *pagePtr;
        StartPage(page);
        double y = fTop;
        for (const auto &band : page.Bands()) {
            const double rowHeight = PlaceBand(*band, cells);
            // A band that does not fit goes to a new page, unless the page is
            // still empty: a band taller than a page would leave one blank.
            if (y + rowHeight > fBottom && y > fTop) {
                // The new page repeats this page's size, margins and footer.
                StartPage(page);
                y = fTop;
            }
            // On an empty page, a band taller than the room is drawn anyway and runs past fBottom.
            DrawBand(cells, y, rowHeight);
            y += rowHeight;
        }
    }
}
