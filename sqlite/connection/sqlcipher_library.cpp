/*
 * Loads SQLCipher once, on the first Instance call, under a lock, and keeps it for the life of the
 * program. The constructor opens the library, fills the function table, requires sqlite3_key, and
 * reads the major version through a throwaway in-memory connection; anything below 3 is refused.
 * ApplyKey and ApplyAttachedSettings then key a connection or an attached schema, and under
 * version 4 they put it into version-3 compatibility.
 */
#include "connection/sqlcipher_library.h"

#include "connection/sqlite3_database.h"
#include "connection/sqlite3_exception.h"
#include "statements/sqlite3_resultset.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

// Serializes the first load, so concurrent first callers construct the library only once.
std::mutex gLoadLock;
std::unique_ptr<TSQLCipherLibrary> gLibrary;

} // namespace

const TSQLCipherLibrary &TSQLCipherLibrary::Instance() {
    std::lock_guard lock(gLoadLock);
    if (!gLibrary)
        gLibrary.reset(new TSQLCipherLibrary());
    return *gLibrary;
}

TSQLCipherLibrary::TSQLCipherLibrary() {
    // DEEPBIND: SQLCipher's calls among its own functions must not land in the
    // program's linked SQLite of the same names.
    fHandle.reset(dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND));
    if (!fHandle)
        throw std::runtime_error(std::string("Library \"") + LibraryName +
                                 "\" could not be loaded: " + dlerror());
    QStringList missing;
    // A missing sqlite3_key is added to the list of missing names even when every other function
    // loaded.
    if (!LoadSQLiteApi(fHandle.get(), fApi, &missing) || !fApi.key) {
        if (!fApi.key)
            missing << QStringLiteral("sqlite3_key");
        throw std::runtime_error(std::string("Library \"") + LibraryName + "\" lacks " +
                                 missing.join(QStringLiteral(", ")).toStdString());
    }
    // The probe uses this library's own function table, so the version read is that of the loaded
    // SQLCipher and not of the linked SQLite.
    TSQLite3Database probe(fApi);
    probe.OpenDatabase(QStringLiteral(":memory:"));
    std::unique_ptr<TSQLite3Resultset> version = probe.RunQuery(QStringLiteral("PRAGMA cipher_version"));
    if (version && !version->Eof())
        fMajorVersion = version->Fields(0).AsString().section(QLatin1Char('.'), 0, 0).toInt();
    // The result set is dropped while its connection is still open, before Close.
    version.reset();
    probe.Close();
    if (fMajorVersion < 3)
        throw std::runtime_error(std::string("Library \"") + LibraryName + "\" is not SQLCipher 3 or later");
}

void TSQLCipherLibrary::THandleCloser::operator()(void *aHandle) const {
    dlclose(aHandle);
}

void TSQLCipherLibrary::ApplyKey(TSQLite3Database &aDatabase, const QByteArray &aKey) const {
    aDatabase.CheckConnected();
    const int rc = fApi.key(aDatabase.Handle(), aKey.constData(), int(aKey.size()));
    if (rc != SQLITE_OK)
        throw SQLite3Resultset::ESQLiteException(QStringLiteral("The database could not be keyed"), rc);
    // Version 4 is switched to version-3 settings after keying, so both versions read and write
    // the same files.
    if (fMajorVersion >= 4)
        aDatabase.Execute(QStringLiteral("PRAGMA cipher_compatibility = 3"));
}

void TSQLCipherLibrary::ApplyAttachedSettings(TSQLite3Database &aDatabase, const QString &aSchema) const {
    if (fMajorVersion >= 4)
        aDatabase.Execute(
            QStringLiteral("PRAGMA %1.cipher_compatibility = 3").arg(TSQLite3Database::QuoteName(aSchema)));
}
