#pragma once

#include "excel/workbook_writer.h"
#include "excel/zip_package_writer.h"

#include <string>

// Writes an Excel 2007 workbook (".xlsx") of one sheet "Tabelle1": text cells
// as inline strings, numbers as numbers, no styles beyond the default. The
// sheet is streamed into the file as its rows come, so a large export holds
// only a few pieces of it in memory.
class TXLSXWriter : public TWorkbookWriter {
public:
    // Creates aFilename at once; raises EADEError when it cannot.
    // aShownName: the file that messages name, when not aFilename itself.
    explicit TXLSXWriter(const QString &aFilename, const QString &aShownName = QString());

    int MaxRows() const override { return 1048576; }
    int MaxColumns() const override { return 16384; }
    void WriteText(int aRow, int aCol, QStringView aText) override;
    void WriteNumber(int aRow, int aCol, double aValue) override;
    void Save() override;

private:
    // Room for aBytes more bytes of the sheet, at the returned place.
    char *Room(size_t aBytes);
    void Used(const char *aEnd) { fUsed = static_cast<size_t>(aEnd - fSheet.data()); }
    // Opens the cell's row when it is new and writes `<c r="B7"`.
    void StartCell(int aRow, int aCol);
    void EndCell(const char *aEnd);
    QByteArray SheetHead() const;

    TZipPackageWriter fPackage;
    std::string fSheet; // the sheet's text not yet handed on, fUsed bytes of it
    size_t fUsed = 0;
    int fRow = -1; // the open row
    char fRowNumber[12]{};
    size_t fRowNumberLength = 0;
    int fFirstRow = -1;
    int fLastRow = -1;
    int fFirstCol = -1;
    int fLastCol = -1;
};
