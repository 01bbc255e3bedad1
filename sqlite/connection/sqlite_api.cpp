/*
 * Builds TSQLiteApi tables in two ways: from the functions this program is linked with, or by
 * dlsym from a library opened at run time. The linked table is made once and handed out by
 * reference, so its address identifies connections of the linked library. A loaded table either
 * has every required function or is left all null, and the required names that were not found are
 * collected for the caller.
 */
#include "connection/sqlite_api.h"

#include <dlfcn.h>

namespace {

// Assigns every field but key, which stays null, so the linked table never offers sqlite3_key.
TSQLiteApi MakeLinkedApi() {
    TSQLiteApi api;
    api.create_module_v2 = sqlite3_create_module_v2;
    api.declare_vtab = sqlite3_declare_vtab;
    api.result_text16 = sqlite3_result_text16;
    api.result_int64 = sqlite3_result_int64;
    api.result_double = sqlite3_result_double;
    api.result_null = sqlite3_result_null;
    api.open16 = sqlite3_open16;
    api.close_v2 = sqlite3_close_v2;
    api.busy_timeout = sqlite3_busy_timeout;
    api.errmsg = sqlite3_errmsg;
    api.errstr = sqlite3_errstr;
    api.extended_errcode = sqlite3_extended_errcode;
    api.prepare16_v2 = sqlite3_prepare16_v2;
    api.step = sqlite3_step;
    api.reset = sqlite3_reset;
    api.finalize = sqlite3_finalize;
    api.changes = sqlite3_changes;
    api.total_changes = sqlite3_total_changes;
    api.last_insert_rowid = sqlite3_last_insert_rowid;
    api.progress_handler = sqlite3_progress_handler;
    api.interrupt = sqlite3_interrupt;
    api.commit_hook = sqlite3_commit_hook;
    api.rollback_hook = sqlite3_rollback_hook;
    api.threadsafe = sqlite3_threadsafe;
    api.get_autocommit = sqlite3_get_autocommit;
    api.column_count = sqlite3_column_count;
    api.column_name16 = sqlite3_column_name16;
    api.column_decltype16 = sqlite3_column_decltype16;
    api.column_type = sqlite3_column_type;
    api.column_int64 = sqlite3_column_int64;
    api.column_double = sqlite3_column_double;
    api.column_text16 = sqlite3_column_text16;
    api.column_bytes16 = sqlite3_column_bytes16;
    api.column_value = sqlite3_column_value;
    api.value_type = sqlite3_value_type;
    api.value_blob = sqlite3_value_blob;
    api.value_bytes = sqlite3_value_bytes;
    api.bind_parameter_count = sqlite3_bind_parameter_count;
    api.bind_parameter_name = sqlite3_bind_parameter_name;
    api.bind_int64 = sqlite3_bind_int64;
    api.bind_double = sqlite3_bind_double;
    api.bind_text16 = sqlite3_bind_text16;
    api.bind_null = sqlite3_bind_null;
    api.clear_bindings = sqlite3_clear_bindings;
    api.create_function_v2 = sqlite3_create_function_v2;
    api.libversion = sqlite3_libversion;
    api.db_mutex = sqlite3_db_mutex;
    api.mutex_enter = sqlite3_mutex_enter;
    api.mutex_leave = sqlite3_mutex_leave;
    return api;
}

// Looks up one symbol and stores it, null when it is absent. Only a missing required symbol clears
// aComplete and is reported; a missing optional one just leaves its field null.
template <typename F>
void Bind(void *aLibrary, F &aTarget, const char *aName, bool aRequired, QStringList *aMissing,
          bool &aComplete) {
    // dlsym hands out an object pointer; POSIX guarantees it converts to a function pointer.
    void *symbol = dlsym(aLibrary, aName);
    aTarget = reinterpret_cast<F>(symbol);
    if (!symbol && aRequired) {
        aComplete = false;
        if (aMissing)
            aMissing->append(QString::fromLatin1(aName));
    }
}

} // namespace

