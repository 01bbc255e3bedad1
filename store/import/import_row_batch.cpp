/*
 * Builds a batch record by record. AddRecord copies each typed value into fValues and appends its
 * UTF-16 text to the one fTexts buffer, keeping only an offset, since that buffer may move as it
 * grows. Seal turns those offsets into pointers, so Bind and Values are valid only between Seal
 * and the next Add or Reset. Reset empties the vectors but keeps their capacity for the next
 * batch.
 */
#include "import/import_row_batch.h"

#include "import/import_row_values.h"

void TImportRowBatch::Reserve(int aRows, int aValues) {
    fRows.reserve(std::size_t(aRows));
    // For example, 1000 rows of 12 values take room for 12000 values here and 192000 characters
    // below.
    fValues.reserve(std::size_t(aRows) * std::size_t(aValues));
    // Most address values are short: sixteen characters each on average leaves
    // the buffer growing only for unusual files, and then only a few times.
    fTexts.reserve(std::size_t(aRows) * std::size_t(aValues) * 16);
}

void TImportRowBatch::Reset() {
    fRows.clear();
    fValues.clear();
    fTexts.clear();
    fEnd = TEnd::More;
    fError = nullptr;
}

void TImportRowBatch::AddEmptyLine() {
    TRow row;
    row.emptyLine = true;
    // An empty line has zero values, so it points at the current end of fValues and reads none.
    row.firstValue = fValues.size();
    fRows.push_back(row);
}

void TImportRowBatch::AddRecord(const TImportRowValues &aValues) {
    using TKind = TSQLite3StaticValue::TKind;
    TRow row;
    row.emptyFields = aValues.EmptyFields();
    row.firstValue = fValues.size();
    row.valueCount = aValues.Count();
    for (int i = 0; i < aValues.Count(); ++i) {
        TSQLite3StaticValue value;
        switch (aValues.Kind(i)) {
        case TImportRowValues::TKind::Null:
            break;
        case TImportRowValues::TKind::Integer:
            value.kind = TKind::Integer;
            value.integer = aValues.Integer(i);
            break;
        case TImportRowValues::TKind::Float:
            value.kind = TKind::Float;
            value.real = aValues.Float(i);
            break;
        case TImportRowValues::TKind::Text: {
            const QString &text = aValues.Text(i);
            const auto *chars = reinterpret_cast<const char16_t *>(text.constData());
            value.kind = TKind::Text;
            // An offset, not a pointer, because a later insert may reallocate fTexts: "Berlin" as
            // the first text gets offset 0 and length 6, and the next text starts at 6.
            value.integer = static_cast<qint64>(fTexts.size());
            value.length = static_cast<qint32>(text.size());
            // The characters are copied without a terminator, so the length alone bounds each
            // text.
            fTexts.insert(fTexts.end(), chars, chars + text.size());
            break;
        }
        }
        fValues.push_back(value);
    }
    fRows.push_back(row);
}

void TImportRowBatch::SetError(TEnd aWhere, std::exception_ptr aError) {
    fEnd = aWhere;
    fError = std::move(aError);
}

void TImportRowBatch::Seal() {
    // This has to run after the last AddRecord, since a pointer taken earlier would dangle once
    // fTexts grew.
    for (TSQLite3StaticValue &value : fValues)
        if (value.kind == TSQLite3StaticValue::TKind::Text)
            value.text = fTexts.data() + value.integer;
}

void TImportRowBatch::Bind(int aRow, TSQLite3Command &aCommand, int aFirstParam) const {
    const TRow &row = fRows[std::size_t(aRow)];
    // Hands over valueCount consecutive values starting at this row's first.
    aCommand.BindStatic(aFirstParam, fValues.data() + row.firstValue, row.valueCount);
}
