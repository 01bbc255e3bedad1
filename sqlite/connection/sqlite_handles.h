#pragma once

#include "connection/sqlite_api.h"

#include <utility>

// Owns one prepared statement; finalizes it when reset or destroyed.
class TSQLiteStatementHandle {
public:
    TSQLiteStatementHandle() = default;
    TSQLiteStatementHandle(const TSQLiteApi &aApi, sqlite3_stmt *aStmt) : fApi(&aApi), fStmt(aStmt) {}
    TSQLiteStatementHandle(TSQLiteStatementHandle &&aOther) noexcept
        : fApi(aOther.fApi), fStmt(std::exchange(aOther.fStmt, nullptr)) {}
    TSQLiteStatementHandle &operator=(TSQLiteStatementHandle &&aOther) noexcept {
        if (this != &aOther) {
            Reset();
            fApi = aOther.fApi;
            fStmt = std::exchange(aOther.fStmt, nullptr);
        }
        return *this;
    }
    TSQLiteStatementHandle(const TSQLiteStatementHandle &) = delete;
    TSQLiteStatementHandle &operator=(const TSQLiteStatementHandle &) = delete;
    ~TSQLiteStatementHandle() { Reset(); }

    sqlite3_stmt *Get() const { return fStmt; }
    explicit operator bool() const { return fStmt != nullptr; }
    // Finalizes the statement; the result of sqlite3_finalize only repeats the
    // error of the last failed step, which was reported then.
    void Reset() noexcept {
        if (fStmt)
            fApi->finalize(std::exchange(fStmt, nullptr));
    }

private:
    const TSQLiteApi *fApi = nullptr;
    sqlite3_stmt *fStmt = nullptr;
};

// Owns one connection handle; sqlite3_close_v2 always releases it (statements
// still open elsewhere would keep it as a zombie until they are finalized).
class TSQLiteConnectionHandle {
public:
    TSQLiteConnectionHandle() = default;
    TSQLiteConnectionHandle(const TSQLiteConnectionHandle &) = delete;
    TSQLiteConnectionHandle &operator=(const TSQLiteConnectionHandle &) = delete;
    ~TSQLiteConnectionHandle() { Reset(); }

    void Assign(const TSQLiteApi &aApi, sqlite3 *aDb) {
        Reset();
        fApi = &aApi;
        fDb = aDb;
    }
    sqlite3 *Get() const { return fDb; }
    explicit operator bool() const { return fDb != nullptr; }
    int Reset() noexcept { return fDb ? fApi->close_v2(std::exchange(fDb, nullptr)) : SQLITE_OK; }

private:
    const TSQLiteApi *fApi = nullptr;
    sqlite3 *fDb = nullptr;
};
