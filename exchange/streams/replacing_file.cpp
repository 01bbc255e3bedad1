#include "streams/replacing_file.h"

#include "streams/ade_base.h"
#include "streams/system_error_text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Between creating its temporary file and locking it an export holds no
// lock; a file younger than this is never taken for a leftover.
constexpr qint64 cLeftoverAgeSeconds = 10;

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
    return aTarget.suffix().isEmpty() ? QString() : u'.' + aTarget.suffix();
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
    const QRegularExpression pattern(QStringLiteral("^\\.+%1(\\.vetak-[A-Za-z0-9]{6}%2)+$")
                                         .arg(QRegularExpression::escape(target.fileName()),
                                              QRegularExpression::escape(Extension(target))));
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

TReplacingFile::TReplacingFile(const QString &aTarget) : fTarget(QFileInfo(aTarget).absoluteFilePath()) {
    // A link is followed, so the file it names is replaced and the link stays.
    if (QFileInfo(fTarget).isSymLink())
        fTarget = QFileInfo(fTarget).symLinkTarget();
    const QFileInfo target(fTarget);
    if (target.exists() && !target.isFile())
        CannotCreate(aTarget, QStringLiteral("Das Ziel ist keine Datei."));
    if (target.exists() && !target.isWritable())
        CannotCreate(aTarget, QStringLiteral("Die vorhandene Datei ist schreibgeschützt."));
    RemoveLeftovers(fTarget);
    auto reserve =
        std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                         QStringLiteral(".vetak-XXXXXX") + Extension(target));
    reserve->setAutoRemove(false);
    if (!reserve->open())
        CannotCreate(aTarget, FileErrorText(*reserve));
    fTemporary = reserve->fileName();
    // A file system without locks still takes the export; its leftovers
    // then stay, as nothing tells them from a live export's file.
    (void)::flock(reserve->handle(), LOCK_EX | LOCK_NB);
    fReserve = std::move(reserve);
}

TReplacingFile::~TReplacingFile() {
    // The name goes before the lock, so no other export sees it unlocked.
    if (!fCommitted)
        QFile::remove(fTemporary);
    fReserve.reset();
}

QString TReplacingFile::Folder() const {
    return QFileInfo(fTarget).absolutePath();
}

void TReplacingFile::Commit() {
    const QFileInfo target(fTarget);
    QFile::setPermissions(fTemporary, target.exists() ? target.permissions() : NewFilePermissions());
    // rename(2) replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(QFile::encodeName(fTemporary).constData(), QFile::encodeName(fTarget).constData()) != 0)
        CannotCreate(fTarget, SystemErrorText(errno));
    fCommitted = true;
}
