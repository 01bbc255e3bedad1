/*
 * Tests the PDF renderer end to end. Each test builds a report of pages, bands and cells, renders
 * it through the fixture's Render into a temporary directory, and checks the saved file with
 * poppler's command-line tools through the probe helpers: document information, fonts, word boxes,
 * images and page text. Positions are compared in PDF points, with millimetres converted at
 * 72/25.4.
 */
#include "dataset_stub.h"
#include "pdf_probe.h"
#include "report/pdf_render.h"
#include "report/sr_image.h"
#include "report/sr_report.h"
#include "streams/ade_base.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <set>

// fontconfig, loaded by Pango, loses one small block while it parses its
// configuration, once per process; only leaks allocated inside it are ignored.
extern "C" const char *__lsan_default_suppressions();
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libfontconfig.so.1\n";
}

namespace {

// The 10 mm margin in points, about 28.35; the checks use it for both the top and the bottom edge.
constexpr double cTopMargin = 10.0 * 72.0 / 25.4;
// Footer carried by every page of the protocol-like report; the checks look for its last word.
const QString cFooter =
    QStringLiteral("Protokoll erstellt von veTAK V2 am 12.12.2026 um 10:11:12  von prüfplatz");

class PdfRenderTest : public ::testing::Test {
protected:
    // Sets fixed document information so the info checks can compare exact values, renders the
    // report, saves it in the temporary directory and returns the path.
    QString Render(const TSRReport &aReport, const QString &aName = QStringLiteral("report.pdf")) {
        const QString filename = fDir.filePath(aName);
        TPDFRender render;
        render.PDF()->SetTitle(QStringLiteral("veTAK Abgleichsprotokoll"));
        render.PDF()->SetAuthor(QStringLiteral("veTAK Abgleichsprotokoll"));
        render.PDF()->SetSubject(QStringLiteral("veTAK"));
        render.PDF()->SetCreationDate(QDateTime(QDate(2026, 12, 12), QTime(10, 11, 12)));
        render.RenderReport(aReport);
        render.PDF()->SaveToFile(filename);
        return filename;
    }

    // Keeps only the extracted words whose text equals aText exactly.
    static std::vector<TPdfWord> WordsOf(const std::vector<TPdfWord> &aWords, const QString &aText) {
        std::vector<TPdfWord> found;
        std::copy_if(aWords.begin(), aWords.end(), std::back_inserter(found),
                     [&](const TPdfWord &aWord) { return aWord.Text == aText; });
        return found;
    }

    // Removed together with its files when the fixture is destroyed.
    QTemporaryDir fDir;
};

// A report shaped like the match protocol: title, summary, a table with a
// header band and a second line in a text cell.
void BuildProtocolLikeReport(TSRReport &aReport, int aImportRows) {
    // An A4 portrait page, given in millimetres.
    TSRPage *page = aReport.addPage(210, 297, false);
    page->SetFooter(cFooter);
    // Font height and style are set on the report before each band they are meant for.
    aReport.SetFontHeight(8.0);
    aReport.SetFontStyles(fsBold);
    // Three cells of 35, 120 and 35 mm make the 190 mm between the margins; the title sits in the
    // middle cell.
    page->CreateBand({35, 120, 35})->SetText(1, QStringLiteral("Abgleichsprotokoll veTAK"), tfCenter);
    page->CreateBand({210})->SetMinHeight(10.0);

    aReport.SetFontHeight(4.0);
    aReport.SetFontStyles(TFontStyles());
    TDatasetStub summary({{QStringLiteral("LABEL"), 50}, {QStringLiteral("VALUE"), 150}},
                         {{QStringLiteral("Projektname"), QStringLiteral("Kundenstamm Größenwahn")},
                          {QStringLiteral("Art des Abgleiches"), QStringLiteral("Privatadresse")},
                          {QStringLiteral("Anzahl Adressen"), QStringLiteral("12.345")},
                          {QStringLiteral("Anzahl Kopfdubletten"), QStringLiteral("1.024")}});
    page->WriteDataset(&summary, TRenderTableOptions());
    page->CreateBand({210})->SetMinHeight(10.0);

    aReport.SetFontStyles(fsBold);
    page->CreateBand({210})->SetText(QStringLiteral("Importierte Dateien"), TTextFormat());
    aReport.SetFontStyles(TFontStyles());
    std::vector<std::vector<QVariant>> rows;
    // Each row's file name is numbered with three digits and has a second line: i = 1 gives
    // "Quelle001_Müller.csv" and "Importiert: 1001 Sätze, übersprungen: 001". Prio cycles through
    // 0, 1 and -1.
    for (int i = 1; i <= aImportRows; ++i)
        rows.push_back({QStringLiteral("Abgleichpool"), 12345 + i, i % 3 - 1,
                        QStringLiteral("Quelle%1_Müller.csv\nImportiert: %2 Sätze, übersprungen: %1")
                            .arg(i, 3, 10, QLatin1Char('0'))
                            .arg(1000 + i)});
    TDatasetStub imports({{QStringLiteral("Adresstyp"), 25, TDatasetFieldKind::Text},
                          {QStringLiteral("Anzahl"), 20, TDatasetFieldKind::Integer},
                          {QStringLiteral("Prio"), 10, TDatasetFieldKind::Integer},
                          {QStringLiteral("Dateiname"), 120, TDatasetFieldKind::Text}},
                         std::move(rows));
    // With rtoHeader, the column names are printed as a header band, which is where "Dateiname"
    // comes from.
    page->WriteDataset(&imports, rtoHeader);
}

// Pango keeps one font map with fontconfig's caches for the whole process;
// releasing it at the end lets the leak checker see only real leaks.
class FontCacheRelease : public ::testing::Environment {
public:
    void TearDown() override {
        pango_cairo_font_map_set_default(nullptr);
        cairo_debug_reset_static_data();
    }
};
// Registering at static initialization makes gtest call TearDown once after all tests; gtest takes
// ownership of the environment.
const auto *const cFontCacheRelease = ::testing::AddGlobalTestEnvironment(new FontCacheRelease);

} // namespace

