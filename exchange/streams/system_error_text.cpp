#include "streams/system_error_text.h"

#include <cerrno>
#include <cstring>

QString SystemErrorText(int aErrno) {
    switch (aErrno) {
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist kein Speicherplatz mehr frei.");
    case EDQUOT:
        return QStringLiteral("Ihr Speicherkontingent auf dem Datenträger ist erschöpft.");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Es fehlt die Berechtigung dafür.");
    case EFBIG:
        return QStringLiteral("Die Datei würde größer, als das Dateisystem zulässt.");
    case EIO:
        return QStringLiteral("Der Datenträger meldet einen Ein-/Ausgabefehler.");
    case ENOENT:
        return QStringLiteral("Der Ordner oder die Datei existiert nicht mehr.");
    default:
        return QString::fromLocal8Bit(std::strerror(aErrno));
    }
}
