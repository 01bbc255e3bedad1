/*
 * A new page gets 10 mm margins, overriding the fragment's 1 mm. WriteDataset turns a dataset's
 * records into bands of text cells, one column per visible field, with widths in millimetres that
 * together fill the usable page width.
 */
#include "report/sr_page.h"

#include "streams/exchange_dataset.h"
#include "text/german_number.h"

TSRPage::TSRPage(TSRReport *aReport, double aPageWidth, double aPageHeight, bool aLandscape)
    : TSRFragment(aReport), fLandscape(aLandscape), fPageHeight(aPageHeight), fPageWidth(aPageWidth) {
    fMargin = TSRMargin{10.0, 10.0, 10.0, 10.0};
}

TSRPage *TSRPage::WriteDataset(IExchangeDataset *aDataset, TRenderTableOptions aOptions) {
    // Nothing is added for a missing dataset, one without fields or one without records, and the
    // dataset's position is not moved.
    if (!aDataset || aDataset->FieldCount() <= 0 || aDataset->IsEmpty())
        return this;
    // Example: a 210 mm wide page with 10 mm margins leaves 190 mm; at 0.1 mm or less no table is
    // written.
    const double usable = fPageWidth - fMargin.Left - fMargin.Right;
    if (usable <= 0.1)
        return this;

    std::vector<int> fields;
    double widthSum = 0.0;
    for (int i = 0; i < aDataset->FieldCount(); ++i) {
        if (!aDataset->FieldVisible(i))
            continue;
        fields.push_back(i);
        widthSum += aDataset->FieldDisplayWidth(i);
    }
    // Without visible fields or display widths there is nothing to share out.
    if (fields.empty() || widthSum <= 0.0)
        return this;

    std::vector<double> widths;
    widths.reserve(fields.size());
    // Each column gets its share of the usable width: display widths 10 and 30 (sum 40) on 190 mm
    // give 47.5 mm and 142.5 mm.
    for (int field : fields)
        widths.push_back(aDataset->FieldDisplayWidth(field) * usable / widthSum);

    if (aOptions.testFlag(rtoHeader)) {
        // The header uses the same widths, so its labels line up with the data columns.
        TSRBand *header = CreateBand(widths);
        for (size_t col = 0; col < fields.size(); ++col)
            header->SetText(static_cast<int>(col), aDataset->FieldDisplayLabel(fields[col]), TTextFormat());
    }

    // Starts at the current record, not the first.
    for (; !aDataset->Eof(); aDataset->Next()) {
        TSRBand *band = CreateBand(widths);
        for (size_t col = 0; col < fields.size(); ++col) {
            const int field = fields[col];
            const int column = static_cast<int>(col);
            // Integers are grouped, floats are grouped with two decimals and both stay on one
            // line; only text may wrap. A value kind outside these cases leaves its cell empty.
            switch (aDataset->ValueKind(field)) {
            case TDatasetFieldKind::Integer:
                band->SetText(column, FormatGroupedInteger(aDataset->FieldAsLargeInt(field)), TTextFormat());
                break;
            case TDatasetFieldKind::Float:
                band->SetText(column, FormatGroupedFloat(aDataset->FieldAsFloat(field), 2), TTextFormat());
                break;
            case TDatasetFieldKind::Text:
                band->SetText(column, aDataset->FieldDisplayText(field), tfWordBreak);
                break;
            }
        }
    }
    return this;
}
