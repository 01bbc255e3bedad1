#pragma once

#include <QString>
#include <QStringView>

// One worksheet being written into a workbook file. Cells come in row order
// and, within a row, in column order.
class TWorkbookWriter {
public:
    virtual ~TWorkbookWriter() = default;

    // The sheet's size of the file format.
    virtual int MaxRows() const = 0;
    virtual int MaxColumns() const = 0;

    virtual void WriteText(int aRow, int aCol, QStringView aText) = 0;
    virtual void WriteNumber(int aRow, int aCol, double aValue) = 0;
    // Writes the whole workbook into the file named at construction.
    // Raises EADEError.
    virtual void Save() = 0;
};

// The most characters a cell holds in either format.
constexpr int cMaxCellTextLength = 32767;
