#pragma once

#include "dbase/dbf_code_page.h"
#include "dbase/dbf_field.h"
#include "dbase/dbf_memo_file.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <vector>

// A dBase table opened read-only: dBase III/IV (03, 83, 8B), FoxPro (F5) and
// Visual FoxPro (30, 31, 32) with their memo files. Rows are read by their
// number; every value comes out as the text a user reads.
//
// The header is checked before anything is read: a table whose header or
// fields do not fit the file gives a German error, never a read past the end.
class TDbfTable {
public:
    // Opens aFilename; aDefaultCodePage is used when the header names no
    // language driver. Raises EADEError for a file that is no readable table.
    TDbfTable(const QString &aFilename, int aDefaultCodePage);
    ~TDbfTable();
    TDbfTable(const TDbfTable &) = delete;
    TDbfTable &operator=(const TDbfTable &) = delete;

    const QString &Filename() const { return fFilename; }
    unsigned char Version() const { return fVersion; }
    int CodePage() const { return fCodePage->Number(); }
    // The columns a user sees (system columns left out).
    const std::vector<TDbfField> &Fields() const { return fFields; }
    // Rows the file really holds (deleted ones included): the header's count
    // or, when the file is shorter, what fits into it.
    int RowCount() const { return fRowCount; }
    // The count of rows the header gives; more than RowCount in a cut-off file.
    qint64 HeaderRowCount() const { return fHeaderRowCount; }

    // Loads row aRow (0-based, below RowCount); false when it is marked deleted.
    bool ReadRow(int aRow);
    // The text of a field of the loaded row; valid until the next call.
    QStringView Value(int aField);

private:
    [[noreturn]] void Damaged(const QString &aWhat) const;
    void ReadHeader(int aDefaultCodePage);
    void OpenMemo();
    bool IsNull(int aBit) const;
    QStringView Text(const char *aBytes, qsizetype aCount);
    QStringView Number(const TDbfField &aField, const char *aBytes);
    QStringView Memo(const char *aBytes, int aLength);
    // The memo blocks of every row, read from the file apart from the loaded rows.
    std::vector<quint32> MemoStarts();
    QStringView Whole(qint64 aValue);
    // "yyyymmdd" as dd.mm.yyyy; empty when it is no date.
    QStringView Date(const char *aBytes);

    QString fFilename;
    QFile fFile;
    unsigned char fVersion = 0;
    int fHeaderLength = 0;
    int fRecordLength = 0;
    int fRowCount = 0;
    qint64 fHeaderRowCount = 0;
    std::unique_ptr<TDbfCodePage> fCodePage;
    std::vector<TDbfField> fFields;
    // The Visual FoxPro null flags: offset and length in the record.
    int fNullFlagsOffset = -1;
    int fNullFlagsLength = 0;
    std::unique_ptr<TDbfMemoFile> fMemo;

    // A block of rows read at once, and the loaded row inside it.
    QByteArray fBlock;
    int fBlockFirst = 0;
    int fBlockRows = 0;
    const char *fRow = nullptr;

    // Buffers reused from value to value.
    QString fValue;
    QByteArray fMemoBytes;
};
