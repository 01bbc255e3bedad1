/*
 * Tests for the report model: a report owns pages, a page owns bands, and a band owns one cell per
 * column width. WriteDataset turns a dataset into one band per record, with an optional header
 * band. BandTexts and BandWidths flatten a band's cells so a whole row can be compared in one
 * expectation. TwoColumns builds a stub whose display widths stand 1:3. The cases check default
 * margins, which indexes SetText reaches, that cells copy the report font when they are made, and
 * how WriteDataset shares the width, hides fields, formats values, starts at the current record
 * and writes nothing when there is nothing to show.
 */
#include "dataset_stub.h"
#include "report/sr_report.h"

#include <gtest/gtest.h>

namespace {

// Cell texts in column order, so one QStringList comparison covers the whole band.
QStringList BandTexts(const TSRBand &aBand) {
    QStringList texts;
    for (const auto &cell : aBand.Cells())
        texts << cell->Text();
    return texts;
}

// Cell widths in column order; the expected vectors compare exactly, so derived widths must come
// out bit for bit.
std::vector<double> BandWidths(const TSRBand &aBand) {
    std::vector<double> widths;
    for (const auto &cell : aBand.Cells())
        widths.push_back(cell->Width());
    return widths;
}

// Rows are numbered from 1, so aRows 2 gives L1/V1 and L2/V2; display widths 50 and 150 make the
// value column three times as wide.
TDatasetStub TwoColumns(int aRows) {
    std::vector<std::vector<QVariant>> rows;
    for (int i = 1; i <= aRows; ++i)
        rows.push_back({QStringLiteral("L%1").arg(i), QStringLiteral("V%1").arg(i)});
    return TDatasetStub({{QStringLiteral("LABEL"), 50}, {QStringLiteral("VALUE"), 150}}, std::move(rows));
}

} // namespace

TEST(SRReport, ItemsHaveTheirDefaultMarginsAndShapes) {
    TSRReport report;
    TSRPage *page = report.addPage(210, 297, false);
    ASSERT_EQ(report.Pages().size(), 1u);
    EXPECT_EQ(report.Pages().front().get(), page);
    EXPECT_EQ(page->Report(), &report);
    // With 10 on each side, a 210 wide page leaves 190 usable, the figure the WriteDataset tests
    // split.
    EXPECT_DOUBLE_EQ(page->Margin().Left, 10.0);
    EXPECT_DOUBLE_EQ(page->Margin().Bottom, 10.0);

    TSRFragment fragment(&report);
    EXPECT_DOUBLE_EQ(fragment.Margin().Top, 1.0);
    EXPECT_DOUBLE_EQ(fragment.Margin().Right, 1.0);

    TSRBand single(&report);
    ASSERT_EQ(single.Columns(), 1);
    // A band made without widths has exactly one cell, with width -1 and no image.
    EXPECT_DOUBLE_EQ(single.Cells()[0]->Width(), -1.0);
    EXPECT_EQ(single.Cells()[0]->Image(), nullptr);

    // CreateBand keeps the widths as given (35 + 120 + 35 = 190), and every new cell starts with a
    // null text.
    TSRBand *band = page->CreateBand({35, 120, 35});
    EXPECT_EQ(band->Columns(), 3);
    EXPECT_EQ(BandWidths(*band), (std::vector<double>{35, 120, 35}));
    EXPECT_EQ(BandTexts(*band), (QStringList{QString(), QString(), QString()}));
}

TEST(SRReport, SetTextOnlyReachesExistingCells) {
    TSRReport report;
    TSRBand band(&report, std::vector<double>{10, 20});

    // SetText returns the cell it wrote, so the pointer is checked against the band's own second
    // cell.
    TSRCell *cell = band.SetText(1, QStringLiteral("zwei"), tfCenter);
    ASSERT_EQ(cell, band.Cells()[1].get());
    EXPECT_EQ(cell->Text(), QStringLiteral("zwei"));
    EXPECT_EQ(cell->Flags(), TTextFormat(tfCenter));

    // Index 2 is past the two cells and -1 is before them; both give nullptr and change no text,
    // as the next check shows.
    EXPECT_EQ(band.SetText(2, QStringLiteral("drei"), TTextFormat()), nullptr);
    EXPECT_EQ(band.SetText(-1, QStringLiteral("minus"), TTextFormat()), nullptr);
    EXPECT_EQ(BandTexts(band), (QStringList{QString(), QStringLiteral("zwei")}));

    // The overload without an index writes to cell 0.
    EXPECT_EQ(band.SetText(QStringLiteral("eins"), tfWordBreak), band.Cells()[0].get());
    EXPECT_EQ(band.Cells()[0]->Text(), QStringLiteral("eins"));

    // An empty width list gives a band with no cells, so even the index-less SetText finds nothing
    // and returns nullptr.
    TSRBand empty(&report, std::vector<double>{});
    EXPECT_EQ(empty.SetText(QStringLiteral("nichts"), TTextFormat()), nullptr);
}

