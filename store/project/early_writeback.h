#pragma once

#include <QString>

// Starts the write-out of a file's changed pages while a long write goes on,
// without waiting for it: the system otherwise keeps them all in memory until
// the commit syncs the file, and the commit then waits for the whole table.
// Durability stays with the commit; a file whose handle is not found is left to it.
class TEarlyWriteback {
public:
    // aFilename must be open in this process (the project's connection).
    explicit TEarlyWriteback(const QString &aFilename);

    // Hands the pages changed so far to the disk, returning at once.
    void Start() const noexcept;

private:
    // Borrowed from the connection, never opened or closed here: closing any
    // handle of the file would drop the locks the connection holds on it.
    int fHandle = -1;
};
