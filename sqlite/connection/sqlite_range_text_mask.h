#pragma once

#include "connection/sqlite_function.h"

// An SQL function of up to cMaxArgs values whose result has bit i set when
// argument i is a text holding a character of a range (see TSQLiteFunction):
// one call per row tells which columns hold such text, looking at each text
// in UTF-16, the encoding of project files, without a copy.
class TSQLiteRangeTextMask : private TSQLiteFunction {
public:
    static constexpr int cMaxArgs = 16;

    // Raises as TSQLiteFunction does.
    TSQLiteRangeTextMask(TSQLite3Database &aDatabase, const char *aName, int aArgCount, char16_t aFirst,
                         char16_t aLast);

private:
    static void Call(sqlite3_context *aContext, int aCount, sqlite3_value **aValues);

    char16_t fFirst;
    char16_t fLast;
};
