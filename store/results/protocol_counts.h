#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

class TSQLite3Database;

// The duplicates of one pair of pools: the heads in pool headPool, each
// counted once per pool its members are in, and those members. A pool of no
// value (NULL) is empty.
struct TProtocolPoolPair {
    std::optional<QString> headPool;
    std::optional<QString> memberPool;
    qint64 heads = 0;
    qint64 members = 0;
};

// The figures of the match protocol: the distinct head ids above 0, the
// members of a head that are no head themselves, and the pool pairs ordered
// by head pool, then member pool, as SQLite orders the pools' texts.
struct TProtocolCounts {
    qint64 headCount = 0;
    qint64 dubCount = 0;
    std::vector<TProtocolPoolPair> poolPairs;
};

// The figures read in one pass over the rows' ids, pools and head ids (the
// head-id index holds them all) and one count by SQL, on a second connection
// beside that pass while no transaction is open. Empty when a head id
// is no whole number, a pool no text, there are more than 64 pools, or the
// file keeps its texts in another encoding than UTF-16LE: then only SQL
// compares them as SQL does.
std::optional<TProtocolCounts> ReadProtocolCounts(TSQLite3Database &aDatabase);
