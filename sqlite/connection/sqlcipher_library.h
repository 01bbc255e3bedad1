#pragma once

// SQLCipher for the encrypted projects database. It exports the same names as
// the linked SQLite, so it is never linked: it is loaded at run time with its
// own symbol scope and driven through the access layer's function table.

#include "connection/sqlite_api.h"

#include <QString>

#include <memory>

class TSQLite3Database;

class TSQLCipherLibrary {
public:
    static constexpr const char *LibraryName = "libsqlcipher.so.0";

    // Loaded at the first call and kept until the program ends. Raises
    // std::runtime_error when the library is missing or lacks a function.
    static const TSQLCipherLibrary &Instance();

    TSQLCipherLibrary(const TSQLCipherLibrary &) = delete;
    TSQLCipherLibrary &operator=(const TSQLCipherLibrary &) = delete;

    const TSQLiteApi &Api() const { return fApi; }
    // 3 or 4 (from PRAGMA cipher_version).
    int MajorVersion() const { return fMajorVersion; }

    // Keys a freshly opened connection: SQLCipher 4 reads and writes the
    // files of SQLCipher 3, so both versions share one file format.
    void ApplyKey(TSQLite3Database &aDatabase, const QByteArray &aKey) const;
    // The same settings for a database attached under aSchema with its key.
    void ApplyAttachedSettings(TSQLite3Database &aDatabase, const QString &aSchema) const;

private:
    TSQLCipherLibrary();

    struct THandleCloser {
        void operator()(void *aHandle) const;
    };
    std::unique_ptr<void, THandleCloser> fHandle;
    TSQLiteApi fApi;
    int fMajorVersion = 0;
};
