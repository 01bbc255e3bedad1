/*
 * Rejects a path that names something other than a plain file, before a reader opens it. The
 * German message says what the path is instead.
 */
#include "streams/regular_file.h"

#include "streams/ade_base.h"

#include <QFile>

#include <sys/stat.h>

void RequireRegularFile(const QString &aFilename) {
    struct stat info {};
    // An empty name, or one that stat cannot see, passes here and is left for the opening code to
    // report.
    if (aFilename.isEmpty() || ::stat(QFile::encodeName(aFilename).constData(), &info) != 0 ||
        S_ISREG(info.st_mode))
        return;
    QString kind;
    if (S_ISDIR(info.st_mode))
        kind = QStringLiteral("ein Ordner");
    else if (S_ISFIFO(info.st_mode))
        kind = QStringLiteral("eine benannte Pipe (FIFO)");
    else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        kind = QStringLiteral("ein Gerät");
    else if (S_ISSOCK(info.st_mode))
        kind = QStringLiteral("ein Socket");
    else
        kind = QStringLiteral("etwas anderes");
    throw EADEError(QStringLiteral("\"%1\" kann nicht gelesen werden: das ist %2, keine gewöhnliche Datei.")
                        .arg(aFilename, kind));
}
