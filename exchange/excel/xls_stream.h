#pragma once

#include "excel/xls_workbook.h"
#include "streams/import_stream.h"

#include <memory>

// The import stream for Excel workbooks ("*.xls", Excel 5.0 to 2003): the
// first worksheet, one record per row and one field per column of its used
// range. Number cells in a date format read as German dates; other number
// cells as the general format shows them (postcodes stored as numbers stay
// whole).
class TXLSStream : public TImportStream {
public:
    static constexpr const char *kClassName = "TXLSStream";

    ~TXLSStream() override;

    // -1 while no workbook is open.
    int RecordCount() override;
    int RecordPos() override;

    void DoOpen(const QString &aDescriptor, bool aPreview, int aCount) override;
    void Close() override;
    void First() override;
    void Prev() override;
    void Next() override;
    void Last() override;
    bool Bof() override;
    bool Eof() override;

    const QString &Filename() const { return fFilename; }
    bool HasHeader() const { return fHasHeader; }

private:
    // Raises the missing-open error when no workbook is open.
    const TXLSWorkbook &Book() const;
    int LastPos() const;
    void BuildFields();
    void ReadRecord();

    QString fFilename;
    bool fHasHeader = false;
    std::unique_ptr<TXLSWorkbook> fXLSFile;
    int fRecordPos = -1;
    int fFirstRow = 0;
    int fColumnCount = 0;
};
