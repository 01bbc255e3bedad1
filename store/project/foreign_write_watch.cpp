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

    // Watches aPath for aOwner; false when the file cannot be watched.
    bool Add(const void *aOwner, const QByteArray &aPath) {
        const std::lock_guard lock(fMutex);
        if (fHandle < 0)
            return false;
        // A file replaced or unlinked while open changes its link count (IN_ATTRIB).
        const int watch = inotify_add_watch(fHandle, aPath.constData(),
                                            IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);
        if (watch < 0)
            return false;
        // The same file watched twice shares one kernel watch; each owner
        // keeps its own mark.
        Drain();
        fEntries.push_back(Entry{aOwner, watch, false});
        return true;
    }

    void Remove(const void *aOwner) {
        const std::lock_guard lock(fMutex);
        Drain();
        const auto it = std::find_if(fEntries.begin(), fEntries.end(),
                                     [aOwner](const Entry &aEntry) { return aEntry.owner == aOwner; });
        if (it == fEntries.end())
            return;
        const int watch = it->watch;
        fEntries.erase(it);
        if (std::none_of(fEntries.begin(), fEntries.end(),
                         [watch](const Entry &aEntry) { return aEntry.watch == watch; }))
            inotify_rm_watch(fHandle, watch);
    }

    // Whether aOwner's file changed since the last call for it.
    bool TakeChanged(const void *aOwner) {
        const std::lock_guard lock(fMutex);
        Drain();
        for (Entry &entry : fEntries)
            if (entry.owner == aOwner)
                return std::exchange(entry.changed, false);
        return false;
    }

private:
    struct Entry {
        const void *owner;
        int watch;
        bool changed;
    };

    TChangeReports() : fHandle(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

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
                // Lost reports (an overflow) may have been of any watched file.
                const bool any = (event.mask & IN_Q_OVERFLOW) != 0;
                if (!any && (event.mask & IN_IGNORED))
                    continue;
                for (Entry &entry : fEntries)
                    if (any || entry.watch == event.wd)
                        entry.changed = true;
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
    bool added = false;
    try {
        added = TChangeReports::Instance().Add(this, QFile::encodeName(aFile));
    } catch (...) {
    }
    fAdded = added;
    fWatched = true;
    fForeign = !added;
}

bool TForeignWriteWatch::Changed() noexcept {
    if (!fAdded)
        return false;
    try {
        return TChangeReports::Instance().TakeChanged(this);
    } catch (...) {
        // Without an answer the program cannot vouch for the file.
        return true;
    }
}

void TForeignWriteWatch::StatementEdge(bool aWrote) noexcept {
    // After a statement that wrote the reports are the program's own writes;
    // before one, or after one that only read, they are someone else's.
    if (Changed() && !aWrote)
        fForeign = true;
}

bool TForeignWriteWatch::OnlyOwnWrites() noexcept {
    if (Changed())
        fForeign = true;
    return fWatched && !fForeign;
}

void TForeignWriteWatch::Stop() noexcept {
    if (fAdded) {
        try {
            TChangeReports::Instance().Remove(this);
        } catch (...) {
        }
    }
    fAdded = false;
    fWatched = false;
    fForeign = false;
}
