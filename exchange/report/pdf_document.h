#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cairo-pdf.h>
#include <cairo.h>

// Millimetres of the report model to PDF points (72 per inch), the one factor
// for widths, heights, margins and fonts alike.
constexpr double MillimetresToPoints(double aMillimetres) {
    return aMillimetres * 72.0 / 25.4;
}

inline constexpr double cA4WidthMM = 210.0;
inline constexpr double cA4HeightMM = 297.0;

// A PDF document drawn through cairo. Pages are written into memory as they are
// finished; SaveToFile completes the document and replaces the target file only
// once everything is written, so a failure never leaves half a PDF behind.
class TPdfDocument {
public:
    TPdfDocument();
    ~TPdfDocument();
    TPdfDocument(const TPdfDocument &) = delete;
    TPdfDocument &operator=(const TPdfDocument &) = delete;

    // Starts a new page of the given size in points; the first call uses the
    // page the document was created with.
    void AddPage(double aWidth, double aHeight);
    int PageCount() const { return fPageCount; }
    double PageWidth() const { return fPageWidth; }
    double PageHeight() const { return fPageHeight; }

    cairo_t *Canvas() const { return fCanvas; }

    void SetTitle(const QString &aTitle);
    void SetAuthor(const QString &aAuthor);
    void SetSubject(const QString &aSubject);
    void SetCreationDate(const QDateTime &aDate);

    // Completes the document; no page can be added afterwards. Raises
    // EADEError naming aFilename and the reason in German; an earlier file
    // of that name then stays as it was, and nothing is left beside it.
    void SaveToFile(const QString &aFilename);

private:
    static cairo_status_t WriteChunk(void *aClosure, const unsigned char *aData, unsigned int aLength);
    void SetMetadata(cairo_pdf_metadata_t aKey, const QString &aValue);
    void CheckStatus() const;

    QByteArray fData;
    cairo_surface_t *fSurface = nullptr;
    cairo_t *fCanvas = nullptr;
    int fPageCount = 0;
    double fPageWidth;
    double fPageHeight;
    bool fFinished = false;
};
