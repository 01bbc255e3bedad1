#include "streams/export_stream.h"

TExportStream::TExportStream() : fActiveRecord(std::make_unique<TExportFields>()) {}

TExportStream::~TExportStream() = default;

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

void TExportStream::InitDefaults() {}
