#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// The first worksheet of an ".xls" workbook (BIFF8, or BIFF5 with its code
// page) read into memory. Only the cells that exist are held; the used range
// is taken from them, so a sheet starting at C3 starts there whatever the
// file's own dimensions claim.
class TXLSWorkbook {
public:
    // Reads the workbook. Raises EADEError with a German message when the
    // file is missing, no workbook of these formats, encrypted or damaged.
    explicit TXLSWorkbook(const QString &aFilename);

    bool IsEmpty() const { return fCells.empty(); }
    int FirstRow() const { return fFirstRow; }
    int LastRow() const { return fLastRow; }
    int FirstCol() const { return fFirstCol; }
    int LastCol() const { return fLastCol; }

    // Calls aCell(i, text) for each existing cell of the row in columns
    // aFirstCol + i, i from 0 to aCount - 1, in column order (a cell stored
    // twice comes twice, the later one last). aText is reused between calls.
    template <class TOnCell>
    void ReadRow(int aRow, int aFirstCol, int aCount, TOnCell &&aCell) const {
        for (auto it = RowBegin(aRow); it != fCells.end() && it->Row == quint32(aRow); ++it) {
            const int i = it->Col - aFirstCol;
            if (i < 0 || i >= aCount)
                continue;
            fScratch.truncate(0);
            AppendText(*it, fScratch);
            aCell(i, fScratch);
        }
    }
    // The text of one cell, empty when it does not exist.
    QString CellText(int aRow, int aCol) const;

private:
    enum class TCellKind : quint8 { Blank, Number, Text, Bool, Error };
    struct TCell {
        quint32 Row;
        quint16 Col;
        TCellKind Kind;
        quint16 XF;
        union {
            double Number;
            quint32 Text; // index into fStrings
            quint8 Code;  // Boolean or error code
        };
    };

    class TReader;
    friend class TReader;

    void AppendText(const TCell &aCell, QString &aText) const;
    std::vector<TCell>::const_iterator RowBegin(int aRow) const;

    std::vector<TCell> fCells; // sorted by row, then column
    std::vector<QString> fStrings;
    std::vector<bool> fDateXF; // per XF index: a number shows as a date
    bool f1904 = false;
    mutable QString fScratch;
    int fFirstRow = 0;
    int fLastRow = -1;
    int fFirstCol = 0;
    int fLastCol = -1;
};
