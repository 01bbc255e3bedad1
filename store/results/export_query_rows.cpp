/*
 * Reads export rows straight from a TSQLite3Row's prepared statement instead of through dataset
 * fields. The constructor maps each dataset field to its source column in the query and keeps that
 * column's index in fReads. The typed accessors look at each value's storage class, while CopyRow
 * hands the whole current row to CopyExportRow, which appends it to a TExportRowBatch. Next
 * advances with SkipRow and latches the end once SkipRow fails.
 */
#include "results/export_query_rows.h"

#include "connection/sqlite3_database.h"
#include "datasets/sqlite3_row.h"
#include "results/export_row_batch.h"
#include "results/export_value_text.h"
#include "statements/sqlite3_resultset.h"

using SQLite3Datasets::TField;

// An empty row set starts at the end, so Next never calls SkipRow on it.
TExportQueryRows::TExportQueryRows(TSQLite3Row &aRows, bool aStoredAsUtf16)
    : fRows(aRows), fStoredAsUtf16(aStoredAsUtf16), fEmpty(aRows.IsEmpty()), fEof(aRows.IsEmpty()) {
    fColumns.reserve(static_cast<size_t>(aRows.FieldCount()));
    for (int i = 0; i < aRows.FieldCount(); ++i) {
        const TField &field = aRows.Fields(i);
        const TDatasetFieldKind kind = field.IsIntegerField() ? TDatasetFieldKind::Integer
                                       : field.IsFloatField() ? TDatasetFieldKind::Float
                                                              : TDatasetFieldKind::Text;
        // Each field is tied to its source column in the query, so values are read from the right
        // column even if the dataset orders fields differently from the statement.
        fColumns.push_back({&aRows.Query().GetField(field.SourceColumn()), kind});
        // fReads keeps only the column indices, in field order, which is all CopyExportRow needs.
        fReads.push_back({fColumns.back().Value->Index()});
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

TDatasetFieldKind TExportQueryRows::ValueKind(int aField) const {
    const TColumn &column = Column(aField);
    return StoredValueKind(column.Value->ColumnType(), column.Kind);
}

// NULL reads as 0 for every kind; float and text values are converted by the export helpers.
qint64 TExportQueryRows::FieldAsLargeInt(int aField) const {
    const TColumn &column = Column(aField);
    if (column.Value->IsNull())
        return 0;
    switch (ValueKind(aField)) {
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
    switch (ValueKind(aField)) {
    case TDatasetFieldKind::Integer:
        return static_cast<double>(column.Value->AsInteger());
    case TDatasetFieldKind::Float:
        return column.Value->AsDouble();
    default:
        return ExportTextAsFloat(column.Value->AsStringView());
    }
}

// Integer and float kinds turn NULL into an empty string; the text kind leaves NULL to AsString.
QString TExportQueryRows::FieldAsString(int aField) const {
    const TColumn &column = Column(aField);
    switch (ValueKind(aField)) {
    case TDatasetFieldKind::Integer:
        return column.Value->IsNull() ? QString() : QString::number(column.Value->AsInteger());
    case TDatasetFieldKind::Float:
        return column.Value->IsNull() ? QString() : ExportFloatText(column.Value->AsDouble());
    default:
        return column.Value->AsString();
    }
}

// Switches on the raw storage class rather than on ValueKind, so a text stored in an integer
// column still comes back as text. The returned view may point into aBuffer, which must outlive
// it.
QStringView TExportQueryRows::FieldText(int aField, QString &aBuffer) const {
    const TColumn &column = Column(aField);
    // One look at the storage class: NULL reads as no text.
    switch (column.Value->ColumnType()) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return ExportIntegerText(column.Value->AsInteger(), aBuffer);
    case SQLITE_FLOAT:
        aBuffer = ExportFloatText(column.Value->AsDouble());
        return aBuffer;
    default:
        return column.Value->AsStringView();
    }
}

TExportColumns TExportQueryRows::Columns() const {
    TExportColumns columns;
    for (int i = 0; i < FieldCount(); ++i)
        columns.push_back(
            {FieldName(i), FieldDisplayLabel(i), FieldDisplayWidth(i), FieldVisible(i), FieldKind(i)});
    return columns;
}

// Passes the raw statement handle, so the row is copied without going through the dataset's
// fields.
void TExportQueryRows::CopyRow(TExportRowBatch &aBatch) const {
    const TSQLite3Resultset &query = fRows.Query();
    CopyExportRow(query.GetDatabase()->Api(), static_cast<sqlite3_stmt *>(query.GetHandle()), fReads,
                  fStoredAsUtf16, aBatch);
}

void CopyExportRow(const TSQLiteApi &aApi, sqlite3_stmt *aStatement,
                   const std::vector<TExportColumnRead> &aColumns, bool aStoredAsUtf16,
                   TExportRowBatch &aBatch) {
    // Straight from the statement: a million rows of a dozen values each.
    // Each value as it is stored, whatever its column's declared type.
    for (const TExportColumnRead &column : aColumns) {
        const int index = column.Index;
        // The caller holds the connection's lock, so the value may be read
        // without taking it again for each call.
        sqlite3_value *const value = aApi.column_value(aStatement, index);
        // The storage class is looked up once per value and picks exactly one Add call, so each
        // row gets one entry for each element of aColumns.
        switch (aApi.value_type(value)) {
        case SQLITE_NULL:
            aBatch.AddNull();
            break;
        case SQLITE_INTEGER:
            aBatch.AddInteger(aApi.column_int64(aStatement, index));
            break;
        case SQLITE_FLOAT:
            aBatch.AddFloat(aApi.column_double(aStatement, index));
            break;
        case SQLITE_TEXT:
            if (aStoredAsUtf16) {
                // A text read as a blob keeps its stored bytes; its length
                // only after that, or SQLite would count it in UTF-8.
                const void *stored = aApi.value_blob(value);
                aBatch.AddUtf16(stored, static_cast<size_t>(aApi.value_bytes(value)));
                break;
            }
            // Text not stored as UTF-16, and blobs or any other class, is converted by
            // column_text16.
            [[fallthrough]];
        default: {
            // The text first, then its length: the length is the one of that conversion.
            const void *text = aApi.column_text16(aStatement, index);
            // Bytes are halved to UTF-16 code units, so 10 bytes give 5 characters; a null pointer
            // gives an empty view.
            aBatch.AddText(text ? QStringView(static_cast<const QChar *>(text),
                                              aApi.column_bytes16(aStatement, index) / 2)
                                : QStringView());
        }
        }
    }
    // Closes the row only after every column has added its value.
    aBatch.EndRow();
}