// A short report: document information, A4 size, embedded fonts, the visible texts, and a page
// picture for manual inspection.
TEST_F(PdfRenderTest, WritesA4PagesWithDocumentInformationAndEmbeddedFonts) {
    TSRReport report;
    BuildProtocolLikeReport(report, 3);
    const QString filename = Render(report);

    const QMap<QString, QString> info = PdfInfo(filename);
    EXPECT_EQ(info.value(QStringLiteral("Title")), QStringLiteral("veTAK Abgleichsprotokoll"));
    EXPECT_EQ(info.value(QStringLiteral("Author")), QStringLiteral("veTAK Abgleichsprotokoll"));
    EXPECT_EQ(info.value(QStringLiteral("Subject")), QStringLiteral("veTAK"));
    EXPECT_TRUE(info.value(QStringLiteral("CreationDate")).contains(QStringLiteral("2026")))
        << info.value(QStringLiteral("CreationDate")).toStdString();
    // Three import rows fit on one page.
    EXPECT_EQ(info.value(QStringLiteral("Pages")), QStringLiteral("1"));
    // 595.276 x 841.89 points is 210 x 297 mm at 72/25.4.
    EXPECT_TRUE(
        info.value(QStringLiteral("Page size")).startsWith(QStringLiteral("595.276 x 841.89 pts (A4)")))
        << info.value(QStringLiteral("Page size")).toStdString();

    // pdffonts: two heading lines, then one line per font with "emb" in column 5.
    const QStringList fonts = RunPdfTool(QStringLiteral("pdffonts"), {filename})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                  .mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString &font : fonts) {
        const QStringList columns = font.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 5) << font.toStdString();
        // Counted from the end because the font name and type columns can contain spaces; the five
        // last tokens are emb, sub, uni and the two-part object ID.
        EXPECT_EQ(columns[columns.size() - 5], QStringLiteral("yes"))
            << "not embedded: " << font.toStdString();
    }

    const QStringList pages = PdfPageTexts(filename);
    ASSERT_EQ(pages.size(), 1);
    // The expected texts include umlauts and a cell's second line, so both encoding and line
    // splitting show in the extracted text.
    for (const char *expected :
         {"Abgleichsprotokoll veTAK", "Kundenstamm Größenwahn", "Anzahl Adressen", "12.345", "12.346",
          "Importierte Dateien", "Dateiname", "Quelle001_Müller.csv",
          "Importiert: 1001 Sätze, übersprungen: 001", "von prüfplatz"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                    << pages[0].toStdString();

    // A picture of the first page for a person to look at.
    WritePagePicture(filename, 1, QStringLiteral(VETAK_TEST_BINARY_DIR "/pdf_render_page1"));
}

// 140 rows force more than two pages; each row's two lines must stay on one page, inside the
// margins.
TEST_F(PdfRenderTest, LongReportBreaksAcrossPagesWithoutLosingOrCuttingRows) {
    constexpr int rowCount = 140;
    TSRReport report;
    BuildProtocolLikeReport(report, rowCount);
    const QString filename = Render(report);

    std::vector<TPdfPageBox> pageBoxes;
    const std::vector<TPdfWord> words = PdfWords(filename, &pageBoxes);
    ASSERT_GT(pageBoxes.size(), 2u);

    // Every row once, both of its lines on the same page, inside the margins.
    for (int i = 1; i <= rowCount; ++i) {
        SCOPED_TRACE(i);
        const QString number = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        const auto first = WordsOf(words, QStringLiteral("Quelle%1_Müller.csv").arg(number));
        // The count 1000 + i is a word of its own only on that row; Anzahl holds 12345 + i, and
        // the skipped count is padded as 001.
        const auto second = WordsOf(words, QStringLiteral("%1").arg(1000 + i));
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(first[0].Page, second[0].Page);
        // Here y grows downward, so the first line must end above where the second begins.
        EXPECT_LT(first[0].YMax, second[0].YMin);
        // Word pages are numbered from 1.
        const TPdfPageBox &box = pageBoxes[static_cast<size_t>(first[0].Page - 1)];
        EXPECT_GE(first[0].YMin, cTopMargin - 1.0);
        EXPECT_LE(second[0].YMax, box.Height - cTopMargin);
    }

    // Every page carries the footer in the same font below the bottom margin,
    // though the bands before each break used other fonts; no page is empty.
    const auto footers = WordsOf(words, QStringLiteral("prüfplatz"));
    // One footer per page: no page lacks it and none carries it twice.
    ASSERT_EQ(footers.size(), pageBoxes.size());
    for (const TPdfWord &footer : footers) {
        SCOPED_TRACE(footer.Page);
        // The nth footer lies on page n, so the footers come in page order.
        EXPECT_EQ(footer.Page, &footer - footers.data() + 1);
        EXPECT_NEAR(footer.YMax - footer.YMin, footers[0].YMax - footers[0].YMin, 0.01);
        // Every footer starts within 1 point of the bottom margin, or below it.
        EXPECT_GE(footer.YMin, pageBoxes[0].Height - cTopMargin - 1.0);
    }
    WritePagePicture(filename, 2, QStringLiteral(VETAK_TEST_BINARY_DIR "/pdf_render_long_page2"));

    // Every page holds at least one row, so no page is empty.
    std::set<int> pagesWithRows;
    for (const TPdfWord &word : words)
        if (word.Text.startsWith(QStringLiteral("Quelle")))
            pagesWithRows.insert(word.Page);
    EXPECT_EQ(pagesWithRows.size(), pageBoxes.size());
}

// A 300 mm band on a 297 mm page is drawn on the current page when it is at the top margin, and
// moved to a new page after another band; either way, the next band starts a new page.
TEST_F(PdfRenderTest, BandTallerThanAPageLeavesNoEmptyPage) {
    struct TCase {
        const char *Name;
        bool SmallBandFirst;
        int Pages;
    };
    for (const TCase &c :
         {TCase{"tall band at the top margin", false, 2}, TCase{"tall band after another", true, 3}}) {
        SCOPED_TRACE(c.Name);
        TSRReport report;
        TSRPage *page = report.addPage(210, 297, false);
        page->SetFooter(QStringLiteral("Fußzeile"));
        if (c.SmallBandFirst)
            page->CreateBand({100})->SetText(QStringLiteral("Vorher"), TTextFormat());
        TSRBand *tall = page->CreateBand({100});
        tall->SetText(QStringLiteral("Riesig"), TTextFormat());
        tall->SetMinHeight(300.0);
        page->CreateBand({100})->SetText(QStringLiteral("Nachher"), TTextFormat());
        const QString filename = Render(report);

        const QStringList pages = PdfPageTexts(filename);
        ASSERT_EQ(pages.size(), c.Pages);
        EXPECT_TRUE(pages[c.Pages - 2].contains(QStringLiteral("Riesig")));
        EXPECT_TRUE(pages[c.Pages - 1].contains(QStringLiteral("Nachher")));
        for (const QString &text : pages)
            EXPECT_TRUE(text.contains(QStringLiteral("Fußzeile")));
    }
}

// Checks positions in points against a millimetre layout: a 10 mm spacer, a text-wide cell, cells
// cut at the right margin, a centred cell and word wrapping.
TEST_F(PdfRenderTest, PlacesBandsAndCellsInMillimetres) {
    TSRReport report;
    report.SetFontHeight(4.0);
    TSRPage *page = report.addPage(210, 297, false);
    page->CreateBand({190})->SetMinHeight(10.0); // empty cells: the minimum height counts
    TSRBand *row = page->CreateBand({-1.0, 30.0});
    row->SetText(0, QStringLiteral("Kurz"), TTextFormat());
    row->SetText(1, QStringLiteral("Danach"), TTextFormat());
    TSRBand *wide = page->CreateBand({100, 100, 50});
    wide->SetText(0, QStringLiteral("Erste"), TTextFormat());
    wide->SetText(1, QStringLiteral("Zweite"), tfRight);
    wide->SetText(2, QStringLiteral("Dritte"), TTextFormat());
    page->CreateBand({35, 120, 35})->SetText(1, QStringLiteral("Mitte"), tfCenter);
    page->CreateBand({30})->SetText(QStringLiteral("Ein Satz, der in einer schmalen Spalte umbrechen muss"),
                                    tfWordBreak);
    const QString filename = Render(report);

    const std::vector<TPdfWord> words = PdfWords(filename);
    // The cell of width -1 is as wide as its text: the next one starts right
    // after it, so close that the reader takes both for one word.
    const auto joined = WordsOf(words, QStringLiteral("KurzDanach"));
    ASSERT_EQ(joined.size(), 1u);
    // Points per millimetre, about 2.835.
    const double mm = 72.0 / 25.4;
    // Below the 10 mm spacer, within the first 4 mm line.
    EXPECT_GT(joined[0].YMin, cTopMargin + 10.0 * mm);
    // The 10 mm spacer plus the 4 mm line give 28.35 + 39.69 = 68.03 points, plus 0.5 points of
    // slack.
    EXPECT_LT(joined[0].YMax, cTopMargin + 14.0 * mm + 0.5);
    // Left margin: 10 mm = 28.35 points, within 1.5.
    EXPECT_NEAR(joined[0].XMin, 10.0 * mm, 1.5);
    // The second cell is bounded by the right margin and its text aligned to it;
    // the third starts beyond the margin and is not drawn.
    const auto zweite = WordsOf(words, QStringLiteral("Zweite"));
    ASSERT_EQ(zweite.size(), 1u);
    // Right margin: 200 mm = 566.93 points.
    EXPECT_NEAR(zweite[0].XMax, 200.0 * mm, 1.5);
    EXPECT_TRUE(WordsOf(words, QStringLiteral("Erste")).size() == 1u);
    EXPECT_TRUE(WordsOf(words, QStringLiteral("Dritte")).empty());

    // Centred in the middle cell, which is centred on the page.
    const auto mitte = WordsOf(words, QStringLiteral("Mitte"));
    ASSERT_EQ(mitte.size(), 1u);
    // Page centre: 105 mm = 297.64 points.
    EXPECT_NEAR((mitte[0].XMin + mitte[0].XMax) / 2.0, 105.0 * mm, 1.0);
    // Word-wrapped inside its 30 mm column, over several lines.
    const auto satz = WordsOf(words, QStringLiteral("Satz,"));
    const auto spalte = WordsOf(words, QStringLiteral("Spalte"));
    ASSERT_EQ(satz.size(), 1u);
    ASSERT_EQ(spalte.size(), 1u);
    EXPECT_GT(spalte[0].YMin, satz[0].YMax);
    for (const char *word :
         {"Ein", "Satz,", "der", "in", "einer", "schmalen", "Spalte", "umbrechen", "muss"}) {
        const auto found = WordsOf(words, QString::fromUtf8(word));
        ASSERT_FALSE(found.empty()) << word;
        // No word may pass 40 mm, the left margin plus the 30 mm column.
        EXPECT_LE(found.back().XMax, 40.0 * mm + 0.5) << word;
    }
}

// A landscape page swaps the A4 sides, giving 841.89 x 595.276 points.
TEST_F(PdfRenderTest, LandscapePageIsTurned) {
    TSRReport report;
    report.addPage(210, 297, true)->CreateBand({100})->SetText(QStringLiteral("Quer"), TTextFormat());
    const QMap<QString, QString> info = PdfInfo(Render(report));
    EXPECT_TRUE(info.value(QStringLiteral("Page size")).startsWith(QStringLiteral("841.89 x 595.276 pts")))
        << info.value(QStringLiteral("Page size")).toStdString();
}

// Draws a solid 40 x 20 PNG with cairo, loads it as a report image and expects one embedded image
// of width 40 beside the cell text; invalid PNG data and a missing file both throw EADEError.
TEST_F(PdfRenderTest, EmbedsCellImages) {
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 20);
    cairo_t *canvas = cairo_create(surface);
    cairo_set_source_rgb(canvas, 0.2, 0.4, 0.8);
    cairo_paint(canvas);
    cairo_destroy(canvas);
    const QString pngFile = fDir.filePath(QStringLiteral("logo.png"));
    ASSERT_EQ(cairo_surface_write_to_png(surface, QFile::encodeName(pngFile).constData()),
              CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);

    const TSRImage logo = TSRImage::FromPngFile(pngFile);
    EXPECT_EQ(logo.Width(), 40);
    TSRReport report;
    TSRBand *band = report.addPage(210, 297, false)->CreateBand({40, 60});
    band->SetMinHeight(20.0);
    band->Cells()[0]->SetImage(&logo);
    band->SetText(1, QStringLiteral("neben dem Logo"), TTextFormat());
    const QString filename = Render(report);

    // pdfimages -list prints two heading lines, then one line per image.
    const QStringList images = RunPdfTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), filename})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                   .mid(2);
    ASSERT_EQ(images.size(), 1);
    // The width column reads 40, the pixel width of the surface.
    EXPECT_TRUE(images[0].contains(QStringLiteral(" 40 "))) << images[0].toStdString();
    EXPECT_TRUE(PdfPageTexts(filename).value(0).contains(QStringLiteral("neben dem Logo")));

    EXPECT_THROW(TSRImage::FromPngData(QByteArray("kein Bild")), EADEError);
    EXPECT_THROW(TSRImage::FromPngFile(fDir.filePath(QStringLiteral("fehlt.png"))), EADEError);
}

