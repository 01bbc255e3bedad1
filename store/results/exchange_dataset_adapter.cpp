#include "results/exchange_dataset_adapter.h"

#include "datasets/sqlite3_row.h"

TExchangeDatasetAdapter::TExchangeDatasetAdapter(SQLite3Datasets::TMemDataset &aDataset)
    : fDataset(aDataset), fRow(qobject_cast<TSQLite3Row *>(&aDataset)) {
    if (fRow)
        fRowEof = fRow->IsEmpty();
}

TDatasetFieldKind TExchangeDatasetAdapter::FieldKind(int aField) const {
    const SQLite3Datasets::TField &field = fDataset.Fields(aField);
    if (field.IsIntegerField())
        return TDatasetFieldKind::Integer;
    if (field.IsFloatField())
        return TDatasetFieldKind::Float;
    return TDatasetFieldKind::Text;
}

bool TExchangeDatasetAdapter::Eof() const {
    return fRow ? fRowEof : fDataset.Eof();
}

void TExchangeDatasetAdapter::Next() {
    if (!fRow) {
        fDataset.Next();
        return;
    }
    if (!fRowEof)
        fRowEof = !fRow->NextRow();
}
