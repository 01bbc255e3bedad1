#pragma once

#include "connection/sqlite_function.h"

#include <cstdint>

// An SQL function of integers that the program answers (see TSQLiteFunction).
// The callback is called on the thread that steps the statement; a NULL
// argument reads as 0.
class TSQLiteIntegerFunction : private TSQLiteFunction {
public:
    static constexpr int cMaxArgs = 4;
    // Returns false for a NULL result.
    using TCallback = bool (*)(void *aContext, const std::int64_t *aArgs, std::int64_t &aResult);

    // Raises as TSQLiteFunction does.
    TSQLiteIntegerFunction(TSQLite3Database &aDatabase, const char *aName, int aArgCount, TCallback aCallback,
                           void *aContext);

private:
    static void Call(sqlite3_context *aContext, int aCount, sqlite3_value **aValues);

    TCallback fCallback;
    void *fContext;
};