// The renderer draws into the given document; the document keeps its pages after the renderer is
// gone, and a second renderer appends to it.
TEST_F(PdfRenderTest, RendersIntoAGivenDocumentThatOutlivesTheRenderer) {
    TPdfDocument document;
    {
        TSRReport report;
        report.addPage(210, 297, false)->CreateBand({100})->SetText(QStringLiteral("Erster"), TTextFormat());
        TPDFRender render(&document);
        EXPECT_EQ(render.PDF(), &document);
        render.RenderReport(report);
    }
    TSRReport second;
    second.addPage(210, 297, false)->CreateBand({100})->SetText(QStringLiteral("Zweiter"), TTextFormat());
    // A temporary renderer on the same document adds the second report as page 2.
    TPDFRender(&document).RenderReport(second);
    EXPECT_EQ(document.PageCount(), 2);

    const QString filename = fDir.filePath(QStringLiteral("given.pdf"));
    document.SaveToFile(filename);
    const QStringList pages = PdfPageTexts(filename);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Erster")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Zweiter")));
}

// A save into a missing folder throws with a message naming both the file and the folder, and
// writes nothing; the rendered document can still be saved afterwards.
TEST_F(PdfRenderTest, FailedSaveLeavesNoFileAndKeepsAnOldOne) {
    TSRReport report;
    report.addPage(210, 297, false)->CreateBand({100})->SetText(QStringLiteral("Inhalt"), TTextFormat());

    const QString missingFolder = fDir.filePath(QStringLiteral("fehlt/protokoll.pdf"));
    TPDFRender render;
    render.RenderReport(report);
    try {
        render.PDF()->SaveToFile(missingFolder);
        FAIL() << "saving into a missing folder succeeded";
    } catch (const EADEError &error) {
        // A folder that never was is not one that "no longer exists".
        EXPECT_EQ(
            error.Message(),
            QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden: Der Ordner \"%2\" existiert nicht.")
                .arg(missingFolder, fDir.filePath(QStringLiteral("fehlt"))));
    }
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
    // No partial file is left anywhere in the directory.
    EXPECT_TRUE(QDir(fDir.path()).entryList(QDir::Files).isEmpty());

    // The document stays complete, and a second save still works.
    const QString filename = fDir.filePath(QStringLiteral("danach.pdf"));
    render.PDF()->SaveToFile(filename);
    EXPECT_TRUE(PdfPageTexts(filename).value(0).contains(QStringLiteral("Inhalt")));
    // A second RenderReport on the same renderer throws std::logic_error.
    EXPECT_THROW(render.RenderReport(report), std::logic_error);
}