TEST(SRReport, CellKeepsTheFontOfItsCreation) {
    TSRReport report;
    // A fresh report starts with height 0, black and no styles.
    EXPECT_DOUBLE_EQ(report.FontHeight(), 0.0);
    EXPECT_EQ(report.FontColor(), clBlack);
    EXPECT_EQ(report.FontStyles(), TFontStyles());

    // Height, styles and colour are copied into a cell when CreateBand makes it. The title band
    // keeps 8, bold and 0x0000FF after the report moves on to 4 and no styles; only the color
    // stays shared.
    report.SetFontHeight(8.0);
    report.SetFontStyles(fsBold);
    report.SetFontColor(0x0000FF);
    TSRPage *page = report.addPage(210, 297, false);
    TSRBand *title = page->CreateBand({100});
    report.SetFontHeight(4.0);
    report.SetFontStyles(TFontStyles());
    TSRBand *body = page->CreateBand({100});

    EXPECT_DOUBLE_EQ(title->Cells()[0]->FontHeight(), 8.0);
    EXPECT_EQ(title->Cells()[0]->FontStyles(), TFontStyles(fsBold));
    EXPECT_EQ(title->Cells()[0]->FontColor(), 0x0000FFu);
    EXPECT_DOUBLE_EQ(body->Cells()[0]->FontHeight(), 4.0);
    EXPECT_EQ(body->Cells()[0]->FontStyles(), TFontStyles());
}

TEST(SRReportWriteDataset, SharesTheUsableWidthByDisplayWidths) {
    TSRReport report;
    TSRPage *page = report.addPage(210, 297, false);
    TDatasetStub data = TwoColumns(2);
    // WriteDataset returns the page it was called on.
    EXPECT_EQ(page->WriteDataset(&data, TRenderTableOptions()), page);

    ASSERT_EQ(page->Bands().size(), 2u);
    // 190 shared by display widths 50:150 gives 190 * 50 / 200 = 47.5 and 190 * 150 / 200 = 142.5.
    // The dataset is left at Eof.
    EXPECT_EQ(BandWidths(*page->Bands()[0]), (std::vector<double>{47.5, 142.5}));
    EXPECT_EQ(BandTexts(*page->Bands()[0]), (QStringList{QStringLiteral("L1"), QStringLiteral("V1")}));
    EXPECT_EQ(BandTexts(*page->Bands()[1]), (QStringList{QStringLiteral("L2"), QStringLiteral("V2")}));
    EXPECT_TRUE(data.Eof());
}

TEST(SRReportWriteDataset, HiddenFieldsLeaveNoColumn) {
    TSRReport report;
    TSRPage *page = report.addPage(210, 297, false);
    // A false fourth entry hides ID and Intern. Only the visible widths 25 + 20 + 10 = 55 share
    // the 190, so Adresstyp gets 190 * 25 / 55.
    TDatasetStub data({{QStringLiteral("ID"), 40, TDatasetFieldKind::Integer, false},
                       {QStringLiteral("Adresstyp"), 25},
                       {QStringLiteral("Anzahl"), 20, TDatasetFieldKind::Integer},
                       {QStringLiteral("Intern"), 30, TDatasetFieldKind::Text, false},
                       {QStringLiteral("Prio"), 10, TDatasetFieldKind::Integer}},
                      {{7, QStringLiteral("Abgleichpool"), 12345, QStringLiteral("x"), -1}});
    page->WriteDataset(&data, rtoHeader);

    ASSERT_EQ(page->Bands().size(), 2u);
    const TSRBand &header = *page->Bands()[0];
    EXPECT_EQ(BandTexts(header),
              (QStringList{QStringLiteral("Adresstyp"), QStringLiteral("Anzahl"), QStringLiteral("Prio")}));
    for (const auto &cell : header.Cells())
        EXPECT_EQ(cell->Flags(), TTextFormat());
    EXPECT_EQ(BandWidths(header), (std::vector<double>{190.0 * 25 / 55, 190.0 * 20 / 55, 190.0 * 10 / 55}));
    // Hidden values (7, "x") are skipped in the record band too; 12345 comes out grouped with a
    // dot.
    EXPECT_EQ(BandTexts(*page->Bands()[1]),
              (QStringList{QStringLiteral("Abgleichpool"), QStringLiteral("12.345"), QStringLiteral("-1")}));
}

