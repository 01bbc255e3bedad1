/*
 * Stores the values of a batch in one flat vector of TValue, with all texts packed into one
 * growing UTF-16 buffer that the values point into by offset. Filling calls one Add per column in
 * order and then EndRow. Reading walks fRow from Rewind to Eof and finds each value at fRow ×
 * column count + field. Clear resets the counts but keeps both buffers, so the batch can be reused
 * for the next rows.
 */
#include "results/export_row_batch.h"

#include "results/export_value_text.h"

#include <algorithm>
#include <cstring>

TExportRowBatch::TExportRowBatch(std::shared_ptr<const TExportColumns> aColumns)
    : fColumns(std::move(aColumns)) {}

void TExportRowBatch::Clear() {
    fValues.clear();
    fTextSize = 0;
    fRowCount = 0;
    fRow = 0;
}

void TExportRowBatch::Truncate(int aRows) {
    if (aRows >= fRowCount)
        return;
    // A negative count keeps no rows. The texts of dropped rows stay in the buffer until Clear.
    fRowCount = std::max(0, aRows);
    fValues.resize(static_cast<size_t>(fRowCount) * fColumns->size());
    fRow = std::min(fRow, fRowCount);
}

char16_t *TExportRowBatch::TextRoom(size_t aCount) {
    if (fTextSize + aCount > fTextCapacity) {
        // Example: an empty buffer asked for 10 characters grows to 4106. With 4100 of 4106 used
        // and 5000 more needed, it grows to max(8212, 9100 + 4096) = 13196.
        const size_t capacity = std::max(fTextCapacity * 2, fTextSize + aCount + 4096);
        auto text = std::make_unique_for_overwrite<char16_t[]>(capacity);
        // Only the used part is copied. The rest stays unset, since no value reaches past
        // fTextSize.
        std::copy_n(fText.get(), fTextSize, text.get());
        fText = std::move(text);
        fTextCapacity = capacity;
    }
    return fText.get() + fTextSize;
}

void TExportRowBatch::AddTextValue(size_t aCount) {
    TValue value;
    // The text is kept as an offset, not a pointer, so growing the buffer leaves earlier values
    // valid.
    value.Offset = static_cast<qsizetype>(fTextSize);
    value.Length = static_cast<qint32>(aCount);
    value.Kind = TDatasetFieldKind::Text;
    fValues.push_back(value);
    fTextSize += aCount;
}

void TExportRowBatch::AddText(QStringView aText) {
    const size_t count = static_cast<size_t>(aText.size());
    std::copy_n(aText.utf16(), count, TextRoom(count));
    AddTextValue(count);
}

void TExportRowBatch::AddUtf16(const void *aData, size_t aBytes) {
    // An odd last byte is dropped. memcpy takes the data at any alignment, and zero bytes still
    // give an empty text rather than NULL.
    const size_t count = aBytes / 2;
    if (count > 0)
        std::memcpy(TextRoom(count), aData, count * 2);
    AddTextValue(count);
}

void TExportRowBatch::AddInteger(qint64 aValue) {
    TValue value;
    value.Integer = aValue;
    value.Length = 0;
    value.Kind = TDatasetFieldKind::Integer;
    fValues.push_back(value);
}

void TExportRowBatch::AddFloat(double aValue) {
    TValue value;
    value.Float = aValue;
    value.Length = 0;
    value.Kind = TDatasetFieldKind::Float;
    fValues.push_back(value);
}

void TExportRowBatch::AddNull() {
    TValue value;
    value.Integer = 0;
    // A length of -1 marks NULL. The readers return 0, an empty string or the column's kind for
    // it.
    value.Length = -1;
    value.Kind = TDatasetFieldKind::Text;
    fValues.push_back(value);
}

qint64 TExportRowBatch::FieldAsLargeInt(int aField) const {
    const TValue &value = Value(aField);
    if (value.Length < 0)
        return 0;
    switch (value.Kind) {
    case TDatasetFieldKind::Integer:
        return value.Integer;
    case TDatasetFieldKind::Float:
        return ExportFloatAsInteger(value.Float);
    default:
        return ExportTextAsInteger(Text(value));
    }
}

double TExportRowBatch::FieldAsFloat(int aField) const {
    const TValue &value = Value(aField);
    if (value.Length < 0)
        return 0;
    switch (value.Kind) {
    case TDatasetFieldKind::Integer:
        return static_cast<double>(value.Integer);
    case TDatasetFieldKind::Float:
        return value.Float;
    default:
        return ExportTextAsFloat(Text(value));
    }
}

QString TExportRowBatch::FieldAsString(int aField) const {
    const TValue &value = Value(aField);
    if (value.Length < 0)
        return {};
    switch (value.Kind) {
    case TDatasetFieldKind::Integer:
        return QString::number(value.Integer);
    case TDatasetFieldKind::Float:
        return ExportFloatText(value.Float);
    default:
        return Text(value).toString();
    }
}

// A text comes back as a view into the batch's buffer, valid until the buffer grows or is cleared.
// Numbers are written into aBuffer instead.
QStringView TExportRowBatch::FieldText(int aField, QString &aBuffer) const {
    const TValue &value = Value(aField);
    if (value.Length < 0)
        return {};
    switch (value.Kind) {
    case TDatasetFieldKind::Integer:
        return ExportIntegerText(value.Integer, aBuffer);
    case TDatasetFieldKind::Float:
        aBuffer = ExportFloatText(value.Float);
        return aBuffer;
    default:
        return Text(value);
    }
}
