#pragma once

// Recall and precision of a search over the generated German list, counted
// over pairs of addresses against the planted groups. Needs the store.

#include "german_address_generator.h"
#include "project/dedup_database.h"
#include "statements/sqlite3_resultset.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vetak::bench {

// The planted group of each row, by row number from 1 (index 0 unused): the
// row number of the generated person it copies, or its own. A duplicate of a
// row that was itself a duplicate copies a person never written; it has no
// partner in the list but the other copies of that person.
class PlantedGroups {
public:
    std::vector<std::int64_t> group{0};

    void Add(const GermanAddress &a) {
        group.resize(std::size_t(a.id) + 1);
        group[std::size_t(a.id)] = a.duplicateOf != 0 ? a.duplicateOf : a.id;
    }

    // The groups of the first aRows rows the generator gives.
    static PlantedGroups Of(std::uint64_t aSeed, int aDuplicatePercent, std::int64_t aRows) {
        GermanAddressGenerator generator(aSeed, aDuplicatePercent);
        PlantedGroups groups;
        groups.group.reserve(std::size_t(aRows) + 1);
        for (std::int64_t i = 0; i < aRows; ++i)
            groups.Add(generator.Next());
        return groups;
    }
};

struct PairFigures {
    double recall = 1.0, precision = 1.0;
};

// The marks of the project against the planted groups; the row number of an
// address is its _VT_ID_ (the list imported or written in order).
inline PairFigures ScoreMarks(TDedupDatabase &aProject, const std::vector<std::int64_t> &aGroup) {
    const auto pairs = [](std::int64_t n) { return double(n) * double(n - 1) / 2.0; };
    std::unordered_map<std::int64_t, std::int64_t> plantedSize, foundSize;
    for (std::size_t id = 1; id < aGroup.size(); ++id)
        ++plantedSize[aGroup[id]];
    std::unordered_map<std::int64_t, std::int64_t> both; // found head * 2^32 + planted group
    auto rows = aProject.Connection().RunQuery(
        QStringLiteral("SELECT _VT_ID_, _VT_DUBHEADID_ FROM TABLE01 WHERE _VT_DUBHEADID_ IS NOT NULL"));
    for (; rows && !rows->Eof(); rows->Next()) {
        const std::int64_t id = rows->Fields(0).AsInteger();
        const std::int64_t head = rows->Fields(1).AsInteger() == 0 ? id : rows->Fields(1).AsInteger();
        ++foundSize[head];
        ++both[(head << 32) + aGroup[std::size_t(id)]];
    }
    double plantedPairs = 0, foundPairs = 0, common = 0;
    for (const auto &[g, n] : plantedSize)
        plantedPairs += pairs(n);
    for (const auto &[g, n] : foundSize)
        foundPairs += pairs(n);
    for (const auto &[g, n] : both)
        common += pairs(n);
    PairFigures f;
    if (plantedPairs > 0)
        f.recall = common / plantedPairs;
    if (foundPairs > 0)
        f.precision = common / foundPairs;
    return f;
}

} // namespace vetak::bench
