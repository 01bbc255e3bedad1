#include "shell/single_instance.h"

#include "project/vetak_db_layer.h"

#include <QDir>
#include <QFileInfo>

TSingleInstance::TSingleInstance() : fLock(LockFileName()) {
    // The default of 30 s would let a second program in beside a long-running first.
    fLock.setStaleLockTime(0);
}

bool TSingleInstance::TryAcquire() {
    return fLock.tryLock(0);
}

QString TSingleInstance::LockFileName() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = TveTAKDBLayer::TempFolder();
    return QDir(folder).filePath(QStringLiteral("veTAKAppMutex.lock"));
}
