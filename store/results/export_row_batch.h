#pragma once

#include "streams/exchange_dataset.h"

#include <memory>
#include <vector>

// The columns of an export: names and kinds, fixed once the stream is prepared.
struct TExportColumn {
    QString Name;
    QString DisplayLabel;
    int DisplayWidth = 0;
    bool Visible = true;
    TDatasetFieldKind Kind = TDatasetFieldKind::Text;
};
using TExportColumns = std::vector<TExportColumn>;

// Rows of an export query copied out of SQLite, so that a stream can write
// them on another thread while the query reads on. Each value reads as the
// query rows give it, by the kind it was stored with. The buffers are kept
// from batch to batch.
class TExportRowBatch : public IExchangeDataset {
public:
    explicit TExportRowBatch(std::shared_ptr<const TExportColumns> aColumns);

    // Filling: a row at a time, each column in order.
    void Clear();
    void AddText(QStringView aText);
    // A text of aBytes bytes of UTF-16 in the machine's order, at any address.
    void AddUtf16(const void *aData, size_t aBytes);
    void AddInteger(qint64 aValue);
    void AddFloat(double aValue);
    void AddNull();
    int RowCount() const { return fRowCount; }
    void EndRow() { ++fRowCount; }
    // Keeps the first aRows rows only.
    void Truncate(int aRows);
    // Reading starts at the first row.
    void Rewind() { fRow = 0; }

    int FieldCount() const override { return static_cast<int>(fColumns->size()); }
    QString FieldName(int aField) const override { return Column(aField).Name; }
    QString FieldDisplayLabel(int aField) const override { return Column(aField).DisplayLabel; }
    int FieldDisplayWidth(int aField) const override { return Column(aField).DisplayWidth; }
    bool FieldVisible(int aField) const override { return Column(aField).Visible; }
    TDatasetFieldKind FieldKind(int aField) const override { return Column(aField).Kind; }
    TDatasetFieldKind ValueKind(int aField) const override {
        const TValue &value = Value(aField);
        return value.Length < 0 ? Column(aField).Kind : value.Kind;
    }

    bool IsEmpty() const override { return fRowCount == 0; }
    bool Eof() const override { return fRow >= fRowCount; }
    void Next() override { ++fRow; }

    qint64 FieldAsLargeInt(int aField) const override;
    double FieldAsFloat(int aField) const override;
    QString FieldAsString(int aField) const override;
    QString FieldDisplayText(int aField) const override { return FieldAsString(aField); }
    QStringView FieldText(int aField, QString &aBuffer) const override;

private:
    struct TValue {
        union {
            qint64 Integer;
            double Float;
            qsizetype Offset; // of a text in fText
        };
        qint32 Length; // of a text; -1 for NULL
        // As it was stored: a number column may hold a text, and another column a number.
        TDatasetFieldKind Kind;
    };
    const TExportColumn &Column(int aField) const { return (*fColumns)[static_cast<size_t>(aField)]; }
    const TValue &Value(int aField) const {
        return fValues[static_cast<size_t>(fRow) * fColumns->size() + static_cast<size_t>(aField)];
    }
    QStringView Text(const TValue &aValue) const {
        return aValue.Length <= 0 ? QStringView() : QStringView(fText.get() + aValue.Offset, aValue.Length);
    }
    // Room for aCount more characters at the end of the texts.
    char16_t *TextRoom(size_t aCount);
    // The value of the aCount characters just put into the room.
    void AddTextValue(size_t aCount);

    std::shared_ptr<const TExportColumns> fColumns;
    std::vector<TValue> fValues;
    // The texts of the batch one after the other, fTextSize of them in a
    // buffer of fTextCapacity, which is never cleared byte by byte.
    std::unique_ptr<char16_t[]> fText;
    size_t fTextSize = 0;
    size_t fTextCapacity = 0;
    int fRowCount = 0;
    int fRow = 0;
};
