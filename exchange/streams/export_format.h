#pragma once

#include "streams/export_stream.h"

#include <QString>

#include <memory>

// One registered export file format. A format whose exporter is not built yet
// has no class: the registry lists it in the file filter but answers
// "Dieses Exportformat wird nicht unterstützt!" when a file of it is chosen.
class TExportFormat : public TADEBaseObject {
public:
    TExportFormat(const QString &aFileDescr, const QString &aFileMask, TExportClass aExportClass)
        : fFileDescr(aFileDescr), fFileMask(aFileMask), fExportClass(aExportClass) {}
    const QString &FileDescr() const { return fFileDescr; }
    const QString &FileMask() const { return fFileMask; }
    TExportClass ExportClass() const { return fExportClass; }

private:
    QString fFileDescr;
    QString fFileMask;
    TExportClass fExportClass;
};

// The process-wide registry. It starts with the text, DAT, CSV, Excel and
// Excel 2007 formats in this order.
void RegisterExportFormat(const QString &aFileDescr, const QString &aFileMask, TExportClass aExportClass);
// "Alle Dateien(*.*)|*.*" and "|description|mask" for each format.
QString GetExportFilter();
// The exporter class for a file name or mask (by extension, without regard to
// case). Raises EADEError "Dieses Exportformat wird nicht unterstützt!".
TExportClass GetExportClass(const QString &aFilename);
// A new exporter for the file; the caller owns it.
std::unique_ptr<TExportStream> CreateExportStream(const QString &aFilename);
