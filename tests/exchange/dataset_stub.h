#pragma once

// An in-memory dataset for report and export tests: fields with label, display width,
// visibility and kind, rows of values, a cursor.

#include "streams/exchange_dataset.h"

#include <QVariant>

#include <vector>

struct TStubField {
    QString Label;
    int DisplayWidth = 10;
    TDatasetFieldKind Kind = TDatasetFieldKind::Text;
    bool Visible = true;
    QString Name{}; // the label when empty
};

class TDatasetStub : public IExchangeDataset {
public:
    TDatasetStub(std::vector<TStubField> aFields, std::vector<std::vector<QVariant>> aRows)
        : fFields(std::move(aFields)), fRows(std::move(aRows)) {}

    // No range check: a position at or past the row count makes Eof true, and every later value
    // read throws.
    void MoveTo(size_t aRecord) { fRecord = aRecord; }
    size_t Record() const { return fRecord; }

    int FieldCount() const override { return static_cast<int>(fFields.size()); }
    QString FieldName(int aField) const override {
        return Field(aField).Name.isEmpty() ? Field(aField).Label : Field(aField).Name;
    }
    bool FieldVisible(int aField) const override { return Field(aField).Visible; }
    int FieldDisplayWidth(int aField) const override { return Field(aField).DisplayWidth; }
    QString FieldDisplayLabel(int aField) const override { return Field(aField).Label; }
    TDatasetFieldKind FieldKind(int aField) const override { return Field(aField).Kind; }
    bool IsEmpty() const override { return fRows.empty(); }
    // With no rows, Eof is true from the start, because fRecord is 0 and the size is 0.
    bool Eof() const override { return fRecord >= fRows.size(); }
    void Next() override {
        if (!Eof())
            ++fRecord;
    }
    qint64 FieldAsLargeInt(int aField) const override { return Value(aField).toLongLong(); }
    double FieldAsFloat(int aField) const override { return Value(aField).toDouble(); }
    QString FieldAsString(int aField) const override { return Value(aField).toString(); }
    // Display text and string value use the same conversion, so through this stub a test sees the
    // same text for both.
    QString FieldDisplayText(int aField) const override { return Value(aField).toString(); }

private:
    const TStubField &Field(int aField) const { return fFields.at(static_cast<size_t>(aField)); }
    const QVariant &Value(int aField) const { return fRows.at(fRecord).at(static_cast<size_t>(aField)); }

    std::vector<TStubField> fFields;
    std::vector<std::vector<QVariant>> fRows;
    // Index of the current row. It equals the row count once Next has walked past the last row.
    size_t fRecord = 0;
};
