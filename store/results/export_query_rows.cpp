#include "results/export_query_rows.h"

#include "datasets/sqlite3_row.h"
#include "results/export_row_batch.h"
#include "results/export_value_text.h"
#include "statements/sqlite3_resultset.h"

using SQLite3Datasets::TField;

TExportQueryRows::TExportQueryRows(TSQLite3Row &aRows, bool aStoredAsUtf16)
    : fRows(aRows), fStoredAsUtf16(aStoredAsUtf16), fEmpty(aRows.IsEmpty()), fEof(aRows.IsEmpty()) {
    fColumns.reserve(static_cast<size_t>(aRows.FieldCount()));
    for (int i = 0; i < aRows.FieldCount(); ++i) {
        const TField &field = aRows.Fields(i);
        const TDatasetFieldKind kind = field.IsIntegerField() ? TDatasetFieldKind::Integer
                                       : field.IsFloatField() ? TDatasetFieldKind::Float
                                                              : TDatasetFieldKind::Text;
        fColumns.push_back({&aRows.Query().GetField(field.SourceColumn()), kind});
    }
}

QString TExportQueryRows::FieldName(int aField) const {
    return fRows.Fields(aField).FieldName();
}

QString TExportQueryRows::FieldDisplayLabel(int aField) const {
    return fRows.Fields(aField).DisplayLabel();
}

int TExportQueryRows::FieldDisplayWidth(int aField) const {
    return fRows.Fields(aField).DisplayWidth();
}

bool TExportQueryRows::FieldVisible(int aField) const {
    return fRows.Fields(aField).Visible();
}

void TExportQueryRows::Next() {
    if (!fEof)
        fEof = !fRows.SkipRow();
}

qint64 TExportQueryRows::FieldAsLargeInt(int aField) const {
    const TColumn &column = Column(aField);
    if (column.Value->IsNull())
        return 0;
    switch (column.Kind) {
    case TDatasetFieldKind::Integer:
        return column.Value->AsInteger();
    case TDatasetFieldKind::Float:
        return ExportFloatAsInteger(column.Value->AsDouble());
    default:
        return ExportTextAsInteger(column.Value->AsStringView());
    }
}

double TExportQueryRows::FieldAsFloat(int aField) const {
    const TColumn &column = Column(aField);
    if (column.Value->IsNull())
        return 0;
    switch (column.Kind) {
    case TDatasetFieldKind::Integer:
        return static_cast<double>(column.Value->AsInteger());
    case TDatasetFieldKind::Float:
        return column.Value->AsDouble();
    default:
        return ExportTextAsFloat(column.Value->AsStringView());
    }
}

QString TExportQueryRows::FieldAsString(int aField) const {
    const TColumn &column = Column(aField);
    if (column.Value->IsNull())
        return {};
    switch (column.Kind) {
    case TDatasetFieldKind::Integer:
        return QString::number(column.Value->AsInteger());
    case TDatasetFieldKind::Float:
        return ExportFloatText(column.Value->AsDouble());
    default:
        return column.Value->AsString();
    }
}

QStringView TExportQueryRows::FieldText(int aField, QString &aBuffer) const {
    const TColumn &column = Column(aField);
    // NULL reads as no text.
    if (column.Kind == TDatasetFieldKind::Text)
        return column.Value->AsStringView();
    if (column.Value->IsNull())
        return {};
    if (column.Kind == TDatasetFieldKind::Integer)
        return ExportIntegerText(column.Value->AsInteger(), aBuffer);
    aBuffer = FieldAsString(aField);
    return aBuffer;
}

TExportColumns TExportQueryRows::Columns() const {
    TExportColumns columns;
    for (int i = 0; i < FieldCount(); ++i)
        columns.push_back(
            {FieldName(i), FieldDisplayLabel(i), FieldDisplayWidth(i), FieldVisible(i), FieldKind(i)});
    return columns;
}

void TExportQueryRows::CopyRow(TExportRowBatch &aBatch) const {
    for (const TColumn &column : fColumns) {
        const void *stored = nullptr;
        int bytes = 0;
        // A text's NULL reads as no text, as from the query.
        if (column.Kind == TDatasetFieldKind::Text && fStoredAsUtf16 &&
            column.Value->StoredText(stored, bytes))
            aBatch.AddUtf16(stored, size_t(bytes));
        else if (column.Kind == TDatasetFieldKind::Text)
            aBatch.AddText(column.Value->AsStringView());
        else if (column.Value->IsNull())
            aBatch.AddNull();
        else if (column.Kind == TDatasetFieldKind::Integer)
            aBatch.AddInteger(column.Value->AsInteger());
        else
            aBatch.AddFloat(column.Value->AsDouble());
    }
    aBatch.EndRow();
}
