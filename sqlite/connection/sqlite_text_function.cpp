/*
 * Bridges an SQL function to a C++ callback over UTF-16 text. Call recovers the instance, turns up
 * to cMaxArgs arguments into views over SQLite's UTF-16 buffers, and passes them with the stored
 * context pointer to the callback. A true result becomes text and a false one becomes NULL.
 */
#include "connection/sqlite_text_function.h"

TSQLiteTextFunction::TSQLiteTextFunction(TSQLite3Database &aDatabase, const char *aName, int aArgCount,
                                         TCallback aCallback, void *aContext)
    : TSQLiteFunction(aDatabase, aName, aArgCount, cMaxArgs, &Call, "TSQLiteTextFunction"),
      fCallback(aCallback), fContext(aContext) {}

void TSQLiteTextFunction::Call(sqlite3_context *aContext, int aCount, sqlite3_value **aValues) {
    const auto *self = static_cast<const TSQLiteTextFunction *>(Self(aContext));
    // Slots past aCount, and those whose text pointer is null, stay default empty views.
    QStringView args[cMaxArgs];
    for (int i = 0; i < aCount && i < cMaxArgs; ++i) {
        // The text first, then its length: the conversion to UTF-16 may change it.
        const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(aValues[i]));
        if (text)
            args[i] = QStringView(text, sqlite3_value_bytes16(aValues[i]) / 2);
    }
    QString result;
    // SQLITE_TRANSIENT makes SQLite copy the text, since result is a local that ends with this
    // call.
    if (self->fCallback(self->fContext, args, result))
        sqlite3_result_text16(aContext, result.utf16(), int(result.size() * 2), SQLITE_TRANSIENT);
    else
        sqlite3_result_null(aContext);
}
