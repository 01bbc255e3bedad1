/*
 * Decodes PNG bytes into a cairo image surface that TSRImage alone owns. The bytes reach cairo
 * through ReadPng from an in-memory cursor, and a failed open or decode throws EADEError. A move
 * hands the surface over and leaves the source empty, with width and height 0 and nothing to
 * destroy.
 */
#include "report/sr_image.h"

#include "streams/ade_base.h"

#include <QFile>

#include <algorithm>
#include <utility>

namespace {

// Cursor over the PNG bytes; Data is read only while cairo decodes inside FromPngData.
struct TPngReader {
    const QByteArray *Data;
    qsizetype Pos;
};

cairo_status_t ReadPng(void *aClosure, unsigned char *aBuffer, unsigned int aLength) {
    auto *reader = static_cast<TPngReader *>(aClosure);
    // Cairo asks for an exact number of bytes; when fewer remain, the read error makes cairo
    // report a failed surface rather than read past the end.
    if (reader->Data->size() - reader->Pos < static_cast<qsizetype>(aLength))
        return CAIRO_STATUS_READ_ERROR;
    std::copy_n(reader->Data->constData() + reader->Pos, aLength, aBuffer);
    reader->Pos += aLength;
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

TSRImage TSRImage::FromPngFile(const QString &aFilename) {
    QFile file(aFilename);
    if (!file.open(QIODevice::ReadOnly))
        throw EADEError(QStringLiteral("Die Bilddatei \"%1\" konnte nicht geöffnet werden!").arg(aFilename));
    return FromPngData(file.readAll());
}

TSRImage TSRImage::FromPngData(const QByteArray &aData) {
    TPngReader reader{&aData, 0};
    cairo_surface_t *surface = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    // Cairo returns a surface object even when decoding fails, so it is released before the error
    // is raised.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw EADEError(QStringLiteral("Das Bild ist keine lesbare PNG-Grafik!"));
    }
    return TSRImage(surface);
}

TSRImage::TSRImage(TSRImage &&aOther) noexcept : fSurface(std::exchange(aOther.fSurface, nullptr)) {}

TSRImage &TSRImage::operator=(TSRImage &&aOther) noexcept {
    // Without this check a self-move would destroy the surface and then keep its dangling pointer.
    if (this != &aOther) {
        if (fSurface)
            cairo_surface_destroy(fSurface);
        fSurface = std::exchange(aOther.fSurface, nullptr);
    }
    return *this;
}

TSRImage::~TSRImage() {
    if (fSurface)
        cairo_surface_destroy(fSurface);
}

int TSRImage::Width() const {
    return fSurface ? cairo_image_surface_get_width(fSurface) : 0;
}

int TSRImage::Height() const {
    return fSurface ? cairo_image_surface_get_height(fSurface) : 0;
}
