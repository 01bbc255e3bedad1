#include "results/protocol_counts.h"

#include "connection/sqlite3_database.h"
#include "connection/sqlite_api.h"
#include "statements/sqlite3_resultset.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <bit>
#include <future>
#include <tuple>
#include <utility>

namespace {

constexpr std::size_t cMaxPools = 64;

// Id, pool and head id of every row: the index on the head id holds all
// three, so the rows themselves need not be read; in no particular order.
const QString cRowsQuery = QStringLiteral("SELECT _VT_ID_, _VT_TABLEID_, _VT_DUBHEADID_ FROM TABLE01");
// The members that are no head themselves need the duplicate flag of each
// row, which only the rows hold: SQLite counts them in its own pass.
const QString cMemberCountQuery = QStringLiteral(
    "SELECT SUM(CASE WHEN (IFNULL(_VT_HASDUPLICATES_, 0) = 0) AND (IFNULL(_VT_DUBHEADID_, 0) <> 0) "
    "THEN 1 ELSE 0 END) FROM TABLE01 WHERE (IFNULL(_VT_DUBHEADID_, IFNULL(_VT_DUBHEADID_, 0)) > 0)");

// SQLite's BINARY order of two texts of a UTF-16LE file: their bytes in file
// order, then the shorter first; an empty pool before every text.
bool PoolLess(const std::optional<QString> &aLeft, const std::optional<QString> &aRight) {
    if (!aLeft || !aRight)
        return !aLeft && aRight;
    const qsizetype common = std::min(aLeft->size(), aRight->size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t left = aLeft->at(i).unicode();
        const char16_t right = aRight->at(i).unicode();
        if (left == right)
            continue;
        const int lowLeft = left & 0xFF;
        const int lowRight = right & 0xFF;
        if (lowLeft != lowRight)
            return lowLeft < lowRight;
        return (left >> 8) < (right >> 8);
    }
    return aLeft->size() < aRight->size();
}

// The rows' positions by id: a table over the ids' range when they lie
// close together (as AUTOINCREMENT gives them), else a search in the ids
// sorted with their pools.
class TRowPositions {
public:
    TRowPositions(std::vector<qint64> &aIds, std::vector<quint8> &aPools) : fIds(aIds) {
        if (aIds.empty())
            return;
        const auto [low, high] = std::minmax_element(aIds.begin(), aIds.end());
        fFirst = *low;
        const quint64 span = quint64(*high) - quint64(*low) + 1;
        if (span <= 4 * quint64(aIds.size()) + 1024) {
            fTable.assign(std::size_t(span), -1);
            for (std::size_t i = 0; i < aIds.size(); ++i)
                fTable[std::size_t(aIds[i] - fFirst)] = qint32(i);
            return;
        }
        std::vector<std::pair<qint64, quint8>> rows(aIds.size());
        for (std::size_t i = 0; i < aIds.size(); ++i)
            rows[i] = {aIds[i], aPools[i]};
        std::sort(rows.begin(), rows.end());
        for (std::size_t i = 0; i < rows.size(); ++i)
            std::tie(aIds[i], aPools[i]) = rows[i];
    }
    bool InRange(qint64 aId) const {
        return !fTable.empty() && aId >= fFirst && quint64(aId) - quint64(fFirst) < fTable.size();
    }
    // The place of aId in the table (InRange only).
    std::size_t Slot(qint64 aId) const { return std::size_t(quint64(aId) - quint64(fFirst)); }
    std::size_t SlotCount() const { return fTable.size(); }
    // -1 when no row has the id.
    qint64 Find(qint64 aId) const {
        if (!fTable.empty())
            return InRange(aId) ? fTable[Slot(aId)] : -1;
        const auto found = std::lower_bound(fIds.begin(), fIds.end(), aId);
        return found != fIds.end() && *found == aId ? qint64(found - fIds.begin()) : -1;
    }

private:
    const std::vector<qint64> &fIds;
    qint64 fFirst = 0;
    std::vector<qint32> fTable;
};

qint64 CountMembers(TSQLite3Database &aDatabase) {
    return aDatabase.RunQuery(cMemberCountQuery)->Fields(0).AsInteger();
}

// The member count on a connection of its own, so that SQLite's pass over the
// rows runs beside the pass over the index. Only while no transaction is
// open: another connection would not see its changes.
std::future<qint64> CountMembersBeside(const TSQLite3Database &aDatabase) {
    const QString file = aDatabase.Filename();
    if (aDatabase.InTransaction() || !QFileInfo(file).isFile())
        return {};
    const TSQLiteApi &api = aDatabase.Api();
    return std::async(std::launch::async, [&api, file]() {
        TSQLite3Database own(api);
        own.OpenDatabase(file);
        return CountMembers(own);
    });
}

} // namespace

