#include "project/foreign_write_watch.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

TForeignWriteWatch::~TForeignWriteWatch() {
    Stop();
}

void TForeignWriteWatch::Start(const QString &aFile) noexcept {
    Stop();
    fHandle = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // A file replaced or unlinked while open changes its link count (IN_ATTRIB).
    const uint32_t changes = IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;
    fWatched = true;
    fForeign = fHandle < 0 || inotify_add_watch(fHandle, QFile::encodeName(aFile).constData(), changes) < 0;
}

bool TForeignWriteWatch::Drain() noexcept {
    if (fHandle < 0)
        return false;
    bool any = false;
    alignas(inotify_event) char reports[4096];
    while (::read(fHandle, reports, sizeof reports) > 0)
        any = true;
    return any;
}

void TForeignWriteWatch::StatementEdge(bool aAfter) noexcept {
    // After a statement the reports are the program's own writes.
    if (Drain() && !aAfter)
        fForeign = true;
}

bool TForeignWriteWatch::OnlyOwnWrites() noexcept {
    if (Drain())
        fForeign = true;
    return fWatched && !fForeign;
}

void TForeignWriteWatch::Stop() noexcept {
    if (fHandle >= 0)
        ::close(fHandle);
    fHandle = -1;
    fWatched = false;
    fForeign = false;
}
