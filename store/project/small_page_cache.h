#pragma once

#include <QtGlobal>

class TSQLite3Database;

// Holds a connection's page cache small for a stretch of work and hands the
// memory it had back to the system; the connection's own size again when
// left, also on an error.
class TSmallPageCache {
public:
    explicit TSmallPageCache(TSQLite3Database &aDatabase, int aKiB = cSmallCacheKiB);
    ~TSmallPageCache();
    TSmallPageCache(const TSmallPageCache &) = delete;
    TSmallPageCache &operator=(const TSmallPageCache &) = delete;

    // A value of PRAGMA main.<aPragma>, 0 when it gives none.
    static qint64 PragmaValue(TSQLite3Database &aDatabase, const char *aPragma);

    static constexpr int cSmallCacheKiB = 4096;

private:
    TSQLite3Database &fDatabase;
    qint64 fSize = 0;
};
