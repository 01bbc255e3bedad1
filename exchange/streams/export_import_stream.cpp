/*
 * Turns a false answer of the optional progress callback into ECancelException.
 */
#include "streams/export_import_stream.h"

void TExportImportStream::DoIdleProgress(const QString &aMsg, int aPosition, int aMax) {
    if (fIdleProgress && !fIdleProgress(this, aMsg, aPosition, aMax))
        throw ECancelException();
}
