/*
 * Reads a dBase table as an import stream. DoOpen parses the descriptor, may set the default code
 * page, opens the table, adds one stream field per table field and moves to the first row. First,
 * Next, Prev and Last find rows through FindRow and copy each row's values into the fields. fRow
 * holds the table row, while fRecordPos counts the steps taken from the first record. Navigation
 * throws until a table is open.
 */
#include "dbase/ade_dbase_stream.h"

#include "streams/descriptor_parser.h"

namespace {

// A function-local static, built on first use. It stays empty until set, and GetOptionFrame then
// returns nullptr.
TImportFrameFactory &OptionFrameFactory() {
    static TImportFrameFactory factory;
    return factory;
}

} // namespace

void TADEDBASEStream::SetOptionFrameFactory(TImportFrameFactory aFactory) {
    OptionFrameFactory() = std::move(aFactory);
}

TADEDBASEStream::~TADEDBASEStream() {
    Close();
}

std::shared_ptr<IImportFrame> TADEDBASEStream::GetOptionFrame(QObject *aOwner, QObject *aParent) {
    return OptionFrameFactory() ? OptionFrameFactory()(aOwner, aParent) : nullptr;
}

const TDbfField *TADEDBASEStream::FindTableField(const QString &aName) const {
    if (!fRecordset)
        return nullptr;
    for (const TDbfField &field : fRecordset->Fields())
        if (field.Name.compare(aName, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

// Names match without case. An unknown name, or a closed table, gives ftString here and size 4096
// below.
TFieldType TADEDBASEStream::GetFieldType(const QString &aFieldname) {
    const TDbfField *field = FindTableField(aFieldname);
    return field ? field->DataType : ftString;
}

int TADEDBASEStream::GetFieldSize(const QString &aField) {
    const TDbfField *field = FindTableField(aField);
    return field ? field->Size : 4096;
}

void TADEDBASEStream::DoOpen(const QString &aDescriptor, bool, int) {
    Close();
    fRecordPos = 0;
    const TDescriptorParser parser(aDescriptor);
    // Compared with case, as the component always did.
    if (parser.Charset() == QLatin1String("MS-DOS"))
        TDbfCodePage::SetDefaultCodePage(437);
    else if (parser.Charset() == QLatin1String("Windows"))
        TDbfCodePage::SetDefaultCodePage(1252);
    fRecordset = std::make_unique<TDbfTable>(parser.Filename(), TDbfCodePage::DefaultCodePage());
    ClearFieldlist();
    for (const TDbfField &field : fRecordset->Fields())
        AddField(field.Name);
    // Only a warning: the table stays open with the rows the file holds.
    if (fRecordset->HeaderRowCount() > fRecordset->RowCount())
        AddWarning(QStringLiteral("Die dBase-Tabelle \"%1\" ist unvollständig: Der Tabellenkopf nennt %2 "
                                  "Datensätze, die Datei enthält %3.")
                       .arg(parser.Filename())
                       .arg(fRecordset->HeaderRowCount())
                       .arg(fRecordset->RowCount()));
    First();
}

void TADEDBASEStream::Close() {
    fRecordset.reset();
    fRow = -1;
    fBof = fEof = true;
}

void TADEDBASEStream::CheckOpen() const {
    if (!fRecordset)
        throw EADEError(
            QStringLiteral("Fehler in der Importdefinition \"%1\": Fehlender Aufruf der Methode OPEN.")
                .arg(Descriptor().isEmpty() ? QString::fromLatin1(kClassName) : Descriptor()));
}

// Steps by aStep (1 or -1), skipping rows whose ReadRow gives false. If rows 3 and 4 give false,
// FindRow(3, 1) returns 5. It returns -1 once past either end.
int TADEDBASEStream::FindRow(int aRow, int aStep) {
    for (int row = aRow; row >= 0 && row < fRecordset->RowCount(); row += aStep)
        if (fRecordset->ReadRow(row))
            return row;
    return -1;
}

void TADEDBASEStream::ReadRow(int aRow) {
    fRow = aRow;
    fRecordset->ReadRow(aRow);
    for (int i = 0; i < FieldCount(); ++i) {
        const QStringView value = fRecordset->Value(i);
        GetField(i)->AssignData(value.data(), value.size());
    }
}

void TADEDBASEStream::First() {
    CheckOpen();
    fRecordPos = 0;
    const int row = FindRow(0, 1);
    fBof = true;
    // For an empty table Bof and Eof are both true and the values are cleared.
    fEof = row < 0;
    if (row < 0) {
        fRow = -1;
        ClearValues();
    } else {
        ReadRow(row);
    }
}

void TADEDBASEStream::Next() {
    CheckOpen();
    // At the end, Next does not search again. fRow keeps the last row, so Prev can step back from
    // there.
    const int row = fEof ? -1 : FindRow(fRow + 1, 1);
    if (row < 0) {
        fEof = true;
        return;
    }
    ReadRow(row);
    fBof = false;
    ++fRecordPos;
}

void TADEDBASEStream::Prev() {
    CheckOpen();
    // From row 0, or with no current row (-1), only Bof is set.
    const int row = fRow <= 0 ? -1 : FindRow(fRow - 1, -1);
    if (row < 0) {
        fBof = true;
        return;
    }
    ReadRow(row);
    fEof = false;
    if (fRecordPos > 0)
        --fRecordPos;
}

void TADEDBASEStream::Last() {
    CheckOpen();
    // With no readable row, both flags end up true.
    const int row = FindRow(fRecordset->RowCount() - 1, -1);
    // As a dataset does: after Last the cursor is at the end.
    fEof = true;
    if (row < 0) {
        fBof = true;
        return;
    }
    fBof = false;
    ReadRow(row);
}
