/*
 * Reads the rows of a TADEDatabase query into the import stream's fields. DoOpen fetches a result,
 * names one field per column and loads the row the result stands on. Each move asks the dataset to
 * move and then copies its current row in through ReadRecord. Moving while no result is open
 * throws through Recordset, while the type and size lookups fall back to ftString and 4096.
 */
#include "database/ade_ado_stream.h"

#include "database/ade_database.h"

std::unique_ptr<TADEADOStream> TADEADOStream::Create(TADEDatabase &aDatabase) {
    std::unique_ptr<TADEADOStream> stream(new TADEADOStream(aDatabase));
    stream->InitDefaults();
    return stream;
}

TADEADOStream::~TADEADOStream() {
    // Qualified so that the destructor runs this class's Close and not an override; freeing a
    // TADEForwardDataset result also hands its hold on the database back.
    TADEADOStream::Close();
}

TADEDataset &TADEADOStream::Recordset() const {
    if (!fRecordset)
        throw EADEError(QStringLiteral("Die Datenquelle ist nicht geöffnet."));
    return *fRecordset;
}

TFieldType TADEADOStream::GetFieldType(const QString &aField) {
    if (!fRecordset)
        return ftString;
    const int column = fRecordset->FindColumn(aField);
    return column < 0 ? ftString : fRecordset->Column(column).DataType;
}

int TADEADOStream::GetFieldSize(const QString &aField) {
    if (!fRecordset)
        return 4096;
    const int column = fRecordset->FindColumn(aField);
    return column < 0 ? 4096 : fRecordset->Column(column).Size;
}

void TADEADOStream::DoOpen(const QString &aDescriptor, bool aPreview, int) {
    // Freed before fetching, because an open forward result makes the database count as Locked.
    fRecordset.reset();
    fRecordset =
        aPreview ? fDatabase->FetchFirst(aDescriptor, kPreviewRows) : fDatabase->FetchForward(aDescriptor);
    ClearFieldlist();
    for (int i = 0; i < fRecordset->FieldCount(); ++i)
        AddField(fRecordset->Column(i).Name);
    fRecordPos = 0;
    ReadRecord();
}

void TADEADOStream::ReadRecord() {
    ClearValues();
    // Only fields that exist both in the field list and in the result are filled; any further
    // field keeps the value ClearValues gave it.
    const int count = std::min(FieldCount(), fRecordset->FieldCount());
    for (int i = 0; i < count; ++i) {
        const QString &value = fRecordset->Value(i);
        GetField(i)->AssignData(value.constData(), value.size());
    }
    ActiveRecord()->Post();
}

void TADEADOStream::Close() {
    fRecordset.reset();
}

void TADEADOStream::First() {
    fRecordPos = 0;
    Recordset().First();
    ReadRecord();
}

void TADEADOStream::Next() {
    Recordset().Next();
    ReadRecord();
    ++fRecordPos;
}

void TADEADOStream::Prev() {
    Recordset().Prev();
    ReadRecord();
    // Kept at zero because Prev on the first row of a buffered result stays on that row.
    if (fRecordPos > 0)
        --fRecordPos;
}

void TADEADOStream::Last() {
    Recordset().Last();
    ReadRecord();
}

bool TADEADOStream::Bof() {
    return Recordset().Bof();
}

bool TADEADOStream::Eof() {
    return Recordset().Eof();
}
