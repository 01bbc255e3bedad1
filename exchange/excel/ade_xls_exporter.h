#pragma once

#include "excel/workbook_writer.h"
#include "files/replacing_file.h"
#include "streams/descriptor_parser.h"
#include "streams/export_stream.h"

#include <memory>

// Writes the exported rows into the first worksheet of an Excel workbook:
// ".xlsx" (any case) as Excel 2007, anything else as Excel 97 (".xls"). A
// header row with the column labels comes first. Values of text columns stay
// text; a value of another column becomes a number only when it reads as a
// German number that neither starts with "0" nor holds a sign or a blank, so
// 0815, -5 or "1 200" stay as the user typed them.
//
// The workbook is written to a temporary file beside the target in Close and
// moved over the target only when complete.
class TADEXLSExporter : public TExportStream {
public:
    static constexpr const char *kClassName = "TADEXLSExporter";

    // Saves like Close, but swallows its failure.
    ~TADEXLSExporter() override;

    // Raises EADEError for an empty FILE and for a target that cannot be
    // written; nothing is created then.
    void DoOpen(const QString &aDescriptor) override;
    void Prepare(IExchangeDataset *aDataset) override;
    // Raises EADEError past the sheet's rows or columns or for a value longer
    // than a cell holds; nothing is saved after such a failure.
    void WriteRecord(IExchangeDataset *aDataset) override;
    // Saves the workbook. Raises EADEError when it cannot be written, and
    // after a failed WriteRecord; the target is then left as it was.
    void Close() override;
    bool WritesOnAnyThread() const override { return true; }

    // True when aText becomes a number cell in a column that is not text.
    static bool IsNumberText(QStringView aText);

private:
    void WriteHeader(IExchangeDataset *aDataset);
    void CheckLimits(int aColumns) const;
    void Discard();

    bool fHeaderWritten = false;
    int fLine = 0;
    bool fFailed = false;
    std::unique_ptr<TDescriptorParser> fDescriptor;
    std::unique_ptr<TReplacingFile> fTarget;
    std::unique_ptr<TWorkbookWriter> fXLSFile;
    QString fValue; // a value being read, when the dataset needs a string for it
};
