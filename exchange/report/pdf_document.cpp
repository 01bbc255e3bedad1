/*
 * Draws a PDF in memory: the cairo surface streams its output through WriteChunk into fData, and
 * SaveToFile finishes the surface and writes those bytes whole through a replacing file. The
 * constructor creates an A4 surface and its drawing context. AddPage, the metadata setters and
 * drawing on Canvas act on them until SaveToFile marks the document finished.
 */
#include "report/pdf_document.h"

#include "files/file_write.h"
#include "files/replacing_file.h"
#include "files/system_error_text.h"
#include "streams/ade_base.h"

#include <cerrno>
#include <stdexcept>

TPdfDocument::TPdfDocument()
    : fPageWidth(MillimetresToPoints(cA4WidthMM)), fPageHeight(MillimetresToPoints(cA4HeightMM)) {
    // this is cairo's closure for WriteChunk; copying is deleted and no move is declared, so the
    // object's address stays the one the surface holds.
    fSurface = cairo_pdf_surface_create_for_stream(WriteChunk, this, fPageWidth, fPageHeight);
    fCanvas = cairo_create(fSurface);
    CheckStatus();
    SetCreationDate(QDateTime::currentDateTime());
}

TPdfDocument::~TPdfDocument() {
    cairo_destroy(fCanvas);
    cairo_surface_destroy(fSurface);
}

cairo_status_t TPdfDocument::WriteChunk(void *aClosure, const unsigned char *aData, unsigned int aLength) {
    static_cast<TPdfDocument *>(aClosure)->fData.append(reinterpret_cast<const char *>(aData),
                                                        static_cast<qsizetype>(aLength));
    return CAIRO_STATUS_SUCCESS;
}

void TPdfDocument::CheckStatus() const {
    cairo_status_t status = cairo_surface_status(fSurface);
    // The canvas status is read only while the surface reports success, so the surface's own error
    // is the one named.
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_status(fCanvas);
    if (status == CAIRO_STATUS_SUCCESS)
        return;
    // cairo's own texts are English; its number tells the rest apart.
    const QString reason = status == CAIRO_STATUS_NO_MEMORY
                               ? SystemErrorText(ENOMEM)
                               : QStringLiteral("Die PDF-Bibliothek meldet den Fehler %1.").arg(int(status));
    throw EADEError(QStringLiteral("Das PDF-Dokument konnte nicht erstellt werden: %1").arg(reason));
}

void TPdfDocument::AddPage(double aWidth, double aHeight) {
    if (fFinished)
        throw std::logic_error("PDF document already saved");
    if (fPageCount > 0)
        cairo_show_page(fCanvas);
    // Set after show_page so the size goes to the page now begun, not to the one just ended.
    cairo_pdf_surface_set_size(fSurface, aWidth, aHeight);
    fPageWidth = aWidth;
    fPageHeight = aHeight;
    ++fPageCount;
    CheckStatus();
}

void TPdfDocument::SetMetadata(cairo_pdf_metadata_t aKey, const QString &aValue) {
    cairo_pdf_surface_set_metadata(fSurface, aKey, aValue.toUtf8().constData());
}

void TPdfDocument::SetTitle(const QString &aTitle) {
    SetMetadata(CAIRO_PDF_METADATA_TITLE, aTitle);
}

void TPdfDocument::SetAuthor(const QString &aAuthor) {
    SetMetadata(CAIRO_PDF_METADATA_AUTHOR, aAuthor);
}

void TPdfDocument::SetSubject(const QString &aSubject) {
    SetMetadata(CAIRO_PDF_METADATA_SUBJECT, aSubject);
}

void TPdfDocument::SetCreationDate(const QDateTime &aDate) {
    // ISO 8601 with the offset from UTC, so a reader shows the local time.
    SetMetadata(CAIRO_PDF_METADATA_CREATE_DATE,
                aDate.toOffsetFromUtc(aDate.offsetFromUtc()).toString(Qt::ISODate));
}

void TPdfDocument::SaveToFile(const QString &aFilename) {
    if (!fFinished) {
        // Finishing pushes cairo's remaining output through WriteChunk into fData. fFinished keeps
        // a second SaveToFile from finishing again, so that call writes the same bytes, and it
        // makes AddPage throw.
        cairo_surface_finish(fSurface);
        fFinished = true;
        CheckStatus();
    }
    // As an export's file: beside the target under a locked temporary name,
    // and over it only when complete.
    TReplacingFile target(aFilename);
    if (const int error = WriteWholeFile(target.TemporaryName(), fData))
        throw EADEError(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                            .arg(aFilename, SystemErrorText(error)));
    // Reached only when WriteWholeFile returned 0; any error code throws before Commit.
    target.Commit();
}
