/*
 * Keeps duplicate groups as chains of records held in a deque, whose elements keep fixed
 * addresses, and finds each record by address id through a paged array of pointers. LinkPair
 * judges one accepted pair: two new addresses start a group headed by the lower priority, one held
 * address draws the other into its group through Attach, and two held addresses stay as they are.
 * AddToGroup alone creates records and keeps each chain's head, HeadID and Similarity consistent.
 */
#include "search/duplicate_list.h"

#include "search/address_item.h"

#include <algorithm>
#include <cmath>

// Example: 0.5f gives 50 and 1.0f gives 100; LinkPair clamps larger values to 1 first, so the
// result stays within 0 to 100.
std::uint16_t TDuplicateList::Percent(float aSimilarity) {
    // A float times 100 is exact in double precision, as it was in extended.
    return std::uint16_t(std::trunc(double(aSimilarity) * 100.0));
}

// Id 5000 lands on page 5000 >> 12 = 1, entry 5000 & 4095 = 904; a new page of 4096 entries is
// value-initialised, so all its slots start null.
PDuplicateRecord *TDuplicateList::Slot(std::uint32_t aID) {
    const std::size_t page = aID >> cPageBits;
    if (page >= fPages.size())
        fPages.resize(page + 1);
    if (!fPages[page])
        fPages[page] = std::make_unique<PDuplicateRecord[]>(std::size_t(1) << cPageBits);
    return &fPages[page][aID & ((1u << cPageBits) - 1)];
}

PDuplicateRecord TDuplicateList::Find(std::uint32_t aID) const {
    const std::size_t page = aID >> cPageBits;
    if (page >= fPages.size() || !fPages[page])
        return nullptr;
    return fPages[page][aID & ((1u << cPageBits) - 1)];
}

// Pages and their entries are walked in order, so the ids come out ascending without a sort.
std::vector<std::uint32_t> TDuplicateList::SortedIDs() const {
    std::vector<std::uint32_t> ids;
    ids.reserve(fRecords.size());
    for (std::size_t page = 0; page < fPages.size(); ++page)
        if (fPages[page])
            for (std::uint32_t i = 0; i < (1u << cPageBits); ++i)
                if (fPages[page][i])
                    ids.push_back(std::uint32_t(page << cPageBits) | i);
    return ids;
}

void TDuplicateList::Clear() {
    fRecords.clear();
    fPages.clear();
}

PDuplicateRecord TDuplicateList::AddToGroup(const TAddressItem &aItem, PDuplicateRecord aHead,
                                            float aSimilarity) {
    // A copy: the field of the packed record is not aligned for a reference.
    const std::uint32_t id = aItem.ID;
    // The slot is taken before the record is added; the pages are separate arrays, so adding to
    // fRecords leaves the slot pointer valid.
    PDuplicateRecord *slot = Slot(id);
    if (*slot)
        return *slot;
    PDuplicateRecord record = &fRecords.emplace_back();
    record->ID = aItem.ID;
    record->Prio = std::uint16_t(aItem.PrioOrig);
    if (aHead) {
        // The head keeps the lowest Prio of its group; on equal priority the existing head stays.
        if (record->Prio < aHead->Prio) {
            // The better priority heads the group: the old head becomes a member
            // with the similarity of this pair, the members keep theirs.
            record->NextDup = aHead;
            for (PDuplicateRecord r = aHead; r; r = r->NextDup) {
                r->HeadID = record->ID;
                if (r->Similarity == 0)
                    r->Similarity = Percent(aSimilarity);
            }
        } else {
            record->HeadID = aHead->ID;
            record->Similarity = Percent(aSimilarity);
            record->NextDup = aHead->NextDup;
            aHead->NextDup = record;
        }
    }
    *slot = record;
    return record;
}

bool TDuplicateList::Attach(PDuplicateRecord aRecord, const TAddressItem &aOther, float aSimilarity) {
    PDuplicateRecord head = aRecord;
    if (aRecord->HeadID != 0) {
        head = Find(aRecord->HeadID);
        if (!head)
            return false;
    }
    // Two addresses of priority 1 never share a group.
    if (head->Prio == 1 && aOther.PrioOrig == 1)
        return false;
    AddToGroup(aOther, head, aSimilarity);
    return true;
}

bool TDuplicateList::LinkPair(const TAddressItem &aA, const TAddressItem &aB, float aSimilarity) {
    if (aSimilarity > 1.0000001f)
        aSimilarity = 1.0f;
    if (aA.PrioOrig == 1 && aB.PrioOrig == 1)
        return false;
    if (aA.Table == u'B' && aB.Table == u'B')
        return false;
    PDuplicateRecord rA = Find(aA.ID);
    PDuplicateRecord rB = Find(aB.ID);
    if (rA && rB)
        return false;
    const bool answer = aA.HeadID == 0 && aB.HeadID == 0;
    if (!rA && !rB) {
        // Example: aA.PrioOrig 3 and aB.PrioOrig 2 make aB the head and aA its member; on a tie aA
        // heads.
        const bool bHeads = aB.PrioOrig < aA.PrioOrig;
        const TAddressItem &first = bHeads ? aB : aA;
        const TAddressItem &second = bHeads ? aA : aB;
        AddToGroup(second, AddToGroup(first, nullptr, 0.0f), aSimilarity);
        return answer;
    }
    if (rA)
        return Attach(rA, aB, aSimilarity) && answer;
    return Attach(rB, aA, aSimilarity) && answer;
}