TEST(SRReportWriteDataset, FormatsEachKindOfField) {
    struct TCase {
        const char *Name;
        TDatasetFieldKind Kind;
        QVariant Value;
        QString Text;
        TTextFormat Flags;
    };
    // Integers are grouped by dots from four digits up, including values beyond 32 bits. Floats
    // get two decimals after a comma, so 0.125001 rounds to 0,13. Text stays as it is, including
    // line breaks, and only text cells get tfWordBreak.
    const TCase cases[] = {
        {"integer grouped", TDatasetFieldKind::Integer, 12345, QStringLiteral("12.345"), TTextFormat()},
        {"integer below ten thousand grouped", TDatasetFieldKind::Integer, 1234, QStringLiteral("1.234"),
         TTextFormat()},
        {"integer beyond 32 bits", TDatasetFieldKind::Integer, Q_INT64_C(5000000000),
         QStringLiteral("5.000.000.000"), TTextFormat()},
        {"negative integer", TDatasetFieldKind::Integer, -1, QStringLiteral("-1"), TTextFormat()},
        {"zero", TDatasetFieldKind::Integer, 0, QStringLiteral("0"), TTextFormat()},
        {"float two decimals", TDatasetFieldKind::Float, 1234.5, QStringLiteral("1.234,50"), TTextFormat()},
        {"float rounded", TDatasetFieldKind::Float, 0.125001, QStringLiteral("0,13"), TTextFormat()},
        {"text wraps", TDatasetFieldKind::Text, QStringLiteral("Müller\nImport: 3 Sätze"),
         QStringLiteral("Müller\nImport: 3 Sätze"), tfWordBreak},
        {"empty text", TDatasetFieldKind::Text, QString(), QString(), tfWordBreak},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TSRReport report;
        TSRPage *page = report.addPage(210, 297, false);
        // A fresh report, page and one-field stub per case, so bands from earlier cases never add
        // to the count.
        TDatasetStub data({{QStringLiteral("F"), 10, c.Kind}}, {{c.Value}});
        page->WriteDataset(&data, TRenderTableOptions());
        ASSERT_EQ(page->Bands().size(), 1u);
        const TSRCell &cell = *page->Bands()[0]->Cells()[0];
        EXPECT_EQ(cell.Text(), c.Text);
        EXPECT_EQ(cell.Flags(), c.Flags);
    }
}

TEST(SRReportWriteDataset, WritesFromTheCurrentRecordOn) {
    TSRReport report;
    TSRPage *page = report.addPage(210, 297, false);
    TDatasetStub data = TwoColumns(5);
    // After MoveTo(2) the first band written after the header holds L3, so writing starts at the
    // current record, not at the first.
    data.MoveTo(2);
    page->WriteDataset(&data, rtoHeader);

    QStringList firstColumn;
    for (const auto &band : page->Bands())
        firstColumn << band->Cells()[0]->Text();
    EXPECT_EQ(firstColumn, (QStringList{QStringLiteral("LABEL"), QStringLiteral("L3"), QStringLiteral("L4"),
                                        QStringLiteral("L5")}));
    EXPECT_TRUE(data.Eof());

    // At its end already: the header only.
    TSRPage *second = report.addPage(210, 297, false);
    // At Eof, rtoHeader still writes the header band and nothing else.
    second->WriteDataset(&data, rtoHeader);
    EXPECT_EQ(second->Bands().size(), 1u);
}

TEST(SRReportWriteDataset, WritesNothingWithoutSomethingToShow) {
    struct TCase {
        const char *Name;
        double PageWidth;
        std::vector<TStubField> Fields;
        std::vector<std::vector<QVariant>> Rows;
    };
    // Each case must yield no band even with rtoHeader. A page of 20.05 minus 2 × 10 margin leaves
    // 0.05, below the 0.1 threshold named in that case.
    const TCase cases[] = {
        {"empty dataset, not even a header", 210, {{QStringLiteral("A"), 10}}, {}},
        {"no fields", 210, {}, {{}}},
        {"usable width below 0.1 mm", 20.05, {{QStringLiteral("A"), 10}}, {{1}}},
        {"no visible field", 210, {{QStringLiteral("A"), 10, TDatasetFieldKind::Text, false}}, {{1}}},
        {"display widths add up to 0", 210, {{QStringLiteral("A"), 0}}, {{1}}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TSRReport report;
        TSRPage *page = report.addPage(c.PageWidth, 297, false);
        TDatasetStub data(c.Fields, c.Rows);
        // Even when nothing is written, the page itself is returned.
        EXPECT_EQ(page->WriteDataset(&data, rtoHeader), page);
        EXPECT_TRUE(page->Bands().empty());
    }
    TSRReport report;
    TSRPage *page = report.addPage(210, 297, false);
    // A null dataset returns the page and writes no band.
    EXPECT_EQ(page->WriteDataset(nullptr, rtoHeader), page);
    EXPECT_TRUE(page->Bands().empty());
}
