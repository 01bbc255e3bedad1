#include "files/replacing_file.h"

#include "files/file_paths.h"
#include "files/system_error_text.h"
#include "streams/ade_base.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

// Between creating its temporary file and locking it an export holds no
// lock; a file younger than this is never taken for a leftover.
constexpr qint64 cLeftoverAgeSeconds = 10;
// ".vetak-" and six random letters and digits.
constexpr qsizetype cMarkBytes = 13;
// "~" and eight hexadecimal digits of the hash that stands for a cut name.
constexpr qsizetype cHashBytes = 9;
// A longer extension is cut: the workbook writer only asks for "xlsx".
constexpr qsizetype cMaxExtensionBytes = 16;
constexpr char cRandomChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

[[noreturn]] void CannotCreate(const QString &aTarget, const QString &aReason) {
    throw EADEError(QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden: %2").arg(aTarget, aReason));
}

QFile::Permissions NewFilePermissions() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFile::Permissions permissions;
    const std::pair<mode_t, QFile::Permission> bits[] = {
        {S_IRUSR, QFile::ReadOwner},  {S_IWUSR, QFile::WriteOwner}, {S_IRGRP, QFile::ReadGroup},
        {S_IWGRP, QFile::WriteGroup}, {S_IROTH, QFile::ReadOther},  {S_IWOTH, QFile::WriteOther}};
    for (const auto &[bit, permission] : bits)
        if (mode & bit)
            permissions |= permission;
    return permissions;
}

QString Extension(const QFileInfo &aTarget) {
    return aTarget.suffix().isEmpty() ? QString() : LeftBytes(u'.' + aTarget.suffix(), cMaxExtensionBytes);
}

QRegularExpression MarkPattern(const QString &aExtension) {
    return QRegularExpression(QStringLiteral("\\.vetak-[A-Za-z0-9]{6}") +
                              QRegularExpression::escape(aExtension));
}

// The target's name as it stands in its temporary names: whole when the
// temporary name fits the folder, and room is left for the temporary file of
// that temporary file, unless the target is one already.
QString TemporaryStem(const QFileInfo &aTarget) {
    const QString name = aTarget.fileName();
    const QString extension = Extension(aTarget);
    const qsizetype level = 1 + cMarkBytes + NativeBytes(extension);
    const bool temporary = name.startsWith(u'.') &&
                           QRegularExpression(MarkPattern(extension).pattern() + u'$').match(name).hasMatch();
    const QString folder = aTarget.absolutePath();
    const qsizetype room = std::min(NameMaxBytes(folder), PathMaxBytes() - NativeBytes(folder) - 1) -
                           (temporary ? 1 : 2) * level;
    if (NativeBytes(name) <= room)
        return name;
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex();
    return LeftBytes(name, room - cHashBytes) + u'~' + QString::fromLatin1(hash.left(cHashBytes - 1));
}

QString RandomMark() {
    QString mark = QStringLiteral(".vetak-");
    for (int i = 0; i < 6; ++i)
        mark += QChar::fromLatin1(
            cRandomChars[QRandomGenerator::global()->bounded(int(sizeof cRandomChars) - 1)]);
    return mark;
}

// Removes aPath when it is a plain file that nobody holds locked; the lock
// is kept while the name goes, so a live export cannot take it in between.
bool RemoveUnlocked(const QString &aPath) {
    const int fd =
        ::open(QFile::encodeName(aPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool removed = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         ::unlink(QFile::encodeName(aPath).constData()) == 0;
    ::close(fd);
    return removed;
}

} // namespace

bool TReplacingFile::IsTemporaryOf(const QString &aFileName, const QString &aTarget) {
    const QFileInfo target(aTarget);
    // The temporary file of an exporter that itself writes through a
    // temporary file (a workbook) is named after that one: one more step.
    const QRegularExpression pattern(QStringLiteral("^\\.+%1(%2)+$")
                                         .arg(QRegularExpression::escape(TemporaryStem(target)),
                                              MarkPattern(Extension(target)).pattern()));
    return pattern.match(aFileName).hasMatch();
}

int TReplacingFile::RemoveLeftovers(const QString &aTarget) {
    const QFileInfo target(aTarget);
    const QDir folder = target.absoluteDir();
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-cLeftoverAgeSeconds);
    int removed = 0;
    const QFileInfoList candidates =
        folder.entryInfoList({QStringLiteral(".*.vetak-*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &candidate : candidates)
        if (IsTemporaryOf(candidate.fileName(), aTarget) && candidate.lastModified().toUTC() < before &&
            RemoveUnlocked(candidate.absoluteFilePath()))
            ++removed;
    return removed;
}

TReplacingFile::TReplacingFile(const QString &aTarget, const QString &aShown)
    : fTarget(FollowLinks(aTarget)), fShown(aShown.isEmpty() ? aTarget : aShown) {
    // A link is followed, so the file it names is replaced and the link stays.
    CheckWriteTarget(fTarget, fShown);
    RemoveLeftovers(fTarget);
    const QFileInfo target(fTarget);
    const QString prefix = target.absolutePath() + QStringLiteral("/.") + TemporaryStem(target);
    // The random part makes the name unique; a clash with another export's
    // file only means another draw.
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        fTemporary = prefix + RandomMark() + Extension(target);
        fd = ::open(QFile::encodeName(fTemporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && (errno != EEXIST || attempt == 100))
            CannotCreate(fShown, CreateErrorText(errno, fTemporary));
    }
    // A file system without locks still takes the export; its leftovers
    // then stay, as nothing tells them from a live export's file.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    fReserve = fd;
}

TReplacingFile::~TReplacingFile() {
    // The name goes before the lock, so no other export sees it unlocked.
    if (!fCommitted)
        ::unlink(QFile::encodeName(fTemporary).constData());
    ::close(fReserve);
}

QString TReplacingFile::Folder() const {
    return QFileInfo(fTarget).absolutePath();
}

void TReplacingFile::Commit() {
    const QFileInfo target(fTarget);
    QFile::setPermissions(fTemporary, target.exists() ? target.permissions() : NewFilePermissions());
    // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(QFile::encodeName(fTemporary).constData(), QFile::encodeName(fTarget).constData()) != 0)
        CannotCreate(fShown, SystemErrorText(errno));
    fCommitted = true;
}
