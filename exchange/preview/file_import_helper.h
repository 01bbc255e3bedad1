#pragma once

#include "preview/import_helper.h"

#include <QString>

// A file as the source of an import (text, CSV, Excel, dBase).
class TFileImportHelper : public TImportHelper {
public:
    // The descriptor's defaults with a header line.
    TFileImportHelper();

    // Replaces the stream by one for aFilename, chosen by the import-format
    // registry; an existing file becomes the descriptor's file (its name
    // escaped, so a path with "/" survives), any other text is read as a
    // descriptor. Only the items named change: the header, delimiters and
    // character set of an earlier source remain. An unsupported extension
    // raises the registry's message and leaves no stream.
    void OpenFile(const QString &aFilename);

    // The class name of the current stream ("TCVSTextStream", "TXLSStream",
    // "TADEDBASEStream"); empty without stream.
    const QString &StreamClass() const { return fStreamClass; }

private:
    QString fStreamClass;
};
