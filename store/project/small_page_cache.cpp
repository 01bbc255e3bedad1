/*
 * Shrinks a connection's page cache while the object lives. The constructor saves the current
 * cache_size, sets a negative size, which SQLite reads as KiB, and trims the heap. The destructor
 * writes the saved size back and swallows any failure.
 */
#include "project/small_page_cache.h"

#include "connection/sqlite3_database.h"
#include "statements/sqlite3_resultset.h"

#include <malloc.h>

#include <memory>

TSmallPageCache::TSmallPageCache(TSQLite3Database &aDatabase, int aKiB)
    : fDatabase(aDatabase), fSize(PragmaValue(aDatabase, "cache_size")) {
    fDatabase.Execute(QStringLiteral("PRAGMA main.cache_size = -%1;").arg(aKiB));
    malloc_trim(0);
}

TSmallPageCache::~TSmallPageCache() {
    try {
        fDatabase.Execute(QStringLiteral("PRAGMA main.cache_size = %1;").arg(fSize));
    } catch (...) {
        // The work's own outcome matters more than the cache's size.
    }
}

qint64 TSmallPageCache::PragmaValue(TSQLite3Database &aDatabase, const char *aPragma) {
    const std::unique_ptr<TSQLite3Resultset> result =
        aDatabase.RunQuery(QStringLiteral("PRAGMA main.") + QLatin1String(aPragma));
    // No result or no row gives 0.
    return result && !result->Eof() ? result->GetField(0).AsInteger() : 0;
}
