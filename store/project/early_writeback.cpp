#include "project/early_writeback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>

TEarlyWriteback::TEarlyWriteback(const QString &aFilename) {
    const QString file = QFileInfo(aFilename).canonicalFilePath();
    if (file.isEmpty())
        return;
    const QDir handles(QStringLiteral("/proc/self/fd"));
    const QStringList entries = handles.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const int handle = entry.toInt(&number);
        if (number && QFile::symLinkTarget(handles.filePath(entry)) == file) {
            fHandle = handle;
            return;
        }
    }
}

void TEarlyWriteback::Start() const noexcept {
    // The pages belong to the file, not to a handle. A failure only leaves
    // the work to the commit.
    if (fHandle >= 0)
        ::sync_file_range(fHandle, 0, 0, SYNC_FILE_RANGE_WRITE);
}
