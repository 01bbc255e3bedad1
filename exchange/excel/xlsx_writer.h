#pragma once

#include "excel/workbook_writer.h"

#include <QByteArray>
#include <QStringEncoder>

#include <xlsxwriter.h>

// Writes an Excel 2007 workbook (".xlsx") through libxlsxwriter. Rows are
// streamed to temporary files in the given folder (its constant-memory
// mode), so a large export holds only the current row in memory.
class TXLSXWriter : public TWorkbookWriter {
public:
    // aFilename is created only by Save; aTempFolder holds the row data
    // until then. Raises EADEError when the workbook cannot be started.
    TXLSXWriter(const QString &aFilename, const QString &aTempFolder);
    ~TXLSXWriter() override;

    int MaxRows() const override { return 1048576; }
    int MaxColumns() const override { return 16384; }
    void WriteText(int aRow, int aCol, QStringView aText) override;
    void WriteNumber(int aRow, int aCol, double aValue) override;
    void Save() override;

private:
    void Check(lxw_error aError) const;

    QByteArray fFilename;
    QByteArray fTempFolder;
    QStringEncoder fEncoder{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    QByteArray fText; // the UTF-8 of the cell being written, reused
    lxw_workbook *fWorkbook = nullptr;
    lxw_worksheet *fSheet = nullptr;
};
