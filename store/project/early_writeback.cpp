#include "project/early_writeback.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

TEarlyWriteback::TEarlyWriteback(const QString &aFilename) {
    if (!aFilename.isEmpty())
        fHandle = ::open(QFile::encodeName(aFilename).constData(), O_RDONLY | O_CLOEXEC);
}

TEarlyWriteback::~TEarlyWriteback() {
    if (fHandle >= 0)
        ::close(fHandle);
}

void TEarlyWriteback::Start() noexcept {
    // The pages belong to the file, not to a handle: one of its own reaches
    // what the connection wrote. A failure only leaves the work to the commit.
    if (fHandle >= 0)
        ::sync_file_range(fHandle, 0, 0, SYNC_FILE_RANGE_WRITE);
}
