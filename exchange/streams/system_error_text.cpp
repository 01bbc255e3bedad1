/*
 * Turns a system error number, or the error of a failed Qt file, into a German sentence. It uses
 * one table of common causes and falls back to the system's own text.
 */
#include "streams/system_error_text.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>

namespace {

struct TReason {
    int Errno;
    const char *Text;
};

// Searched in order, so the first entry with a matching errno wins; two errno values share the
// text on missing rights.
constexpr TReason cReasons[] = {
    {ENOSPC, "Auf dem Datenträger ist kein Speicherplatz mehr frei."},
    {EDQUOT, "Ihr Speicherkontingent auf dem Datenträger ist erschöpft."},
    {EROFS, "Der Datenträger ist schreibgeschützt."},
    {EACCES, "Es fehlt die Berechtigung dafür."},
    {EPERM, "Es fehlt die Berechtigung dafür."},
    {EFBIG, "Die Datei würde größer, als das Dateisystem zulässt."},
    {EIO, "Der Datenträger meldet einen Ein-/Ausgabefehler."},
    {ENOENT, "Der Ordner oder die Datei existiert nicht mehr."},
};

} // namespace

QString SystemErrorText(int aErrno) {
    for (const TReason &reason : cReasons)
        if (reason.Errno == aErrno)
            return QString::fromUtf8(reason.Text);
    return QString::fromLocal8Bit(std::strerror(aErrno));
}

QString FileErrorText(const QFileDevice &aFile) {
    // Qt tells a full disk apart from other write errors.
    if (aFile.error() == QFileDevice::ResourceError)
        return SystemErrorText(ENOSPC);
    const QString reason = aFile.errorString();
    // Qt keeps the strerror text, so comparing it with each known errno's text recovers the cause;
    // a text that matches none is returned as it is.
    for (const TReason &known : cReasons)
        if (reason == QString::fromLocal8Bit(std::strerror(known.Errno)))
            return QString::fromUtf8(known.Text);
    return reason;
}
