/*
 * Registers one of the program's SQL functions on one connection for the object's lifetime and
 * unregisters it on destruction. Before registering, it checks the connection, the name and the
 * argument count. The object itself is SQLite's user data, which Self gets back inside a call.
 */
#include "connection/sqlite_function.h"

#include "connection/sqlite3_database.h"
#include "connection/sqlite3_exception.h"

#include <stdexcept>

TSQLiteFunction::TSQLiteFunction(TSQLite3Database &aDatabase, const char *aName, int aArgCount, int aMaxArgs,
                                 TCall aCall, const char *aKind)
    : fApi(aDatabase.Api()), fHandle(aDatabase.Handle()), fName(aName ? aName : ""), fArgCount(aArgCount) {
    const std::string kind = aKind;
    if (!fHandle)
        throw std::logic_error(kind + ": the connection is not open");
    // Compared by address with the linked table, because the calls made inside a function, such as
    // the one in Self, go straight to the linked library.
    if (&fApi != &LinkedSQLiteApi())
        throw std::logic_error(kind + ": only for connections of the linked SQLite library");
    if (fName.empty())
        throw std::invalid_argument(kind + ": the function needs a name");
    if (aArgCount < 0 || aArgCount > aMaxArgs)
        throw std::invalid_argument(kind + ": unsupported number of arguments");
    // Not deterministic: the answers are the program's and change between runs.
    const int rc = fApi.create_function_v2(fHandle, fName.c_str(), fArgCount, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                           this, aCall, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw SQLite3::ESQLiteException::CreateDB(fApi, fHandle, rc);
}

TSQLiteFunction::~TSQLiteFunction() {
    // Registering the same name and argument count with null callbacks removes the function. The
    // result is ignored, so the destructor cannot raise.
    fApi.create_function_v2(fHandle, fName.c_str(), fArgCount, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                            nullptr, nullptr, nullptr, nullptr);
}

const TSQLiteFunction *TSQLiteFunction::Self(sqlite3_context *aContext) {
    return static_cast<const TSQLiteFunction *>(sqlite3_user_data(aContext));
}
