/*
 * Turns a failed file operation into a German reason. SystemErrorText looks the errno up in a
 * fixed table and otherwise reports the code and its symbolic name. FileErrorText maps a Qt file
 * error back to an errno through its text. WriteTargetProblem checks a write target with stat and
 * access only, in a fixed order, and CheckWriteTarget and CreateErrorText build their messages on
 * its answer.
 */
#include "files/system_error_text.h"

#include "files/file_paths.h"
#include "streams/ade_base.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// One entry of cReasons: an errno and the German sentence shown for it.
struct TReason {
    int Errno;
    const char *Text;
};

// Searched front to back by SystemErrorText, and the first equal code wins. EACCES and EPERM share
// a sentence, as do ESTALE and ENOTCONN.
constexpr TReason cReasons[] = {
    {ENOSPC, "Auf dem Datenträger ist kein Speicherplatz mehr frei."},
    {EDQUOT, "Ihr Speicherkontingent auf dem Datenträger ist erschöpft."},
    {EROFS, "Der Datenträger ist schreibgeschützt."},
    {EACCES, "Es fehlt die Berechtigung dafür."},
    {EPERM, "Es fehlt die Berechtigung dafür."},
    {EFBIG, "Die Datei würde größer, als das Dateisystem zulässt."},
    {EIO, "Der Datenträger meldet einen Ein-/Ausgabefehler."},
    {ENOENT, "Der Ordner oder die Datei existiert nicht mehr."},
    {ENAMETOOLONG, "Der Name ist länger, als das Dateisystem zulässt."},
    {ENOTDIR, "Ein Teil des Pfades ist eine Datei und kein Ordner."},
    {EISDIR, "Unter diesem Namen steht ein Ordner, keine Datei."},
    {ELOOP, "Die Verknüpfungen im Pfad verweisen im Kreis."},
    {ENXIO, "Unter diesem Namen steht eine Pipe oder ein Gerät ohne Gegenstelle, keine Datei."},
    {ETXTBSY, "Die Datei wird gerade als Programm ausgeführt."},
    {EBUSY, "Die Datei oder der Datenträger ist belegt."},
    {EMFILE, "Das Programm hat zu viele Dateien geöffnet."},
    {ENFILE, "Das System hat zu viele Dateien geöffnet."},
    {ENOMEM, "Der Arbeitsspeicher reicht nicht aus."},
    {ESTALE, "Die Verbindung zum Netzlaufwerk ist verloren gegangen."},
    {ENOTCONN, "Die Verbindung zum Netzlaufwerk ist verloren gegangen."},
    {EEXIST, "Unter diesem Namen steht schon eine Datei."},
    {EINVAL, "Das Dateisystem lässt diesen Namen nicht zu."},
};

// aPath picks the sentence: TooLong(300, 255, false) gives "Der Dateiname ist 300 Byte lang; das
// Dateisystem lässt höchstens 255 Byte zu."
QString TooLong(qsizetype aBytes, qsizetype aLimit, bool aPath) {
    return (aPath ? QStringLiteral("Der Pfad ist %1 Byte lang; das System lässt höchstens %2 Byte zu.")
                  : QStringLiteral("Der Dateiname ist %1 Byte lang; das Dateisystem lässt höchstens %2 "
                                   "Byte zu."))
        .arg(aBytes)
        .arg(aLimit);
}

// The first folder of aFolder's path (itself included) that is missing or no
// folder, told as the reason; empty when the whole path leads to a folder.
QString FolderProblem(const QString &aFolder) {
    // Splitting with SkipEmptyParts turns "/a//b" into a and b, so the loop stats "/a" and then
    // "/a/b": one folder at a time from the root, stopping at the first that fails.
    const QStringList parts = aFolder.split(u'/', Qt::SkipEmptyParts);
    QString path;
    for (const QString &part : parts) {
        path += u'/' + part;
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return QStringLiteral("\"%1\" ist eine Datei und kein Ordner.").arg(path);
            continue;
        }
        // The errno of the failed stat picks the message.
        switch (errno) {
        case ENOENT:
            return QStringLiteral("Der Ordner \"%1\" existiert nicht.").arg(path);
        case ENOTDIR:
            continue; // told at the part that is a file
        // A missing search right lies in the folder above, so the message names the parent of the
        // part that could not be read.
        case EACCES:
            return QStringLiteral("Es fehlt die Berechtigung, den Ordner \"%1\" zu öffnen.")
                .arg(QFileInfo(path).path());
        case ENAMETOOLONG:
            return QStringLiteral("Ein Ordnername im Pfad ist länger, als das Dateisystem zulässt.");
        default:
            return SystemErrorText(errno);
        }
    }
    // Empty when every part is an existing folder; "/" or an empty folder has no parts and also
    // gives empty.
    return QString();
}

} // namespace

