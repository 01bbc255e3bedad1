/*
 * Supplies the behaviour shared by import streams, built on each concrete reader's DoOpen, Close
 * and cursor moves. It covers opening with cleanup on failure, field lookup in the current record,
 * counting and progress by walking the cursor, and a preview copied into a TMemTable. The current
 * record exists from construction, so field access never needs an open source.
 */
#include "streams/import_stream.h"

#include "streams/import_frame.h"
#include "streams/mem_table.h"

namespace {

bool IsBlank(const QString &aText) {
    // Any character at or below the space code, such as a tab or line break, counts as blank, and
    // an empty text is blank.
    for (QChar c : aText)
        if (c.unicode() > u' ')
            return false;
    return true;
}

[[noreturn]] void FieldNotFound(const QString &aName) {
    throw EADEError(QStringLiteral("Das Feld '%1' wurde nicht gefunden").arg(aName));
}

} // namespace

TImportStream::TImportStream() : fActiveRecord(std::make_unique<TImportFields>()) {}

TImportStream::~TImportStream() = default;

void TImportStream::Open(const QString &aDescriptor, bool aPreview, int aCount) {
    // Closing first releases a previous source. A failed DoOpen is closed again before the error
    // goes on, so no half-opened reader remains.
    Close();
    fWarnings.clear();
    try {
        DoOpen(aDescriptor, aPreview, aCount);
    } catch (...) {
        Close();
        throw;
    }
    fDescriptor = aDescriptor;
}

TImportField *TImportStream::FieldByName(const QString &aField) const {
    TImportField *field = fActiveRecord->FieldByName(aField);
    if (!field)
        FieldNotFound(aField);
    return field;
}

TImportField *TImportStream::FieldByFieldNo(int aFieldNo) const {
    // Searches by the number given at AddField, not by index, so number 1 is the first field
    // added.
    for (int i = 0; i < fActiveRecord->FieldCount(); ++i) {
        TImportField *field = fActiveRecord->GetImportField(i);
        if (field->FieldNo() == aFieldNo)
            return field;
    }
    FieldNotFound(QString::number(aFieldNo));
}

int TImportStream::RecordCount() {
    // A forward cursor can only count by walking; it then walks back to where
    // it stood, so counting never moves the reader's position.
    const int pos = RecordPos();
    int count = 0;
    for (First(); !Eof(); Next())
        ++count;
    // The cursor is put back only when the stream reports a position of 0 or more; otherwise it
    // stays past the last record.
    if (pos >= 0) {
        First();
        for (int i = 0; i < pos && !Eof(); ++i)
            Next();
    }
    return count;
}

int TImportStream::RecordPos() {
    return -1;
}

bool TImportStream::EmptyLine() {
    for (int i = 0; i < fActiveRecord->FieldCount(); ++i)
        if (!IsBlank(fActiveRecord->GetImportField(i)->Data()))
            return false;
    return true;
}

int TImportStream::Percent() {
    const int count = RecordCount();
    // The product is taken in 64 bits so that a large position times 100 cannot overflow int; for
    // example, position 50 of 200 gives 25.
    return count > 0 ? static_cast<int>(qint64(RecordPos()) * 100 / count) : 0;
}

std::shared_ptr<IImportFrame> TImportStream::GetOptionFrame(QObject *, QObject *) {
    return nullptr;
}

TFieldType TImportStream::GetFieldType(const QString &) {
    return ftWideString;
}

TFieldType TImportStream::GetFieldType(int) {
    return ftWideString;
}

int TImportStream::GetFieldSize(const QString &) {
    return 4096;
}

void TImportStream::InitDefaults() {}

void TImportStream::AnalyzeFile(const QString &) {}

std::unique_ptr<TMemTable> TImportStream::PreviewData(const QString &aDescriptor, int aPreviewCount) {
    // Closes the stream on every way out of this method, including an exception from Open or from
    // building the table.
    struct CloseOnExit {
        TImportStream *stream;
        ~CloseOnExit() { stream->Close(); }
    } closer{this};

    // The stream is asked for 100 records whatever the preview shows.
    Open(aDescriptor.isEmpty() ? fDescriptor : aDescriptor, true, 100);

    auto table = std::make_unique<TMemTable>();
    const int fieldCount = FieldCount();
    for (int i = 0; i < fieldCount; ++i) {
        const QString name = GetField(i)->Fieldname();
        const TFieldType type = GetFieldType(name);
        table->AddFieldDef(name, type, IsFixedSizeFieldType(type) ? 0 : GetFieldSize(name));
    }
    // A single field starts with a width of 100, and each of several fields with 20; fixed-size
    // types always start at 10.
    const int limit = fieldCount == 1 ? 100 : 20;
    for (int i = 0; i < fieldCount; ++i)
        table->Field(i).DisplayWidth = IsFixedSizeFieldType(table->Field(i).DataType) ? 10 : limit;

    QStringList row;
    for (int counter = 0; !Eof() && counter <= aPreviewCount; ++counter) {
        row.clear();
        for (int i = 0; i < fieldCount; ++i) {
            const QString &value = GetField(i)->Data();
            row.append(value);
            // As before: every row sets the widths, so the last row read decides.
            table->Field(i).DisplayWidth = std::min(static_cast<int>(value.size()), limit);
        }
        table->AppendRow(row);
        Next();
    }
    return table;
}
