#pragma once

#include "connection/sqlite_function.h"

#include <QString>
#include <QStringView>

// An SQL function of one value that the program answers only for a text
// holding a character of a range (see TSQLiteFunction); every other value,
// NULL and numbers too, is its own result. The text is looked at in UTF-16,
// the encoding of project files, without a copy: a sort key that changes few
// rows costs the others no conversion and no call into the program.
class TSQLiteRangeTextFunction : private TSQLiteFunction {
public:
    // The view lives for the call only. Returns false for a NULL result.
    using TCallback = bool (*)(void *aContext, QStringView aText, QString &aResult);

    // Raises as TSQLiteFunction does.
    TSQLiteRangeTextFunction(TSQLite3Database &aDatabase, const char *aName, char16_t aFirst, char16_t aLast,
                             TCallback aCallback, void *aContext);

private:
    static void Call(sqlite3_context *aContext, int aCount, sqlite3_value **aValues);

    char16_t fFirst;
    char16_t fLast;
    TCallback fCallback;
    void *fContext;
};
