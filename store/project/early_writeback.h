#pragma once

#include <QString>

// Starts the write-out of a file's changed pages while a long write goes on,
// without waiting for it: the system otherwise keeps them all in memory until
// the commit syncs the file, and the commit then waits for the whole table.
// Durability stays with the commit; a file that cannot be opened is left to it.
class TEarlyWriteback {
public:
    explicit TEarlyWriteback(const QString &aFilename);
    ~TEarlyWriteback();
    TEarlyWriteback(const TEarlyWriteback &) = delete;
    TEarlyWriteback &operator=(const TEarlyWriteback &) = delete;

    // Hands the pages changed so far to the disk, returning at once.
    void Start() noexcept;

private:
    int fHandle = -1;
};
