#pragma once

#include "preview/import_helper.h"
#include "streams/export_import_stream.h"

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

    // For a file just opened by its name: the stream's guess of delimiters,
    // line ends, text qualifier and character set replaces those of Options
    // (the header flag stays). Nothing for a source opened from a descriptor,
    // whose saved options win, nor for a format that guesses nothing.
    // aProgress hears of a long scan. Raises what the stream raises for a
    // file it cannot read.
    void ProposeOptions(const TImpExpIdleProgress &aProgress = {});

    // The class name of the current stream ("TCVSTextStream", "TXLSStream",
    // "TADEDBASEStream"); empty without stream.
    const QString &StreamClass() const { return fStreamClass; }

private:
    QString fStreamClass;
    bool fOpenedByName = false;
};