std::optional<TProtocolCounts> ReadProtocolCounts(TSQLite3Database &aDatabase) {
    {
        const std::unique_ptr<TSQLite3Resultset> encoding =
            aDatabase.RunQuery(QStringLiteral("PRAGMA encoding"));
        if (!encoding || encoding->Eof() || encoding->Fields(0).AsString() != QLatin1String("UTF-16le"))
            return std::nullopt;
    }
    TProtocolCounts counts;
    std::vector<std::optional<QString>> pools;
    std::vector<qint64> ids;
    std::vector<quint8> poolOf;
    struct TMember {
        qint64 head;
        quint8 pool;
    };
    std::vector<TMember> members;
    std::future<qint64> memberCount = CountMembersBeside(aDatabase);
    {
        const std::unique_ptr<TSQLite3Resultset> rows = aDatabase.RunQuery(cRowsQuery);
        // Each value read then only re-enters the connection's lock.
        const TSQLiteConnectionLock lock(aDatabase.Api(), aDatabase.Handle());
        const TSQLite3Value &id = rows->Fields(0);
        const TSQLite3Value &pool = rows->Fields(1);
        const TSQLite3Value &head = rows->Fields(2);
        // Most rows share the pool of the row before.
        std::size_t lastPool = cMaxPools;
        for (; !rows->Eof(); rows->Next()) {
            std::size_t poolIndex = 0;
            const int poolType = pool.ColumnType();
            if (poolType == SQLITE_TEXT) {
                const QStringView text = pool.AsStringView();
                if (lastPool < pools.size() && pools[lastPool] && *pools[lastPool] == text) {
                    poolIndex = lastPool;
                } else {
                    poolIndex = std::size_t(std::find_if(pools.begin(), pools.end(),
                                                         [&](const std::optional<QString> &aPool) {
                                                             return aPool && *aPool == text;
                                                         }) -
                                            pools.begin());
                    if (poolIndex == pools.size())
                        pools.emplace_back(text.toString());
                }
            } else if (poolType == SQLITE_NULL) {
                poolIndex = std::size_t(std::find(pools.begin(), pools.end(), std::nullopt) - pools.begin());
                if (poolIndex == pools.size())
                    pools.emplace_back(std::nullopt);
            } else {
                return std::nullopt;
            }
            if (pools.size() > cMaxPools)
                return std::nullopt;
            lastPool = poolIndex;
            ids.push_back(id.AsInteger());
            poolOf.push_back(quint8(poolIndex));

            const int headType = head.ColumnType();
            if (headType == SQLITE_NULL)
                continue;
            if (headType != SQLITE_INTEGER)
                return std::nullopt;
            const qint64 headId = head.AsInteger();
            if (headId == 0)
                continue;
            members.push_back({headId, quint8(poolIndex)});
        }
    }
    std::optional<qint64> dubCount;
    if (memberCount.valid()) {
        // What the second connection could not count is counted here.
        try {
            dubCount = memberCount.get();
        } catch (...) {
        }
    }
    counts.dubCount = dubCount ? *dubCount : CountMembers(aDatabase);

    const TRowPositions positions(ids, poolOf);
    // Distinct head ids above 0: marked in the table where it reaches them.
    std::vector<bool> seen(positions.SlotCount(), false);
    std::vector<qint64> others;
    // Per head row, the pools its members are in.
    std::vector<quint64> memberPools(ids.size(), 0);
    std::array<std::array<qint64, cMaxPools>, cMaxPools> pairMembers{};
    for (const TMember &member : members) {
        if (member.head > 0) {
            if (positions.InRange(member.head)) {
                const std::size_t slot = positions.Slot(member.head);
                counts.headCount += seen[slot] ? 0 : 1;
                seen[slot] = true;
            } else {
                others.push_back(member.head);
            }
        }
        const qint64 row = positions.Find(member.head);
        if (row < 0)
            continue;
        ++pairMembers[poolOf[std::size_t(row)]][member.pool];
        memberPools[std::size_t(row)] |= quint64(1) << member.pool;
    }
    std::sort(others.begin(), others.end());
    counts.headCount += qint64(std::unique(others.begin(), others.end()) - others.begin());

    std::array<std::array<qint64, cMaxPools>, cMaxPools> pairHeads{};
    for (std::size_t row = 0; row < ids.size(); ++row)
        for (quint64 bits = memberPools[row]; bits != 0; bits &= bits - 1)
            ++pairHeads[poolOf[row]][std::size_t(std::countr_zero(bits))];
    for (std::size_t a = 0; a < pools.size(); ++a)
        for (std::size_t b = 0; b < pools.size(); ++b)
            if (pairHeads[a][b] > 0)
                counts.poolPairs.push_back({pools[a], pools[b], pairHeads[a][b], pairMembers[a][b]});
    std::sort(counts.poolPairs.begin(), counts.poolPairs.end(),
              [](const TProtocolPoolPair &aLeft, const TProtocolPoolPair &aRight) {
                  if (PoolLess(aLeft.headPool, aRight.headPool))
                      return true;
                  if (PoolLess(aRight.headPool, aLeft.headPool))
                      return false;
                  return PoolLess(aLeft.memberPool, aRight.memberPool);
              });
    return counts;
}
