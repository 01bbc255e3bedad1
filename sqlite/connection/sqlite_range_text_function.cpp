/*
 * Answers a one-argument SQL function that hands a text to the callback only when one of its
 * UTF-16 units lies in [fFirst, fLast]. Every other value is returned unchanged.
 */
#include "connection/sqlite_range_text_function.h"

#include <algorithm>

TSQLiteRangeTextFunction::TSQLiteRangeTextFunction(TSQLite3Database &aDatabase, const char *aName,
                                                   char16_t aFirst, char16_t aLast, TCallback aCallback,
                                                   void *aContext)
    : TSQLiteFunction(aDatabase, aName, 1, 1, &Call, "TSQLiteRangeTextFunction"), fFirst(aFirst),
      fLast(aLast), fCallback(aCallback), fContext(aContext) {}

void TSQLiteRangeTextFunction::Call(sqlite3_context *aContext, int, sqlite3_value **aValues) {
    const auto *self = static_cast<const TSQLiteRangeTextFunction *>(Self(aContext));
    sqlite3_value *value = aValues[0];
    if (sqlite3_value_type(value) != SQLITE_TEXT) {
        sqlite3_result_value(aContext, value);
        return;
    }
    // The text first, then its length: the conversion to UTF-16 may change it.
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(value));
    const int units = sqlite3_value_bytes16(value) / 2;
    // A null pointer, as on a failed conversion, or no unit in range returns the value itself. For
    // example, with the range 'A'..'Z', "abc" (6 bytes, 3 units) skips the callback.
    if (!text || std::none_of(text, text + units,
                              [self](char16_t c) { return c >= self->fFirst && c <= self->fLast; })) {
        sqlite3_result_value(aContext, value);
        return;
    }
    QString result;
    if (self->fCallback(self->fContext, QStringView(text, units), result))
        sqlite3_result_text16(aContext, result.utf16(), int(result.size() * 2), SQLITE_TRANSIENT);
    else
        sqlite3_result_null(aContext);
}
