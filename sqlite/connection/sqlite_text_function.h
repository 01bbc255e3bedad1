#pragma once

#include "connection/sqlite_function.h"

#include <QString>
#include <QStringView>

// An SQL function of texts that the program answers (see TSQLiteFunction).
// The callback is called on the thread that steps the statement; a NULL
// argument reads as empty text, and the views live for the call only.
class TSQLiteTextFunction : private TSQLiteFunction {
public:
    static constexpr int cMaxArgs = 4;
    // Returns false for a NULL result.
    using TCallback = bool (*)(void *aContext, const QStringView *aArgs, QString &aResult);

    // Raises as TSQLiteFunction does.
    TSQLiteTextFunction(TSQLite3Database &aDatabase, const char *aName, int aArgCount, TCallback aCallback,
                        void *aContext);

private:
    static void Call(sqlite3_context *aContext, int aCount, sqlite3_value **aValues);

    TCallback fCallback;
    void *fContext;
};
