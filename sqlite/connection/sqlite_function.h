#pragma once

#include "connection/sqlite_api.h"

#include <string>

class TSQLite3Database;

// The registration shared by the SQL functions that the program answers: the
// function is known to one connection while the object lives, so a statement
// over many rows takes its values from the program in one statement, under
// one frame and its progress handler. Only for connections of the linked
// library (project files), whose functions the callers' frames call.
class TSQLiteFunction {
public:
    TSQLiteFunction(const TSQLiteFunction &) = delete;
    TSQLiteFunction &operator=(const TSQLiteFunction &) = delete;

protected:
    using TCall = void (*)(sqlite3_context *aContext, int aCount, sqlite3_value **aValues);

    // Raises std::logic_error for a closed connection or one of another
    // library, std::invalid_argument for no name or more than aMaxArgs
    // arguments, and the connection's error when SQLite refuses the function.
    // aKind names the class in those messages.
    TSQLiteFunction(TSQLite3Database &aDatabase, const char *aName, int aArgCount, int aMaxArgs, TCall aCall,
                    const char *aKind);
    // Removes the function again; never raises.
    ~TSQLiteFunction();

    // The object a call is for.
    static const TSQLiteFunction *Self(sqlite3_context *aContext);

private:
    const TSQLiteApi &fApi;
    sqlite3 *fHandle;
    std::string fName;
    int fArgCount;
};
