// Pair evaluation and duplicate groups from hand-built result arrays.

#include "search/address_item.h"
#include "search/duplicate_list.h"
#include "search/pair_evaluation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Builds a zeroed address with the given ID, priority, table letter and head ID, and gives every
// address the same first and last name, so both sides of a pair always have names.
TAddressItem Address(std::uint32_t aID, int aPrio = 2, char16_t aTable = u'A', int aHeadID = 0) {
    TAddressItem item;
    std::memset(&item, 0, sizeof(item));
    item.dwSize = SIM_ADDRESS_SIZE;
    item.ID = aID;
    item.PrioOrig = aPrio;
    item.Table = aTable;
    item.HeadID = aHeadID;
    // The table letter's distance from 'A' is added to the priority: table 'A' with priority 2
    // gives 2, and table 'B' with priority 3 gives 1 + 3 = 4.
    item.PrioSim = int(aTable) - 65 + aPrio;
    // Only the characters are copied, 4 UTF-16 units in 8 bytes here and 5 in 10 bytes below; the
    // terminating zero comes from the memset.
    std::memcpy(item.first_name, u"Hans", 8);
    std::memcpy(item.last_name, u"Meyer", 10);
    return item;
}

// A null address leaves its pointer null and its ID 0, which stands for a result slot that was
// never written.
TSimResult Result(const TAddressItem *aA, const TAddressItem *aB, float aSimilarity, int aStatus = 0) {
    TSimResult r;
    std::memset(&r, 0, sizeof(r));
    r.dwSize = SIM_RESULT_SIZE;
    r.Address1 = aA ? AsSimAddress(aA) : nullptr;
    r.Address2 = aB ? AsSimAddress(aB) : nullptr;
    r.ID1 = aA ? aA->ID : 0;
    r.ID2 = aB ? aB->ID : 0;
    r.Status = aStatus;
    r.similarity = aSimilarity;
    // Agreeing attributes unless a case says otherwise.
    r.sim_company = r.sim_first_name = r.sim_last_name = r.sim_street = r.sim_zip_code = r.sim_city =
        r.sim_country = 1.0f;
    return r;
}

// The evaluation holds only a pointer to the list, so the list passed in must outlive it.
TPairEvaluation Evaluation(TDuplicateList &aList, double aMinSim = 0.85, int aMatrix = 0,
                           TAddressDeDUBMode aMode = TAddressDeDUBMode::admCustomer) {
    TPairEvaluation e;
    e.MinSim = aMinSim;
    e.MatrixID = aMatrix;
    e.Mode = aMode;
    e.List = &aList;
    return e;
}

