#include "project/foreign_write_watch.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// One inotify instance serves every watch of the process and stays open to
// its end: closing an instance waits for the kernel's grace period, several
// milliseconds that every selection of a project would pay.
class TChangeReports {
public:
    static TChangeReports &Instance() {
        static TChangeReports reports;
        return reports;
    }

    // A watch of aPath, -1 when the file cannot be watched.
    int Add(const QByteArray &aPath) {
        const std::lock_guard lock(fMutex);
        if (fHandle < 0)
            return -1;
        // A file replaced or unlinked while open changes its link count (IN_ATTRIB).
        const int watch = inotify_add_watch(fHandle, aPath.constData(),
                                            IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);
        if (watch < 0)
            return -1;
        // The same file watched twice shares one descriptor: count its users.
        Entry &entry = Find(watch);
        ++entry.users;
        entry.changed = false;
        return watch;
    }

    void Remove(int aWatch) {
        const std::lock_guard lock(fMutex);
        Drain();
        const auto it = std::find_if(fEntries.begin(), fEntries.end(),
                                     [aWatch](const Entry &aEntry) { return aEntry.watch == aWatch; });
        if (it == fEntries.end() || --it->users > 0)
            return;
        fEntries.erase(it);
        inotify_rm_watch(fHandle, aWatch);
    }

    // Whether aWatch's file changed since the last call for it.
    bool TakeChanged(int aWatch) {
        const std::lock_guard lock(fMutex);
        Drain();
        Entry &entry = Find(aWatch);
        return std::exchange(entry.changed, false);
    }

private:
    struct Entry {
        int watch;
        int users = 0;
        bool changed = false;
    };

    TChangeReports() : fHandle(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

    Entry &Find(int aWatch) {
        for (Entry &entry : fEntries)
            if (entry.watch == aWatch)
                return entry;
        return fEntries.emplace_back(Entry{aWatch});
    }

    // Reads every pending report into the entries it names.
    void Drain() {
        alignas(inotify_event) char reports[4096];
        for (;;) {
            const ssize_t length = ::read(fHandle, reports, sizeof reports);
            if (length <= 0)
                return;
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= length;) {
                inotify_event event;
                std::memcpy(&event, reports + at, sizeof event);
                at += ssize_t(sizeof event) + event.len;
                if (event.mask & IN_Q_OVERFLOW) {
                    // Reports were lost: any watched file may have changed.
                    for (Entry &entry : fEntries)
                        entry.changed = true;
                } else if (!(event.mask & IN_IGNORED)) {
                    for (Entry &entry : fEntries)
                        if (entry.watch == event.wd)
                            entry.changed = true;
                }
            }
        }
    }

    std::mutex fMutex;
    const int fHandle;
    std::vector<Entry> fEntries;
};

} // namespace

TForeignWriteWatch::~TForeignWriteWatch() {
    Stop();
}

void TForeignWriteWatch::Start(const QString &aFile) noexcept {
    Stop();
    try {
        fWatch = TChangeReports::Instance().Add(QFile::encodeName(aFile));
    } catch (...) {
        fWatch = -1;
    }
    fWatched = true;
    fForeign = fWatch < 0;
}

bool TForeignWriteWatch::Changed() noexcept {
    if (fWatch < 0)
        return false;
    try {
        return TChangeReports::Instance().TakeChanged(fWatch);
    } catch (...) {
        // Without an answer the program cannot vouch for the file.
        return true;
    }
}

void TForeignWriteWatch::StatementEdge(bool aAfter) noexcept {
    // After a statement the reports are the program's own writes.
    if (Changed() && !aAfter)
        fForeign = true;
}

bool TForeignWriteWatch::OnlyOwnWrites() noexcept {
    if (Changed())
        fForeign = true;
    return fWatched && !fForeign;
}

void TForeignWriteWatch::Stop() noexcept {
    if (fWatch >= 0) {
        try {
            TChangeReports::Instance().Remove(fWatch);
        } catch (...) {
        }
    }
    fWatch = -1;
    fWatched = false;
    fForeign = false;
}
