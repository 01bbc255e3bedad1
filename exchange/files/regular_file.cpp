/*
 * Uses stat, which follows links, to learn what the name stands for, and FileKindText to name that
 * kind in the message.
 */
#include "files/regular_file.h"

#include "files/system_error_text.h"
#include "streams/ade_base.h"

#include <QFile>

#include <sys/stat.h>

void RequireRegularFile(const QString &aFilename) {
    struct stat info {};
    // An empty name or a failed stat returns without a message, so the opener's own error reports
    // it.
    if (aFilename.isEmpty() || ::stat(QFile::encodeName(aFilename).constData(), &info) != 0 ||
        S_ISREG(info.st_mode))
        return;
    throw EADEError(QStringLiteral("\"%1\" kann nicht gelesen werden: das ist %2, keine gewöhnliche Datei.")
                        .arg(aFilename, FileKindText(info.st_mode)));
}
