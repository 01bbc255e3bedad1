#include "results/export_query_rows.h"

#include "datasets/sqlite3_row.h"
#include "statements/sqlite3_resultset.h"

#include <cmath>

using SQLite3Datasets::TField;

TExportQueryRows::TExportQueryRows(TSQLite3Row &aRows)
    : fRows(aRows), fEmpty(aRows.IsEmpty()), fEof(aRows.IsEmpty()) {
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
        return static_cast<qint64>(std::trunc(column.Value->AsDouble()));
    default:
        return QVariant(column.Value->AsString()).toLongLong();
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
        // A text field may hold a number with the German decimal comma.
        return column.Value->AsString().trimmed().replace(u',', u'.').toDouble();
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
        return TField::ValueText(QVariant(column.Value->AsDouble()));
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
    switch (column.Kind) {
    case TDatasetFieldKind::Integer: {
        const qint64 value = column.Value->AsInteger();
        char16_t digits[20];
        char16_t *first = std::end(digits);
        // Unsigned, so the smallest 64-bit value has its digits too.
        quint64 rest = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
        do {
            *--first = static_cast<char16_t>(u'0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (value < 0)
            *--first = u'-';
        aBuffer.resize(std::end(digits) - first);
        std::copy(first, std::end(digits), reinterpret_cast<char16_t *>(aBuffer.data()));
        return aBuffer;
    }
    default:
        aBuffer = FieldAsString(aField);
        return aBuffer;
    }
}
