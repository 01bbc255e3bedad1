/*
 * Allows one running copy of the program per user by holding a QLockFile for the whole run.
 * TryAcquire takes the lock without waiting, and RefusalReason reads the lock's error to tell a
 * running copy from a lock file that cannot be written.
 */
#include "shell/single_instance.h"

#include "project/vetak_db_layer.h"

#include <QDir>
#include <QFileInfo>

// fFileName is declared before fLock, so the name is already set when fLock is built from it.
TSingleInstance::TSingleInstance() : fFileName(LockFileName()), fLock(fFileName) {
    // The default of 30 s would let a second program in beside a long-running first.
    fLock.setStaleLockTime(0);
}

bool TSingleInstance::TryAcquire() {
    return fLock.tryLock(0);
}

QString TSingleInstance::RefusalReason() const {
    if (fLock.error() == QLockFile::LockFailedError)
        return QString::fromUtf8(RefusalText);
    return QStringLiteral("Die Sperrdatei \"%1\" kann nicht angelegt werden. Bitte prüfen Sie, ob der "
                          "Ordner beschreibbar ist und sein Datenträger Platz hat, und starten Sie veTAK "
                          "dann erneut.")
        .arg(fFileName);
}

QString TSingleInstance::LockFileName() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = TveTAKDBLayer::TempFolder();
    return QDir(folder).filePath(QStringLiteral("veTAKAppMutex.lock"));
}
