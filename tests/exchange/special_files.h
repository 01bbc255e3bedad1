#pragma once

#include <QString>

// Files that are no regular files, for the tests of what a source refuses.
enum class TSpecialFile {
    Fifo,       // a named pipe: opening it waits for a writer
    DeviceLink, // a link to /dev/zero: reading it never ends
    Folder,
    Socket,
};

// Makes aKind at aPath; false when the system refused.
bool MakeSpecialFile(TSpecialFile aKind, const QString &aPath);

// What a source tells of aPath, made as aKind, when it refuses it.
QString SpecialFileRefusal(TSpecialFile aKind, const QString &aPath);

// Ends the program after aSeconds with a message: a test that opens a FIFO or
// reads a device without end fails instead of hanging.
class HangGuard {
public:
    explicit HangGuard(unsigned aSeconds);
    ~HangGuard();
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;
};
