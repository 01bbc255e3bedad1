/*
 * Answers an integer SQL function: up to cMaxArgs arguments are read as 64-bit integers and passed
 * to a callback, and its result or NULL is returned to SQLite.
 */
#include "connection/sqlite_integer_function.h"

TSQLiteIntegerFunction::TSQLiteIntegerFunction(TSQLite3Database &aDatabase, const char *aName, int aArgCount,
                                               TCallback aCallback, void *aContext)
    : TSQLiteFunction(aDatabase, aName, aArgCount, cMaxArgs, &Call, "TSQLiteIntegerFunction"),
      fCallback(aCallback), fContext(aContext) {}

void TSQLiteIntegerFunction::Call(sqlite3_context *aContext, int aCount, sqlite3_value **aValues) {
    const auto *self = static_cast<const TSQLiteIntegerFunction *>(Self(aContext));
    // Zero-filled, so slots beyond aCount read as 0; each given argument is converted as
    // sqlite3_value_int64 does.
    std::int64_t args[cMaxArgs] = {};
    for (int i = 0; i < aCount && i < cMaxArgs; ++i)
        args[i] = sqlite3_value_int64(aValues[i]);
    std::int64_t result = 0;
    if (self->fCallback(self->fContext, args, result))
        sqlite3_result_int64(aContext, result);
    else
        sqlite3_result_null(aContext);
}