// Block and character devices both give "ein Gerät". Callers here pass stat's mode, which follows
// links, so a link is never seen as one.
QString FileKindText(mode_t aMode) {
    if (S_ISREG(aMode))
        return QString();
    if (S_ISDIR(aMode))
        return QStringLiteral("ein Ordner");
    if (S_ISFIFO(aMode))
        return QStringLiteral("eine benannte Pipe (FIFO)");
    if (S_ISCHR(aMode) || S_ISBLK(aMode))
        return QStringLiteral("ein Gerät");
    if (S_ISSOCK(aMode))
        return QStringLiteral("ein Socket");
    return QStringLiteral("etwas anderes");
}

QString SystemErrorText(int aErrno) {
    for (const TReason &reason : cReasons)
        if (reason.Errno == aErrno)
            return QString::fromUtf8(reason.Text);
    // strerrorname_np (GNU C library) gives the symbolic name, such as "EAGAIN", or null for an
    // unknown code, which is then shown as "unbekannt".
    const char *name = ::strerrorname_np(aErrno);
    return QStringLiteral("Das System meldet den Fehler %1 (%2).")
        .arg(aErrno)
        .arg(name ? QString::fromLatin1(name) : QStringLiteral("unbekannt"));
}

QString FileErrorText(const QFileDevice &aFile) {
    // Qt tells a full disk apart from other write errors.
    if (aFile.error() == QFileDevice::ResourceError)
        return SystemErrorText(ENOSPC);
    // Reached only when no ResourceError was reported: no name and no open handle means nothing
    // was named.
    if (aFile.fileName().isEmpty() && aFile.handle() < 0)
        return QStringLiteral("Es ist kein Dateiname angegeben.");
    // The loop tries codes 1 to 255 and compares strerror's text in the local encoding, so the
    // first code with an equal text wins.
    const QString reason = aFile.errorString();
    // Qt keeps the system's text of the errno; any code maps back.
    for (int code = 1; code < 256; ++code)
        if (reason == QString::fromLocal8Bit(std::strerror(code)))
            return SystemErrorText(code);
    // Neither a known text nor a code: the QFileDevice::FileError value is shown.
    return QStringLiteral("Das System meldet den Dateifehler %1.").arg(int(aFile.error()));
}

// The checks run in this order: empty name, looping links, path length, the path's folders, name
// length, then the target itself. Each returns the first reason it finds.
QString WriteTargetProblem(const QString &aTarget) {
    if (aTarget.isEmpty())
        return QStringLiteral("Es ist kein Dateiname angegeben.");
    // A link counts as the file it names.
    if (LinksLoop(aTarget))
        return SystemErrorText(ELOOP);
    // All later checks look at the file that the links lead to, so a link counts as that file.
    const QString target = FollowLinks(aTarget);
    const qsizetype pathBytes = NativeBytes(target);
    if (pathBytes > PathMaxBytes())
        return TooLong(pathBytes, PathMaxBytes(), true);
    const QFileInfo info(target);
    if (const QString folder = FolderProblem(info.path()); !folder.isEmpty())
        return folder;
    const qsizetype nameBytes = NativeBytes(info.fileName());
    if (const qsizetype limit = NameMaxBytes(info.path()); nameBytes > limit)
        return TooLong(nameBytes, limit, false);
    struct stat existing {};
    // ENOENT means the target is new, which is no problem; any other failure is reported by its
    // errno.
    if (::stat(QFile::encodeName(target).constData(), &existing) != 0)
        return errno == ENOENT ? QString() : SystemErrorText(errno);
    if (const QString kind = FileKindText(existing.st_mode); !kind.isEmpty())
        return QStringLiteral("Unter diesem Namen steht %1, keine Datei.").arg(kind);
    // A failing access() that is not EROFS is reported as a write-protected file.
    if (::access(QFile::encodeName(target).constData(), W_OK) != 0)
        return errno == EROFS ? SystemErrorText(EROFS)
                              : QStringLiteral("Die vorhandene Datei ist schreibgeschützt.");
    return QString();
}

void CheckWriteTarget(const QString &aTarget, const QString &aShown) {
    const QString problem = WriteTargetProblem(aTarget);
    if (!problem.isEmpty())
        throw EADEError(QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden: %2")
                            .arg(aShown.isEmpty() ? aTarget : aShown, problem));
}

// For errnos that can come from the path itself, WriteTargetProblem is asked first for the exact
// reason. For example, ENOENT from open with the folder /x missing gives "Der Ordner "/x"
// existiert nicht." instead of the table's sentence.
QString CreateErrorText(int aErrno, const QString &aPath) {
    switch (aErrno) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case EISDIR:
    case ELOOP:
    case ENXIO:
    case EACCES:
    case EPERM:
        if (const QString problem = WriteTargetProblem(aPath); !problem.isEmpty())
            return problem;
        break;
    default:
        break;
    }
    // The path shows nothing wrong, yet creating was refused, so the missing right is taken to be
    // in the folder, and it is named.
    if (aErrno == EACCES || aErrno == EPERM)
        return QStringLiteral("Im Ordner \"%1\" fehlt die Berechtigung, Dateien anzulegen.")
            .arg(QFileInfo(aPath).absolutePath());
    return SystemErrorText(aErrno);
}
