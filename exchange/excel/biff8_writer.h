#pragma once

#include "excel/workbook_writer.h"

#include <QByteArray>
#include <QHash>

#include <vector>

// Writes an Excel 97 workbook (".xls"): BIFF8 records in the "Workbook"
// stream of an OLE2 file. Texts go into the shared string table, numbers
// into RK cells where they fit and NUMBER cells otherwise. The cells are
// held in memory until Save, because the globals before them need the
// string table and the sheet's offset.
class TBiff8Writer : public TWorkbookWriter {
public:
    // aShownName: the file that messages name, when not aFilename itself.
    explicit TBiff8Writer(const QString &aFilename, const QString &aShownName = QString())
        : fFilename(aFilename), fShownName(aShownName.isEmpty() ? aFilename : aShownName) {}

    int MaxRows() const override { return 65536; }
    int MaxColumns() const override { return 256; }
    void WriteText(int aRow, int aCol, QStringView aText) override;
    void WriteNumber(int aRow, int aCol, double aValue) override;
    void Save() override;

    // The workbook stream as Save writes it into the OLE2 file.
    QByteArray WorkbookStream() const;

private:
    void CellHeader(quint16 aId, quint16 aLength, int aRow, int aCol);
    // The sheet's offset is left 0; aSheetOffsetAt tells where it goes.
    QByteArray Globals(qsizetype &aSheetOffsetAt) const;
    QByteArray Sheet() const;

    QString fFilename;
    QString fShownName;
    QByteArray fCells; // the cell records in row order
    QHash<QString, quint32> fStringIndex;
    std::vector<QString> fStrings; // the shared strings in order of first use
    QString fKey;
    quint32 fStringRefs = 0;
    int fLastRow = -1;
    int fLastCol = -1;
};
