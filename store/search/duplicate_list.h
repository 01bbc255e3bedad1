#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

struct TAddressItem;

// One address that belongs to a duplicate group. A group is a chain that
// starts at its head and runs through NextDup over all its members.
struct TDuplicateRecord {
    std::uint32_t ID = 0;
    std::uint16_t Prio = 0;       // PrioOrig of the address (its low 16 bits)
    std::uint16_t Similarity = 0; // with the head, percent, truncated; 0 for the head
    std::uint32_t HeadID = 0;     // 0 for the head itself
    TDuplicateRecord *NextDup = nullptr;
};
using PDuplicateRecord = TDuplicateRecord *;

// The duplicate groups of one search, by address id. Owns its records; every
// address is held at most once, and groups are never merged.
class TDuplicateList {
public:
    TDuplicateList() = default;
    TDuplicateList(const TDuplicateList &) = delete;
    TDuplicateList &operator=(const TDuplicateList &) = delete;

    // Applies the grouping rules to an accepted pair (aA the window's first
    // address or the earlier row). True when the pair put an address into a
    // group and neither address carried a head id from an earlier run.
    bool LinkPair(const TAddressItem &aA, const TAddressItem &aB, float aSimilarity);
    // Puts the address into the list as a new head (aHead null) or into the
    // group of aHead; a held address is returned unchanged.
    PDuplicateRecord AddToGroup(const TAddressItem &aItem, PDuplicateRecord aHead, float aSimilarity);

    PDuplicateRecord Find(std::uint32_t aID) const;
    int Count() const { return int(fRecords.size()); }
    // The ids of all records, ascending: the order the marks are written in.
    std::vector<std::uint32_t> SortedIDs() const;
    void Clear();

    // trunc(s * 100): the single-precision value times 100, fraction dropped,
    // so 0.29 (just below in single precision) gives 28.
    static std::uint16_t Percent(float aSimilarity);

private:
    // Puts aOther into the group of the grouped record aRecord.
    bool Attach(PDuplicateRecord aRecord, const TAddressItem &aOther, float aSimilarity);

    // The slot of an id in the index, made when missing.
    PDuplicateRecord *Slot(std::uint32_t aID);

    // The records, at fixed addresses, and an index by id in pages of ids, so
    // that finding an id reads two arrays instead of a hash table's chain.
    static constexpr int cPageBits = 12;
    std::deque<TDuplicateRecord> fRecords;
    std::vector<std::unique_ptr<PDuplicateRecord[]>> fPages;
};
