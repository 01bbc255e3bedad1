#pragma once

#include "streams/import_stream.h"

#include <QString>

#include <memory>

// One registered import file format. A format whose stream is not built yet
// has no class: the registry lists it in the file filter but answers
// "Dieses Importformat wird nicht unterstützt!" when a file of it is opened.
class TImportFormat : public TADEBaseObject {
public:
    TImportFormat(const QString &aFileDescr, const QString &aFileMask, TImportClass aImportClass)
        : fFileDescr(aFileDescr), fFileMask(aFileMask), fImportClass(aImportClass) {}
    const QString &FileDescr() const { return fFileDescr; }
    const QString &FileMask() const { return fFileMask; }
    TImportClass ImportClass() const { return fImportClass; }

private:
    QString fFileDescr;
    QString fFileMask;
    TImportClass fImportClass;
};

// The process-wide registry. It starts with the text, CSV, Excel and dBase
// formats in this order.
void RegisterImportFormat(const QString &aFileDescr, const QString &aFileMask, TImportClass aImportClass);
// "Alle Dateien(*.*)|*.*" and "|description|mask" for each format.
QString GetImportFilter();
// The stream class for a file name or mask (by extension, without regard to
// case). Raises EADEError "Dieses Importformat wird nicht unterstützt!".
TImportClass GetImportClass(const QString &aFilename);
// A new stream for the file; the caller owns it.
std::unique_ptr<TImportStream> CreateImportStream(const QString &aFilename);
