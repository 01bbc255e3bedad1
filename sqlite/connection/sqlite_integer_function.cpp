#include "connection/sqlite_integer_function.h"

#include "connection/sqlite3_database.h"
#include "connection/sqlite3_exception.h"

#include <stdexcept>

TSQLiteIntegerFunction::TSQLiteIntegerFunction(TSQLite3Database &aDatabase, const char *aName, int aArgCount,
                                               TCallback aCallback, void *aContext)
    : fApi(aDatabase.Api()), fHandle(aDatabase.Handle()), fName(aName ? aName : ""), fArgCount(aArgCount),
      fCallback(aCallback), fContext(aContext) {
    if (!fHandle)
        throw std::logic_error("TSQLiteIntegerFunction: the connection is not open");
    if (&fApi != &LinkedSQLiteApi())
        throw std::logic_error("TSQLiteIntegerFunction: only for connections of the linked SQLite library");
    if (fName.empty())
        throw std::invalid_argument("TSQLiteIntegerFunction: the function needs a name");
    if (aArgCount < 0 || aArgCount > cMaxArgs)
        throw std::invalid_argument("TSQLiteIntegerFunction: unsupported number of arguments");
    // Not deterministic: the answers are the program's and change between runs.
    const int rc = fApi.create_function_v2(fHandle, fName.c_str(), fArgCount, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                           this, &Call, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw SQLite3::ESQLiteException::CreateDB(fApi, fHandle, rc);
}

TSQLiteIntegerFunction::~TSQLiteIntegerFunction() {
    fApi.create_function_v2(fHandle, fName.c_str(), fArgCount, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                            nullptr, nullptr, nullptr, nullptr);
}

void TSQLiteIntegerFunction::Call(sqlite3_context *aContext, int aCount, sqlite3_value **aValues) {
    const auto *self = static_cast<const TSQLiteIntegerFunction *>(sqlite3_user_data(aContext));
    std::int64_t args[cMaxArgs] = {};
    for (int i = 0; i < aCount && i < cMaxArgs; ++i)
        args[i] = sqlite3_value_int64(aValues[i]);
    std::int64_t result = 0;
    if (self->fCallback(self->fContext, args, result))
        sqlite3_result_int64(aContext, result);
    else
        sqlite3_result_null(aContext);
}
