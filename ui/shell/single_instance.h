#pragma once

// One running program per user: a lock file held for the whole run. A lock
// left by a process that no longer runs is taken over; a live owner keeps it
// however old the file is.

#include <QLockFile>
#include <QString>

class TSingleInstance {
public:
    static constexpr const char *RefusalText =
        "Es läuft schon ein Instanze von veTAK, das Programm wird beendet!";

    TSingleInstance();
    // True when this process now holds the lock; returns at once.
    bool TryAcquire();
    // Why TryAcquire failed: another running program, or a lock file that
    // cannot be written at all (a write-protected folder, a full disk), where
    // no other program is to blame.
    QString RefusalReason() const;
    // veTAKAppMutex.lock in $XDG_RUNTIME_DIR, else in the temporary folder.
    static QString LockFileName();

private:
    QString fFileName;
    QLockFile fLock;
};