TEST(AgreementFactor, SharesOfAgreeingAttributes) {
    TDuplicateList list;
    const TAddressItem a = Address(1), b = Address(2);
    struct Case {
        const char *name;
        int matrix;
        float first, last, street, zip, city, country;
        double factor;
    };
    // The expected factors have the form (h + 3.5) / 4.5, or (h + 2.5) / 3.5 for matrix -1, where
    // h is the share of agreeing attributes: h = 5/6 gives 4.333 / 4.5, about 0.963, and h = 1
    // gives exactly 1.
    const Case cases[] = {
        // Five compared before the zip, four agree: the zip counts too, h = 5/6.
        {"zip decides", 0, 0.9f, 0.95f, 0.7f, 0.9f, 1.0f, 1.0f, (5.0 / 6 + 3.5) / 4.5},
        // All five agree: the zip does not count.
        {"all agree", 0, 0.9f, 0.95f, 0.9f, 0.1f, 1.0f, 1.0f, 1.0},
        // Built-in -1 with h = 0.5 (two of four).
        {"built-in -1", -1, 0.9f, 0.5f, 0.0f, 0.0f, 0.9f, 0.5f, 3.0 / 3.5},
        {"built-in -3 as own", -3, 0.9f, 0.5f, 0.0f, 0.0f, 0.9f, 0.5f, 4.0 / 4.5},
        // Exactly 0.001 counts as not compared.
        {"0.001 not compared", 0, 0.001f, 0.001f, 0.001f, 0.001f, 0.001f, 0.001f, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSimResult r = Result(&a, &b, 0.86f);
        r.sim_first_name = c.first;
        r.sim_last_name = c.last;
        r.sim_street = c.street;
        r.sim_zip_code = c.zip;
        r.sim_city = c.city;
        r.sim_country = c.country;
        // The factors are quotients, so they are compared with a tolerance rather than exactly.
        EXPECT_NEAR(AgreementFactor(a, b, r, Evaluation(list, 0.85, c.matrix)), c.factor, 1e-9);
    }
}

TEST(AgreementFactor, ModesChooseTheAttributes) {
    TDuplicateList list;
    TAddressItem a = Address(1), b = Address(2);
    TSimResult r = Result(&a, &b, 0.9f);
    r.sim_company = 0.2f; // disagrees where the company counts
    using enum TAddressDeDUBMode;
    EXPECT_LT(AgreementFactor(a, b, r, Evaluation(list, 0.85, 0, admCompanyCustomer)), 1.0);
    // In customer mode the disagreeing company is not counted, so the factor stays exactly 1.
    EXPECT_DOUBLE_EQ(AgreementFactor(a, b, r, Evaluation(list, 0.85, 0, admCustomer)), 1.0);
    r.sim_company = 1.0f;
    r.sim_first_name = 0.2f; // names count only when both addresses have one
    EXPECT_LT(AgreementFactor(a, b, r, Evaluation(list, 0.85, 0, admCustomer)), 1.0);
    // Last-name-only mode leaves the first name out, so the disagreeing first name no longer
    // lowers the factor.
    EXPECT_DOUBLE_EQ(AgreementFactor(a, b, r, Evaluation(list, 0.85, 0, admLastnameOnly)), 1.0);
    // Clearing the first character of both name fields leaves b without names, so in customer mode
    // the disagreeing first name is skipped again.
    b.first_name[0] = b.last_name[0] = 0;
    EXPECT_DOUBLE_EQ(AgreementFactor(a, b, r, Evaluation(list, 0.85, 0, admCustomer)), 1.0);
}

TEST(EvaluateResults, AcceptsOnlyComparedPairsOfRealAddressesThatReachTheMinimum) {
    const TAddressItem a = Address(1), b = Address(2), c = Address(3), same = Address(1);
    // The placeholder is all zero except its size, so its ID is 0 and it has no names.
    TAddressItem placeholder;
    std::memset(&placeholder, 0, sizeof(placeholder));
    placeholder.dwSize = SIM_ADDRESS_SIZE;
    struct Case {
        const char *name;
        TSimResult result;
        double minSim;
        int counted;
    };
    // These are the attribute values of the "zip decides" case, whose factor is below 1; allAgree
    // differs only in the street, which lifts its factor to 1, and only allAgree is expected to be
    // counted at 0.86 against a minimum of 0.85.
    TSimResult weighted = Result(&a, &b, 0.86f);
    weighted.sim_first_name = 0.9f;
    weighted.sim_last_name = 0.95f;
    weighted.sim_street = 0.7f;
    weighted.sim_zip_code = 0.9f;
    TSimResult allAgree = weighted;
    allAgree.sim_street = 0.9f;
    const Case cases[] = {
        {"weighted below the minimum", weighted, 0.85, 0},
        {"all attributes agree", allAgree, 0.85, 1},
        {"below the minimum", Result(&a, &b, 0.84f), 0.85, 0},
        {"no thresholds (status 2)", Result(&a, &b, 0.9f, SIM_STATUS_NO_THRESHOLDS), 0.85, 1},
        {"rejected by the library", Result(&a, &b, 0.0f, SIM_STATUS_REJECTED), 0.0, 0},
        {"placeholder with minimum 0", Result(&a, &placeholder, 0.0f, SIM_STATUS_NOT_COMPARED), 0.0, 0},
        {"placeholder flagged as match", Result(&a, &placeholder, 1.0f, SIM_STATUS_MATCH), 0.0, 0},
        {"never written", Result(&a, nullptr, 1.0f), 0.0, 0},
        {"the same address", Result(&a, &same, 1.0f), 0.0, 0},
        {"placeholder heads the window", Result(&placeholder, &c, 1.0f), 0.0, 0},
    };
    for (const Case &c0 : cases) {
        SCOPED_TRACE(c0.name);
        TDuplicateList list;
        // Window size 2 and one window make the single result the only pair; each counted pair
        // adds both addresses to the list, hence twice the count.
        EXPECT_EQ(EvaluateResults(&c0.result, 2, 1, Evaluation(list, c0.minSim)), c0.counted);
        EXPECT_EQ(list.Count(), 2 * c0.counted);
    }
}

TEST(EvaluateResults, WindowsTakeTheirFirstAddressFromTheirFirstResult) {
    // Two windows of size 3: (1 | 2, 3) and (2 | 3, placeholder).
    const TAddressItem a1 = Address(1), a2 = Address(2), a3 = Address(3);
    TAddressItem placeholder;
    std::memset(&placeholder, 0, sizeof(placeholder));
    // The results run window by window, size minus one per window, and the last slot pairs address
    // 2 with the placeholder.
    const std::vector<TSimResult> results = {Result(&a1, &a2, 0.9f), Result(&a1, &a3, 0.5f),
                                             Result(&a2, &a3, 0.875f), Result(&a2, &placeholder, 0.0f, 8)};
    TDuplicateList list;
    // Only (1, 2) at 0.9 and (2, 3) at 0.875 reach 0.85, while (1, 3) at 0.5 does not; address 3
    // still joins the group of 1 through 2, which gives three records.
    EXPECT_EQ(EvaluateResults(results.data(), 3, 2, Evaluation(list)), 2);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Find(2)->HeadID, 1u);
    EXPECT_EQ(list.Find(3)->HeadID, 1u);
    // 0.875 becomes 87 because the fraction is cut off, not rounded.
    EXPECT_EQ(list.Find(3)->Similarity, 87);
}

