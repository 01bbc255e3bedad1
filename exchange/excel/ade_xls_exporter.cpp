/*
 * Drives one export into a workbook. DoOpen parses the descriptor and picks the writer by the
 * target's suffix. Each WriteRecord writes the header row once, before its first data row, and
 * then one row of cells. Close saves the workbook to the temporary file and commits it over the
 * target. fLine is the next sheet row. fFailed is set by WriteRecord on any exception, so that
 * Close and the destructor discard instead of saving.
 */
#include "excel/ade_xls_exporter.h"

#include "excel/biff8_writer.h"
#include "excel/xlsx_writer.h"
#include "messages/ade_message_server.h"
#include "streams/exchange_dataset.h"
#include "text/german_number.h"

#include <QFileInfo>

namespace {

// The largest value below which a non-text value becomes a number cell.
constexpr double cNumberLimit = 9223372036854775807.0;

[[noreturn]] void LimitExceeded(const QString &aFile, const QString &aWhat) {
    throw EADEError(
        QStringLiteral("Die Exportdatei \"%1\" %2; der Export wurde abgebrochen.").arg(aFile, aWhat));
}

} // namespace

TADEXLSExporter::~TADEXLSExporter() {
    // A failed WriteRecord has told its caller already; nothing is saved.
    if (fFailed) {
        // Discarding drops the writer and the replacing file without calling Save or Commit.
        Discard();
        return;
    }
    // A destructor cannot raise: a workbook that could not be saved here
    // reaches the user through the message log. Callers that care call Close.
    try {
        Close();
    } catch (const EADEError &e) {
        AddMessage(e.Message(), 0, TADEMessageState::msFailed);
    } catch (...) {
    }
}

void TADEXLSExporter::Discard() {
    fXLSFile.reset();
    fTarget.reset();
}

void TADEXLSExporter::DoOpen(const QString &aDescriptor) {
    // An earlier export's writer, target and descriptor are dropped first, so a reopened exporter
    // keeps no state from the last file.
    Discard();
    fDescriptor.reset();
    fLine = 0;
    fHeaderWritten = false;
    fFailed = false;
    fDescriptor = std::make_unique<TDescriptorParser>(aDescriptor);
    const QString file = fDescriptor->Filename();
    if (file.isEmpty())
        throw EADEError(QStringLiteral("Es ist keine Exportdatei angegeben!"));
    // The replacing file comes first so that the writer gets its temporary name. It moves into
    // fTarget only after the writer is made, so a writer constructor that raises leaves both
    // members empty.
    auto target = std::make_unique<TReplacingFile>(file, ShownFilename(file));
    // The suffix is compared without case: "Daten.XLSX" gets the XLSX writer, while "Daten.xls" or
    // a name with no suffix gets the BIFF8 writer.
    if (QFileInfo(file).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        fXLSFile = std::make_unique<TXLSXWriter>(target->TemporaryName(), ShownFilename(file));
    else
        fXLSFile = std::make_unique<TBiff8Writer>(target->TemporaryName(), ShownFilename(file));
    fTarget = std::move(target);
}

void TADEXLSExporter::Prepare(IExchangeDataset *aDataset) {
    PrepareDatasetColumns(aDataset);
}

bool TADEXLSExporter::IsNumberText(QStringView aText) {
    // A leading "0" makes text at once, so "0815" and also "0,5" stay text.
    if (aText.isEmpty() || aText.front() == u'0')
        return false;
    // German digits with one decimal comma and an optional exponent, as a
    // number a user typed; grouping points make it text.
    qsizetype i = 0;
    const qsizetype n = aText.size();
    auto digits = [&] {
        const qsizetype start = i;
        while (i < n && aText[i] >= u'0' && aText[i] <= u'9')
            ++i;
        return i - start;
    };
    // One pass with i: digits, an optional comma with digits, then an optional e with digits.
    // "12,5e3" ends with i equal to n. "1.200" stops at the point, and "-5" has mantissa 0.
    qsizetype mantissa = digits();
    if (i < n && aText[i] == u',') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < n && (aText[i] == u'e' || aText[i] == u'E')) {
        ++i;
        // The exponent takes no sign: "1e-3" has no digits after the e and stays text.
        if (digits() == 0)
            return false;
    }
    if (i != n)
        return false;
    bool ok = false;
    const double value = aText.toString().replace(u',', u'.').toDouble(&ok);
    return ok && value >= 0 && value < cNumberLimit;
}

