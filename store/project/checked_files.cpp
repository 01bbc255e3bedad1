/*
 * Keeps, for each absolute path, a snapshot of the file's stat data and of the four header bytes
 * at offset 24, read with POSIX calls, and saves the whole map as JSON. Remember takes a snapshot,
 * trims the map to cMaxFiles by the oldest remembered time and saves at once; Unchanged compares a
 * fresh snapshot with the stored one; Forget drops an entry and saves. The constructor loads the
 * store, so an instance holds the file as it was then plus its own changes. One instance can be
 * installed for the whole process.
 */
#include "project/checked_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A function-local static builds the holder on first use; Install replaces its contents and
// destroys the memory installed before.
std::unique_ptr<TCheckedFiles> &InstalledMemory() {
    static std::unique_ptr<TCheckedFiles> memory;
    return memory;
}

// The database header keeps its file change counter big-endian at byte 24.
constexpr off_t cChangeCounterOffset = 24;

} // namespace

TCheckedFiles::TCheckedFiles(const QString &aStoreFile) : fStoreFile(aStoreFile) {
    Load();
}

QString TCheckedFiles::DefaultStoreFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/veTAK/checked-projects.json");
}

QString TCheckedFiles::Key(const QString &aFile) {
    return QFileInfo(aFile).absoluteFilePath();
}

TCheckedFiles::TFileState TCheckedFiles::StateOf(const QString &aFile) {
    TFileState state;
    // O_CLOEXEC keeps the descriptor out of child processes; a file that cannot be opened returns
    // the default state with fSize -1.
    const int fd = ::open(QFile::encodeName(aFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return state;
    struct stat info {};
    unsigned char counter[4] = {};
    // The fields are filled only for a regular file whose four counter bytes were read; a file
    // shorter than 28 bytes keeps fSize -1.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        ::pread(fd, counter, sizeof counter, cChangeCounterOffset) == qint64(sizeof counter)) {
        state.fSize = info.st_size;
        state.fModifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        state.fChangedNs = qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
        state.fInode = info.st_ino;
        // Big-endian assembly: the bytes 00 00 01 2A give 298.
        state.fChangeCounter = quint32(counter[0]) << 24 | quint32(counter[1]) << 16 |
                               quint32(counter[2]) << 8 | quint32(counter[3]);
    }
    ::close(fd);
    return state;
}

bool TCheckedFiles::Unchanged(const QString &aFile) const {
    const auto entry = fEntries.constFind(Key(aFile));
    if (entry == fEntries.cend())
        return false;
    const TFileState now = StateOf(aFile);
    // A file that cannot be read now never counts as unchanged, even when its stored entry
    // matches.
    return now.fSize >= 0 && now == entry->fState;
}

void TCheckedFiles::Remember(const QString &aFile) {
    const TFileState now = StateOf(aFile);
    // A file that cannot be read is dropped rather than stored with size -1.
    if (now.fSize < 0) {
        Forget(aFile);
        return;
    }
    fEntries.insert(Key(aFile), {now, QDateTime::currentMSecsSinceEpoch()});
    // With 201 entries, the pair that sorts first, the earliest remembered time (ties by path), is
    // removed.
    if (fEntries.size() > cMaxFiles) {
        std::vector<std::pair<qint64, QString>> byAge;
        for (auto it = fEntries.cbegin(); it != fEntries.cend(); ++it)
            byAge.emplace_back(it->fRememberedMs, it.key());
        std::sort(byAge.begin(), byAge.end());
        for (qsizetype i = 0; fEntries.size() > cMaxFiles; ++i)
            fEntries.remove(byAge[i].second);
    }
    Save();
}

void TCheckedFiles::Forget(const QString &aFile) {
    if (fEntries.remove(Key(aFile)))
        Save();
}

// A missing file, bad JSON or a wrong shape leaves fewer or no entries, and nothing is reported.
void TCheckedFiles::Load() {
    if (fStoreFile.isEmpty())
        return;
    QFile file(fStoreFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonArray files = QJsonDocument::fromJson(file.readAll()).object().value(u"files").toArray();
    for (const QJsonValue &value : files) {
        const QJsonObject entry = value.toObject();
        const QString path = entry.value(u"path").toString();
        // Numbers beyond 2^53 do not survive a JSON double: they are kept as text.
        bool sizeOk = false, timeOk = false, changeOk = false, inodeOk = false;
        TEntry kept;
        kept.fState.fSize = entry.value(u"size").toString().toLongLong(&sizeOk);
        kept.fState.fModifiedNs = entry.value(u"modifiedNs").toString().toLongLong(&timeOk);
        kept.fState.fChangedNs = entry.value(u"changedNs").toString().toLongLong(&changeOk);
        kept.fState.fInode = entry.value(u"inode").toString().toULongLong(&inodeOk);
        // The change counter fits a JSON double and is stored as a number; the -1 default only
        // reaches entries rejected below.
        kept.fState.fChangeCounter = quint32(entry.value(u"changeCounter").toInteger(-1));
        kept.fRememberedMs = entry.value(u"remembered").toString().toLongLong();
        // An entry of an older memory without the change time is checked once.
        if (!path.isEmpty() && sizeOk && timeOk && changeOk && inodeOk &&
            entry.value(u"changeCounter").isDouble())
            fEntries.insert(path, kept);
    }
}

void TCheckedFiles::Save() const {
    if (fStoreFile.isEmpty())
        return;
    QJsonArray files;
    for (auto it = fEntries.cbegin(); it != fEntries.cend(); ++it)
        files.append(QJsonObject{{QStringLiteral("path"), it.key()},
                                 {QStringLiteral("size"), QString::number(it->fState.fSize)},
                                 {QStringLiteral("modifiedNs"), QString::number(it->fState.fModifiedNs)},
                                 {QStringLiteral("changedNs"), QString::number(it->fState.fChangedNs)},
                                 {QStringLiteral("inode"), QString::number(it->fState.fInode)},
                                 {QStringLiteral("changeCounter"), qint64(it->fState.fChangeCounter)},
                                 {QStringLiteral("remembered"), QString::number(it->fRememberedMs)}});
    // mkpath creates the settings folder on the first save; if that fails, the open below fails
    // and nothing is written.
    QDir().mkpath(QFileInfo(fStoreFile).absolutePath());
    // Replaced whole or not at all; a failure only costs a check in the next run.
    QSaveFile file(fStoreFile);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("files"), files}}).toJson());
        file.commit();
    }
}

void TCheckedFiles::Install(std::unique_ptr<TCheckedFiles> aMemory) {
    InstalledMemory() = std::move(aMemory);
}

TCheckedFiles *TCheckedFiles::Installed() {
    return InstalledMemory().get();
}
