/*
 * Keeps the stream's columns in one owned TExportFields and provides what every exporter shares:
 * opening with reset defaults, a name lookup that raises, text through the optional handler, and
 * default type and size answers that exporters may override.
 */
#include "streams/export_stream.h"

#include "streams/exchange_dataset.h"

TExportStream::TExportStream() : fActiveRecord(std::make_unique<TExportFields>()) {}

TExportStream::~TExportStream() = default;

// InitDefaults runs again here, so a reopened stream starts from its defaults.
void TExportStream::Open(const QString &aDescriptor) {
    InitDefaults();
    DoOpen(aDescriptor);
}

TExportField *TExportStream::FieldByName(const QString &aField) const {
    TExportField *field = fActiveRecord->FieldByName(aField);
    if (!field)
        throw EADEError(QStringLiteral("Das Feld '%1' wurde nicht gefunden").arg(aField));
    return field;
}

QString TExportStream::GetFieldText(TExportField *aField) {
    if (!aField)
        return QString();
    return fOnGetText ? fOnGetText(aField) : aField->AsString();
}

TFieldType TExportStream::GetFieldType(const QString &aField) {
    Q_UNUSED(aField);
    return ftString;
}

int TExportStream::GetFieldSize(const QString &aField) {
    Q_UNUSED(aField);
    return 4096;
}

QStringList TExportStream::Warnings() const {
    return {};
}

void TExportStream::InitDefaults() {}

void TExportStream::PrepareDatasetColumns(IExchangeDataset *aDataset) {
    // The old columns go first, so a null dataset leaves the stream with none.
    ClearFieldlist();
    if (!aDataset)
        return;
    for (int i = 0; i < aDataset->FieldCount(); ++i)
        AddField(aDataset->FieldName(i))->SetDataColumn(i);
}
