#include "excel/xlsx_writer.h"

#include "streams/ade_base.h"

#include <QFile>

TXLSXWriter::TXLSXWriter(const QString &aFilename, const QString &aTempFolder)
    : fFilename(QFile::encodeName(aFilename)), fTempFolder(QFile::encodeName(aTempFolder)) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = fTempFolder.data();
    fWorkbook = workbook_new_opt(fFilename.constData(), &options);
    if (fWorkbook)
        fSheet = workbook_add_worksheet(fWorkbook, "Tabelle1");
    if (!fSheet)
        throw EADEError(QStringLiteral("Die Excel-Datei \"%1\" kann nicht angelegt werden.").arg(aFilename));
}

TXLSXWriter::~TXLSXWriter() {
    // Without Save the workbook is dropped: libxlsxwriter has no way to free
    // it unwritten, so it writes into the temporary file the caller removes.
    if (fWorkbook)
        workbook_close(fWorkbook);
}

void TXLSXWriter::Check(lxw_error aError) const {
    if (aError != LXW_NO_ERROR)
        throw EADEError(QStringLiteral("Die Excel-Datei \"%1\" kann nicht geschrieben werden: %2")
                            .arg(QFile::decodeName(fFilename), QString::fromUtf8(lxw_strerror(aError))));
}

void TXLSXWriter::WriteText(int aRow, int aCol, QStringView aText) {
    // One buffer for every cell: a row allocates nothing once it has grown.
    fText.resize(fEncoder.requiredSpace(aText.size()) + 1);
    char *end = fEncoder.appendToBuffer(fText.data(), aText);
    *end = '\0';
    Check(worksheet_write_string(fSheet, static_cast<lxw_row_t>(aRow), static_cast<lxw_col_t>(aCol),
                                 fText.constData(), nullptr));
}

void TXLSXWriter::WriteNumber(int aRow, int aCol, double aValue) {
    Check(worksheet_write_number(fSheet, static_cast<lxw_row_t>(aRow), static_cast<lxw_col_t>(aCol), aValue,
                                 nullptr));
}

void TXLSXWriter::Save() {
    lxw_workbook *workbook = fWorkbook;
    fWorkbook = nullptr;
    fSheet = nullptr;
    Check(workbook_close(workbook));
}
