/*
 * Computes, per SQL call, a 64-bit integer whose bit i is set when argument i is a text holding a
 * UTF-16 code unit inside the range given at construction. Call recovers the instance from the
 * SQLite context, skips non-text arguments and any past cMaxArgs, and scans each text in SQLite's
 * own buffer.
 */
#include "connection/sqlite_range_text_mask.h"

#include <algorithm>

TSQLiteRangeTextMask::TSQLiteRangeTextMask(TSQLite3Database &aDatabase, const char *aName, int aArgCount,
                                           char16_t aFirst, char16_t aLast)
    : TSQLiteFunction(aDatabase, aName, aArgCount, cMaxArgs, &Call, "TSQLiteRangeTextMask"), fFirst(aFirst),
      fLast(aLast) {}

void TSQLiteRangeTextMask::Call(sqlite3_context *aContext, int aCount, sqlite3_value **aValues) {
    const auto *self = static_cast<const TSQLiteRangeTextMask *>(Self(aContext));
    sqlite3_int64 mask = 0;
    for (int i = 0; i < aCount && i < cMaxArgs; ++i) {
        if (sqlite3_value_type(aValues[i]) != SQLITE_TEXT)
            continue;
        // The text first, then its length: the conversion to UTF-16 may change it.
        const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(aValues[i]));
        const int units = sqlite3_value_bytes16(aValues[i]) / 2;
        if (text && std::any_of(text, text + units,
                                [self](char16_t c) { return c >= self->fFirst && c <= self->fLast; }))
            mask |= sqlite3_int64(1) << i;
    }
    sqlite3_result_int64(aContext, mask);
}
