/*
 * Presents the first worksheet of a workbook as import records. DoOpen loads the workbook and
 * builds one field per used column. Record position p then reads sheet row fFirstRow + p. With a
 * header, the first used row names the fields and is position 0, so First starts at 1. Navigation
 * goes through Book, which raises the missing-open error until DoOpen has succeeded.
 */
#include "excel/xls_stream.h"

#include "excel/xls_workbook.h"
#include "streams/descriptor_parser.h"

TXLSStream::~TXLSStream() {
    Close();
}

const TXLSWorkbook &TXLSStream::Book() const {
    if (!fXLSFile)
        throw EADEError(
            QStringLiteral("Fehler in der Importdefinition \"%1\": Fehlender Aufruf der Methode OPEN.")
                .arg(fFilename));
    return *fXLSFile;
}

int TXLSStream::LastPos() const {
    const TXLSWorkbook &book = Book();
    // Used rows 3 to 10 give 7; an empty workbook gives -1, so Eof holds at once.
    return book.IsEmpty() ? -1 : book.LastRow() - fFirstRow;
}

int TXLSStream::RecordCount() {
    if (!fXLSFile)
        return -1;
    const int count = LastPos() + 1;
    // The header row is not a record: rows 3 to 10 with a header count 7.
    return fHasHeader ? std::max(0, count - 1) : count;
}

int TXLSStream::RecordPos() {
    Book();
    return fRecordPos;
}

void TXLSStream::DoOpen(const QString &aDescriptor, bool, int) {
    // Drops any earlier workbook first, so a parse or read that fails leaves the stream with no
    // workbook open.
    fXLSFile.reset();
    fHasHeader = false;
    const TDescriptorParser parser(aDescriptor.trimmed());
    fFilename = parser.Filename();
    fHasHeader = parser.HasHeader();
    fRecordPos = -1;
    fXLSFile = std::make_unique<TXLSWorkbook>(fFilename);
    fFirstRow = fXLSFile->FirstRow();
    fRecordPos = 0;
    BuildFields();
    First();
}

void TXLSStream::Close() {
    fXLSFile.reset();
}

void TXLSStream::BuildFields() {
    const TXLSWorkbook &book = Book();
    ClearFieldlist();
    fColumnCount = book.IsEmpty() ? 0 : book.LastCol() - book.FirstCol() + 1;
    for (int i = 0; i < fColumnCount; ++i) {
        QString name = fHasHeader ? book.CellText(fFirstRow, book.FirstCol() + i) : QString();
        // Empty header cells, and every column when there is no header, get the names Feld1, Feld2
        // and so on by position.
        AddField(name.isEmpty() ? QStringLiteral("Feld%1").arg(i + 1) : name);
    }
}

void TXLSStream::ReadRecord() {
    const TXLSWorkbook &book = Book();
    ClearValues();
    book.ReadRow(fFirstRow + fRecordPos, book.FirstCol(), fColumnCount,
                 [this](int aIndex, const QString &aText) {
                     GetField(aIndex)->AssignData(aText.constData(), aText.size());
                 });
}

void TXLSStream::First() {
    Book();
    fRecordPos = fHasHeader ? 1 : 0;
    ReadRecord();
}

void TXLSStream::Next() {
    Book();
    ++fRecordPos;
    ReadRecord();
}

void TXLSStream::Prev() {
    Book();
    // Stops at -1, where Bof holds, and reads no row there.
    if (fRecordPos >= 0)
        --fRecordPos;
    if (fRecordPos >= 0)
        ReadRecord();
}

void TXLSStream::Last() {
    fRecordPos = LastPos();
    ReadRecord();
}

bool TXLSStream::Bof() {
    Book();
    return fRecordPos < 0;
}

bool TXLSStream::Eof() {
    return fRecordPos > LastPos();
}