void TADEXLSExporter::CheckLimits(int aColumns) const {
    const QString file = ShownFilename(fDescriptor->Filename());
    // fLine is the 0-based row about to be written, so a full sheet has fLine equal to MaxRows.
    // With 65536 rows, the 65537th row (fLine 65536) raises.
    if (fLine >= fXLSFile->MaxRows())
        LimitExceeded(
            file, QStringLiteral("fasst höchstens %1 Zeilen").arg(FormatGroupedInteger(fXLSFile->MaxRows())));
    if (aColumns > fXLSFile->MaxColumns())
        LimitExceeded(
            file,
            QStringLiteral("fasst höchstens %1 Spalten").arg(FormatGroupedInteger(fXLSFile->MaxColumns())));
}

void TADEXLSExporter::WriteHeader(IExchangeDataset *aDataset) {
    int col = 0;
    // Header cells go into row 0. col advances for every field not ignored, including one with no
    // data column, so header and data columns stay aligned.
    for (int i = 0; i < FieldCount(); ++i) {
        const TExportField *field = GetField(i);
        if (field->Ignore())
            continue;
        // A field with a negative data column leaves both its header cell and its data cells
        // empty.
        if (field->DataColumn() >= 0) {
            const QString alias = field->AliasLabel();
            fXLSFile->WriteText(0, col,
                                alias.isEmpty() ? aDataset->FieldDisplayLabel(field->DataColumn()) : alias);
        }
        ++col;
    }
    fLine = 1;
}

void TADEXLSExporter::WriteRecord(IExchangeDataset *aDataset) {
    if (!fXLSFile)
        return;
    try {
        // columns counts the fields not ignored, the same count by which the loops advance col.
        int columns = 0;
        for (int i = 0; i < FieldCount(); ++i)
            columns += GetField(i)->Ignore() ? 0 : 1;
        if (!fHeaderWritten) {
            // Checking before the header makes a sheet with too many columns fail before any cell
            // is written.
            CheckLimits(columns);
            WriteHeader(aDataset);
            fHeaderWritten = true;
        }
        CheckLimits(columns);
        int col = 0;
        for (int i = 0; i < FieldCount(); ++i) {
            const TExportField *field = GetField(i);
            if (field->Ignore())
                continue;
            const int column = field->DataColumn();
            if (column >= 0) {
                const QStringView text = aDataset->FieldText(column, fValue);
                // The message gives fLine + 1, the 1-based sheet row a user sees, which counts the
                // header row.
                if (text.size() > cMaxCellTextLength)
                    throw EADEError(
                        QStringLiteral("Der Wert in Zeile %1, Spalte %2 ist länger als die %3 Zeichen, "
                                       "die eine Excel-Zelle fasst; der Export wurde abgebrochen.")
                            .arg(fLine + 1)
                            .arg(col + 1)
                            .arg(FormatGroupedInteger(cMaxCellTextLength)));
                // Empty text writes no cell, so the cell stays blank.
                if (text.isEmpty()) {
                } else if (aDataset->ValueKind(column) != TDatasetFieldKind::Text && IsNumberText(text)) {
                    // A value near a whole number keeps its fraction: rounding it
                    // to the whole number would change the data.
                    fXLSFile->WriteNumber(fLine, col, aDataset->FieldAsFloat(column));
                } else {
                    fXLSFile->WriteText(fLine, col, text);
                }
            }
            ++col;
        }
        ++fLine;
    } catch (...) {
        // Marking the failure before rethrowing makes a later Close raise and the destructor
        // discard, so a partial workbook is never saved.
        fFailed = true;
        throw;
    }
}

void TADEXLSExporter::Close() {
    if (!fXLSFile)
        return;
    if (fFailed) {
        Discard();
        throw EADEError(
            QStringLiteral("Der Export nach \"%1\" ist fehlgeschlagen; die Datei wurde nicht geschrieben.")
                .arg(ShownFilename(fDescriptor->Filename())));
    }
    // Whatever happens, the workbook is released and the temporary file removed.
    const std::unique_ptr<TWorkbookWriter> writer = std::move(fXLSFile);
    const std::unique_ptr<TReplacingFile> target = std::move(fTarget);
    // Commit runs only after Save returns. When Save raises, the target is not replaced, and both
    // locals still release the writer and the file.
    writer->Save();
    target->Commit();
}
