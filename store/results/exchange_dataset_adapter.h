#pragma once

#include "datasets/mem_dataset.h"
#include "streams/exchange_dataset.h"

class TSQLite3Row;

// Lets the exchange side (export streams, report pages) read the store's
// datasets. A TSQLite3Row is walked row by row through its query; any other
// dataset through its cursor.
class TExchangeDatasetAdapter : public IExchangeDataset {
public:
    explicit TExchangeDatasetAdapter(SQLite3Datasets::TMemDataset &aDataset);

    int FieldCount() const override { return fDataset.FieldCount(); }
    QString FieldName(int aField) const override { return fDataset.Fields(aField).FieldName(); }
    QString FieldDisplayLabel(int aField) const override { return fDataset.Fields(aField).DisplayLabel(); }
    int FieldDisplayWidth(int aField) const override { return fDataset.Fields(aField).DisplayWidth(); }
    bool FieldVisible(int aField) const override { return fDataset.Fields(aField).Visible(); }
    TDatasetFieldKind FieldKind(int aField) const override;
    TDatasetFieldKind ValueKind(int aField) const override;

    bool IsEmpty() const override { return fDataset.IsEmpty(); }
    bool Eof() const override;
    void Next() override;

    qint64 FieldAsLargeInt(int aField) const override { return fDataset.Fields(aField).AsInteger(); }
    double FieldAsFloat(int aField) const override { return fDataset.Fields(aField).AsFloat(); }
    QString FieldAsString(int aField) const override { return fDataset.Fields(aField).AsString(); }
    QString FieldDisplayText(int aField) const override { return fDataset.Fields(aField).DisplayText(); }

private:
    SQLite3Datasets::TMemDataset &fDataset;
    TSQLite3Row *fRow; // set when the dataset is a query walked row by row
    bool fRowEof = false;
};
