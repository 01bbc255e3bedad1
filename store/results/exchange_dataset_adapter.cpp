/*
 * Adapts a store dataset to IExchangeDataset. Field metadata and value reads go straight to the
 * dataset's current fields, while Eof and Next take one of two paths. A TSQLite3Row is advanced
 * with NextRow, and its end is latched in fRowEof, which starts true when the row set is empty.
 * Any other dataset moves with its own cursor. ValueKind reports the stored value's type before
 * the declared kind.
 */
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

TDatasetFieldKind TExchangeDatasetAdapter::ValueKind(int aField) const {
    // The datasets keep each value as it was stored.
    switch (fDataset.Fields(aField).Value().typeId()) {
    case QMetaType::QString:
        return TDatasetFieldKind::Text;
    case QMetaType::Double:
        return TDatasetFieldKind::Float;
    case QMetaType::LongLong:
    case QMetaType::Int:
        return TDatasetFieldKind::Integer;
    default:
        return FieldKind(aField);
    }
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