const TSQLiteApi &LinkedSQLiteApi() {
    // A function-local static is built once on first use, even when first calls run concurrently,
    // and keeps one address for the life of the program.
    static const TSQLiteApi api = MakeLinkedApi();
    return api;
}

bool LoadSQLiteApi(void *aLibrary, TSQLiteApi &aApi, QStringList *aMissing) {
    // Cleared first so that no pointer from an earlier table survives a failed load.
    aApi = TSQLiteApi();
    // A null handle, as dlopen returns on failure, is reported as "(library)" instead of a symbol
    // name.
    if (!aLibrary) {
        if (aMissing)
            aMissing->append(QStringLiteral("(library)"));
        return false;
    }
    bool complete = true;
// Stringizes the field into the exported name, so open16 looks up "sqlite3_open16". A field name
// must therefore match its symbol exactly.
#define VETAK_BIND(field, required)                                                                          \
    Bind(aLibrary, aApi.field, "sqlite3_" #field, required, aMissing, complete)
    // Every lookup runs even after a failure, so aMissing lists all the absent required names at
    // once, not only the first.
    VETAK_BIND(open16, true);
    VETAK_BIND(close_v2, true);
    VETAK_BIND(busy_timeout, true);
    VETAK_BIND(errmsg, true);
    VETAK_BIND(errstr, true);
    VETAK_BIND(extended_errcode, true);
    VETAK_BIND(prepare16_v2, true);
    VETAK_BIND(step, true);
    VETAK_BIND(reset, true);
    VETAK_BIND(finalize, true);
    VETAK_BIND(changes, true);
    VETAK_BIND(total_changes, true);
    VETAK_BIND(last_insert_rowid, true);
    VETAK_BIND(progress_handler, true);
    VETAK_BIND(interrupt, true);
    VETAK_BIND(commit_hook, true);
    VETAK_BIND(rollback_hook, true);
    VETAK_BIND(threadsafe, true);
    VETAK_BIND(get_autocommit, true);
    VETAK_BIND(column_count, true);
    VETAK_BIND(column_name16, true);
    VETAK_BIND(column_decltype16, true);
    VETAK_BIND(column_type, true);
    VETAK_BIND(column_int64, true);
    VETAK_BIND(column_double, true);
    VETAK_BIND(column_text16, true);
    VETAK_BIND(column_bytes16, true);
    VETAK_BIND(column_value, true);
    VETAK_BIND(value_type, true);
    VETAK_BIND(value_blob, true);
    VETAK_BIND(value_bytes, true);
    VETAK_BIND(bind_parameter_count, true);
    VETAK_BIND(bind_parameter_name, true);
    VETAK_BIND(bind_int64, true);
    VETAK_BIND(bind_double, true);
    VETAK_BIND(bind_text16, true);
    VETAK_BIND(bind_null, true);
    VETAK_BIND(clear_bindings, true);
    // The function and virtual-table entries are optional, so a library without them still loads.
    // Callers must check these fields for null.
    VETAK_BIND(create_function_v2, false);
    VETAK_BIND(libversion, true);
    VETAK_BIND(db_mutex, true);
    VETAK_BIND(mutex_enter, true);
    VETAK_BIND(mutex_leave, true);
    VETAK_BIND(create_module_v2, false);
    VETAK_BIND(declare_vtab, false);
    VETAK_BIND(result_text16, false);
    VETAK_BIND(result_int64, false);
    VETAK_BIND(result_double, false);
    VETAK_BIND(result_null, false);
    // Found only in a library that exports sqlite3_key; its absence never fails the load.
    VETAK_BIND(key, false);
#undef VETAK_BIND
    // An incomplete table is wiped so that no caller can use part of it. The false result and
    // aMissing tell why.
    if (!complete)
        aApi = TSQLiteApi();
    return complete;
}
