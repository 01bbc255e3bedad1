#pragma once

#include <QByteArray>
#include <QString>

#include <cairo.h>

// A picture for a report cell, decoded once from PNG. Cells only point to it;
// whoever places it keeps it alive until the report is rendered.
class TSRImage {
public:
    // Raise a German error when the data is no readable PNG.
    static TSRImage FromPngFile(const QString &aFilename);
    static TSRImage FromPngData(const QByteArray &aData);

    TSRImage(TSRImage &&aOther) noexcept;
    TSRImage &operator=(TSRImage &&aOther) noexcept;
    TSRImage(const TSRImage &) = delete;
    TSRImage &operator=(const TSRImage &) = delete;
    ~TSRImage();

    int Width() const;
    int Height() const;
    cairo_surface_t *Surface() const { return fSurface; }

private:
    explicit TSRImage(cairo_surface_t *aSurface) : fSurface(aSurface) {}

    cairo_surface_t *fSurface;
};
