#pragma once

#include <sqlite3.h>

#include <QStringList>

// The SQLite functions the access layer calls, as one table of pointers. The
// same classes then drive the linked libsqlite3 (project files, sort databases)
// and SQLCipher loaded at run time (the projects database): the two libraries
// export the same names, so SQLCipher can never be linked beside SQLite.
//
// A table must outlive every TSQLite3Database that uses it (and the library it
// points into must stay loaded as long).
struct TSQLiteApi {
    int (*open16)(const void *aFilename, sqlite3 **aDb) = nullptr;
    int (*close_v2)(sqlite3 *aDb) = nullptr;
    int (*busy_timeout)(sqlite3 *aDb, int aMilliseconds) = nullptr;
    const char *(*errmsg)(sqlite3 *aDb) = nullptr;
    const char *(*errstr)(int aCode) = nullptr;
    int (*extended_errcode)(sqlite3 *aDb) = nullptr;
    int (*prepare16_v2)(sqlite3 *aDb, const void *aSQL, int aBytes, sqlite3_stmt **aStmt,
                        const void **aTail) = nullptr;
    int (*step)(sqlite3_stmt *aStmt) = nullptr;
    int (*reset)(sqlite3_stmt *aStmt) = nullptr;
    int (*finalize)(sqlite3_stmt *aStmt) = nullptr;
    int (*changes)(sqlite3 *aDb) = nullptr;
    int (*total_changes)(sqlite3 *aDb) = nullptr;
    sqlite3_int64 (*last_insert_rowid)(sqlite3 *aDb) = nullptr;
    void (*progress_handler)(sqlite3 *aDb, int aInstructions, int (*aCallback)(void *),
                             void *aContext) = nullptr;
    void (*interrupt)(sqlite3 *aDb) = nullptr;
    void *(*commit_hook)(sqlite3 *aDb, int (*aCallback)(void *), void *aContext) = nullptr;
    void *(*rollback_hook)(sqlite3 *aDb, void (*aCallback)(void *), void *aContext) = nullptr;
    int (*threadsafe)() = nullptr;
    int (*get_autocommit)(sqlite3 *aDb) = nullptr;
    int (*column_count)(sqlite3_stmt *aStmt) = nullptr;
    const void *(*column_name16)(sqlite3_stmt *aStmt, int aColumn) = nullptr;
    const void *(*column_decltype16)(sqlite3_stmt *aStmt, int aColumn) = nullptr;
    int (*column_type)(sqlite3_stmt *aStmt, int aColumn) = nullptr;
    sqlite3_int64 (*column_int64)(sqlite3_stmt *aStmt, int aColumn) = nullptr;
    double (*column_double)(sqlite3_stmt *aStmt, int aColumn) = nullptr;
    const void *(*column_text16)(sqlite3_stmt *aStmt, int aColumn) = nullptr;
    int (*column_bytes16)(sqlite3_stmt *aStmt, int aColumn) = nullptr;
    // A column's value, to be read with the value functions below while the
    // connection's lock is held.
    sqlite3_value *(*column_value)(sqlite3_stmt *aStmt, int aColumn) = nullptr;
    int (*value_type)(sqlite3_value *aValue) = nullptr;
    const void *(*value_blob)(sqlite3_value *aValue) = nullptr;
    int (*value_bytes)(sqlite3_value *aValue) = nullptr;
    int (*bind_parameter_count)(sqlite3_stmt *aStmt) = nullptr;
    const char *(*bind_parameter_name)(sqlite3_stmt *aStmt, int aIndex) = nullptr;
    int (*bind_int64)(sqlite3_stmt *aStmt, int aIndex, sqlite3_int64 aValue) = nullptr;
    int (*bind_double)(sqlite3_stmt *aStmt, int aIndex, double aValue) = nullptr;
    int (*bind_text16)(sqlite3_stmt *aStmt, int aIndex, const void *aText, int aBytes,
                       void (*aDestructor)(void *)) = nullptr;
    int (*bind_null)(sqlite3_stmt *aStmt, int aIndex) = nullptr;
    int (*clear_bindings)(sqlite3_stmt *aStmt) = nullptr;
    int (*create_function_v2)(sqlite3 *aDb, const char *aName, int aArgs, int aTextRep, void *aContext,
                              void (*aFunc)(sqlite3_context *, int, sqlite3_value **),
                              void (*aStep)(sqlite3_context *, int, sqlite3_value **),
                              void (*aFinal)(sqlite3_context *), void (*aDestroy)(void *)) = nullptr;
    const char *(*libversion)() = nullptr;
    sqlite3_mutex *(*db_mutex)(sqlite3 *aDb) = nullptr;
    void (*mutex_enter)(sqlite3_mutex *aMutex) = nullptr;
    void (*mutex_leave)(sqlite3_mutex *aMutex) = nullptr;
    // Optional: tables whose rows the program hands over (virtual tables).
    int (*create_module_v2)(sqlite3 *aDb, const char *aName, const sqlite3_module *aModule, void *aContext,
                            void (*aDestroy)(void *)) = nullptr;
    int (*declare_vtab)(sqlite3 *aDb, const char *aSQL) = nullptr;
    void (*result_text16)(sqlite3_context *aContext, const void *aText, int aBytes,
                          void (*aDestructor)(void *)) = nullptr;
    void (*result_int64)(sqlite3_context *aContext, sqlite3_int64 aValue) = nullptr;
    void (*result_double)(sqlite3_context *aContext, double aValue) = nullptr;
    void (*result_null)(sqlite3_context *aContext) = nullptr;
    // Optional: SQLCipher's sqlite3_key; stays null for the plain library.
    int (*key)(sqlite3 *aDb, const void *aKey, int aBytes) = nullptr;
};

// Holds the connection's own lock (null in single-thread builds) for a run of
// calls: each column read then only re-enters it instead of taking it afresh.
class TSQLiteConnectionLock {
public:
    TSQLiteConnectionLock(const TSQLiteApi &aApi, sqlite3 *aDb) : fApi(aApi), fMutex(aApi.db_mutex(aDb)) {
        if (fMutex)
            fApi.mutex_enter(fMutex);
    }
    ~TSQLiteConnectionLock() {
        if (fMutex)
            fApi.mutex_leave(fMutex);
    }
    TSQLiteConnectionLock(const TSQLiteConnectionLock &) = delete;
    TSQLiteConnectionLock &operator=(const TSQLiteConnectionLock &) = delete;

private:
    const TSQLiteApi &fApi;
    sqlite3_mutex *fMutex;
};

// The table bound to the libsqlite3 this program is linked with.
const TSQLiteApi &LinkedSQLiteApi();

// Fills aApi by dlsym from a library opened with dlopen (for example
// libsqlcipher.so.0). Returns false when a required function is missing; the
// missing names then go to aMissing. `key` is looked up but not required.
bool LoadSQLiteApi(void *aLibrary, TSQLiteApi &aApi, QStringList *aMissing = nullptr);