TEST(LinkPair, GroupingRules) {
    struct Case {
        const char *name;
        TAddressItem a, b;
        bool linked;
        int records;
    };
    // A head ID from an earlier run makes LinkPair return false while both records are still
    // added; the other refused pairs add none.
    const Case cases[] = {
        {"two of priority 1", Address(1, 1), Address(2, 1), false, 0},
        {"two of the negative pool", Address(1, 2, u'B'), Address(2, 3, u'B'), false, 0},
        {"a head id from an earlier run links uncounted", Address(1, 2, u'A', 9), Address(2), false, 2},
        {"a plain pair", Address(1), Address(2), true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDuplicateList list;
        EXPECT_EQ(list.LinkPair(c.a, c.b, 0.9f), c.linked);
        EXPECT_EQ(list.Count(), c.records);
    }
}

TEST(LinkPair, HeadIsTheBetterPriorityAndTheEarlierAddressOnATie) {
    TDuplicateList list;
    // The lower priority number wins: address 2 with priority 2 becomes the head, and address 1
    // with priority 3 points to it with the pair's 0.875 cut to 87.
    EXPECT_TRUE(list.LinkPair(Address(1, 3), Address(2, 2), 0.875f));
    EXPECT_EQ(list.Find(2)->HeadID, 0u);
    EXPECT_EQ(list.Find(1)->HeadID, 2u);
    EXPECT_EQ(list.Find(1)->Similarity, 87);
    TDuplicateList tie;
    // Both addresses have priority 2, so the first argument, address 5, becomes the head even
    // though its ID is higher.
    EXPECT_TRUE(tie.LinkPair(Address(5), Address(4), 0.9f));
    EXPECT_EQ(tie.Find(5)->HeadID, 0u);
    EXPECT_EQ(tie.Find(4)->HeadID, 5u);
}

TEST(LinkPair, PoolsAndPriorityOneJoinOnlyWhereAllowed) {
    TDuplicateList list;
    // b1 and b2 lie in table 'B', the negative pool, and a lies in table 'A'.
    const TAddressItem a = Address(1, 2, u'A'), b1 = Address(2, 3, u'B'), b2 = Address(3, 3, u'B');
    EXPECT_TRUE(list.LinkPair(a, b1, 0.9f));
    // Two negative-pool addresses are never linked with each other, but both
    // join the group of a match-pool one.
    EXPECT_FALSE(list.LinkPair(b2, b1, 0.9f));
    EXPECT_EQ(list.Find(3), nullptr);
    EXPECT_TRUE(list.LinkPair(a, b2, 0.9f));
    EXPECT_EQ(list.Find(2)->HeadID, 1u);
    EXPECT_EQ(list.Find(3)->HeadID, 1u);

    TDuplicateList prio;
    EXPECT_TRUE(prio.LinkPair(Address(1, 1), Address(2, 2), 0.9f));
    // A priority-1 address never joins a group whose head has priority 1.
    EXPECT_FALSE(prio.LinkPair(Address(2, 2), Address(3, 1), 0.9f));
    EXPECT_EQ(prio.Find(3), nullptr);
}

TEST(LinkPair, BetterPriorityReheadsTheGroup) {
    TDuplicateList list;
    const TAddressItem a = Address(1, 2), b = Address(2, 2), c = Address(3, 1);
    EXPECT_TRUE(list.LinkPair(a, b, 0.875f));
    // Address 3 with priority 1 beats the current head, address 1 with priority 2, so it takes
    // over the whole group.
    EXPECT_TRUE(list.LinkPair(b, c, 0.75f));
    EXPECT_EQ(list.Find(3)->HeadID, 0u);
    EXPECT_EQ(list.Find(1)->HeadID, 3u);
    EXPECT_EQ(list.Find(2)->HeadID, 3u);
    EXPECT_EQ(list.Find(1)->Similarity, 75); // the similarity of the pair (B, C)
    EXPECT_EQ(list.Find(2)->Similarity, 87); // kept from the old head
    // The chain runs from the new head over every member.
    int members = 0;
    // Follows the NextDup chain from the new head until a null pointer ends it.
    for (PDuplicateRecord r = list.Find(3)->NextDup; r; r = r->NextDup)
        ++members;
    EXPECT_EQ(members, 2);
}

TEST(LinkPair, GroupsAreNeverMerged) {
    TDuplicateList list;
    EXPECT_TRUE(list.LinkPair(Address(1), Address(2), 0.9f));
    EXPECT_TRUE(list.LinkPair(Address(3), Address(4), 0.9f));
    // 2 and 4 already belong to separate groups, so even at 0.99 the pair is refused and both
    // groups stay as they were.
    EXPECT_FALSE(list.LinkPair(Address(2), Address(4), 0.99f));
    EXPECT_EQ(list.Find(4)->HeadID, 3u);
    EXPECT_EQ(list.SortedIDs(), (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

TEST(DuplicateList, SimilarityIsTruncatedToPercent) {
    // 0.29f is stored slightly below 0.29, so the percent comes out as 28: the fraction is cut
    // off, not rounded.
    EXPECT_EQ(TDuplicateList::Percent(0.29f), 28);
    EXPECT_EQ(TDuplicateList::Percent(1.0f), 100);
    EXPECT_EQ(TDuplicateList::Percent(0.999f), 99);
    TDuplicateList list;
    // Above 1 is taken as 1.
    EXPECT_TRUE(list.LinkPair(Address(1), Address(2), 1.5f));
    EXPECT_EQ(list.Find(2)->Similarity, 100);
    EXPECT_TRUE(list.LinkPair(Address(3), Address(4), 0.29f));
    EXPECT_EQ(list.Find(4)->Similarity, 28);
}

} // namespace
