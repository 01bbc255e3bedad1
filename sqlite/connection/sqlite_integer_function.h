#pragma once

#include "connection/sqlite_api.h"

#include <cstdint>
#include <string>

class TSQLite3Database;

// An SQL function of integers that the program answers, known to one
// connection while this object lives: statements that run over many rows
// then take their values from the program in one statement instead of one
// statement per row. The callback is called on the thread that steps the
// statement; a NULL argument reads as 0. Only for connections of the linked
// library (project files), whose functions the callback's frame calls.
class TSQLiteIntegerFunction {
public:
    static constexpr int cMaxArgs = 4;
    // Returns false for a NULL result.
    using TCallback = bool (*)(void *aContext, const std::int64_t *aArgs, std::int64_t &aResult);

    // Raises std::logic_error for a closed connection or one of another
    // library, and the connection's error when SQLite refuses the function.
    TSQLiteIntegerFunction(TSQLite3Database &aDatabase, const char *aName, int aArgCount, TCallback aCallback,
                           void *aContext);
    // Removes the function again; never raises.
    ~TSQLiteIntegerFunction();
    TSQLiteIntegerFunction(const TSQLiteIntegerFunction &) = delete;
    TSQLiteIntegerFunction &operator=(const TSQLiteIntegerFunction &) = delete;

private:
    static void Call(sqlite3_context *aContext, int aCount, sqlite3_value **aValues);

    const TSQLiteApi &fApi;
    sqlite3 *fHandle;
    std::string fName;
    int fArgCount;
    TCallback fCallback;
    void *fContext;
};
