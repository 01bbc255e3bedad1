// ctest-labels: threads
// The binding against the real libvetak32sim.so, found beside the test program.

#include "search/similarity_check.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs TSimilarityCheck against the real library: finding it beside the test program, single
// comparisons with and without fast comparison, and the size-tag check in Init. It also covers a
// batch over windows of added records, the one-engine rule and the field-wise conversions.
// SetText, Text and Address write and read UTF-16 fields of a TSimAddress at fixed byte offsets.
// SetText copies no terminator, so it relies on a zero-initialised record and on the text fitting
// its field. Address fills a complete record with fixed values except for id, last name and
// street.
void SetText(TSimAddress &aAddress, std::size_t aOffset, const char16_t *aText) {
    std::memcpy(reinterpret_cast<char *>(&aAddress) + aOffset, aText,
                std::char_traits<char16_t>::length(aText) * sizeof(char16_t));
}

std::u16string Text(const TSimAddress &aAddress, std::size_t aOffset, std::size_t aUnits) {
    std::u16string text(aUnits, u'\0');
    std::memcpy(text.data(), reinterpret_cast<const char *>(&aAddress) + aOffset, aUnits * sizeof(char16_t));
    return text.substr(0, text.find(u'\0'));
}

// Only id, last name and street vary, so two addresses with the same last name and the default
// street differ in the id alone.
TSimAddress Address(uint32_t aID, const char16_t *aLastName, const char16_t *aStreet = u"Hauptstraße") {
    TSimAddress a{};
    a.dwSize = sizeof(TSimAddress);
    a.ID = aID;
    a.Prio = 2;
    SetText(a, 522, u"Herr");
    SetText(a, 722, u"Hans");
    SetText(a, 922, aLastName);
    SetText(a, 1122, aStreet);
    SetText(a, 1322, u"12");
    SetText(a, 1522, u"10115");
    SetText(a, 1722, u"Berlin");
    SetText(a, 1922, u"DEU");
    return a;
}

} // namespace

TEST(SimilarityLibrary, IsFoundInTheProgramsFolder) {
    // Built without a library path, the instance finds the library beside the test program;
    // comparing canonical paths makes symlinks and relative parts compare equal.
    TSimilarityCheck check(false);
    ASSERT_TRUE(check.Loaded());
    EXPECT_EQ(QFileInfo(check.LibraryFile()).canonicalFilePath(),
              QFileInfo(QStringLiteral(VETAK_SIM_LIBRARY)).canonicalFilePath());
}

TEST(SimilarityLibrary, SingleComparisonWithAndWithoutFastComparison) {
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast" : "full");
        TSimilarityCheck check(true, QStringLiteral(VETAK_SIM_LIBRARY));
        // The setting is made before Init, so it is in force for both comparisons.
        check.SetFastCompare(fast);
        ASSERT_EQ(check.Init(TSimilarityCheck::DefaultThresholds(), 2), 0);
        TSimAddress a = Address(1, u"Müller"), b = Address(2, u"Müller"),
                    c = Address(3, u"Schmidt", u"Am Ring");
        // a and b differ only in id, so they match with similarity 1; c differs in last name and
        // street and is rejected.
        PSimResult same = check.Check(a, b);
        ASSERT_NE(same, nullptr);
        EXPECT_EQ(same->dwSize, sizeof(TSimResult));
        EXPECT_EQ(same->ID1, 1u);
        EXPECT_EQ(same->ID2, 2u);
        EXPECT_EQ(same->Status, SIM_STATUS_MATCH);
        EXPECT_FLOAT_EQ(same->similarity, 1.0f);
        PSimResult other = check.Check(a, c);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->Status, SIM_STATUS_REJECTED);
    }
}

TEST(SimilarityLibrary, InitReportsASetWithAWrongSizeTag) {
    TSimilarityCheck check(true, QStringLiteral(VETAK_SIM_LIBRARY));
    TSimThresholdArr sets = TSimilarityCheck::DefaultThresholds();
    // A tag of 39 instead of 40 makes set 1 invalid.
    sets[1].dwSize = 39;
    // With the bad set among the two handed over, Init returns the error and leaves the instance
    // uninitialised, so a later Init on the same instance is still allowed.
    EXPECT_EQ(check.Init(sets, 2), SIM_BAD_RECORD_SIZE);
    EXPECT_FALSE(check.Initialized());
    // Only the sets handed over count: the bad one lies beyond aCount.
    EXPECT_EQ(check.Init(sets, 1), 0);
    EXPECT_TRUE(check.Initialized());
}

TEST(SimilarityLibrary, BatchComparesTheWindowsOfTheAddedRecords) {
    TSimilarityCheck check(true, QStringLiteral(VETAK_SIM_LIBRARY));
    // Two windows of three records each need 2 + 3 - 1 = 4 records, added here as one single
    // record and one array of three.
    check.SetThreads(2);
    check.SetWindowCount(2);
    check.SetWindowSize(3);
    ASSERT_EQ(check.Init(TSimilarityCheck::DefaultThresholds(), 2), 0);
    // The ring holds W + S - 1 records; the program keeps them alive until the
    // results are read.
    std::vector<TSimAddress> records = {Address(10, u"Meier"), Address(11, u"Meier"), Address(12, u"Schulz"),
                                        Address(13, u"Schulz")};
    EXPECT_EQ(check.AddAddress(&records[0]), 0);
    // The array overload takes a pointer into records, so the vector must not reallocate while the
    // library holds these addresses.
    EXPECT_EQ(check.AddAddress(&records[1], 3), 0);
    int waits = 0;
    // The callback runs once during the batch and receives the instance that started it.
    PSimResultArray results = check.Check([&](TSimilarityCheck *aCheck) {
        EXPECT_EQ(aCheck, &check);
        ++waits;
    });
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(waits, 1);
    // Window r compares record r with its two successors.
    const uint32_t expected[4][2] = {{10, 11}, {10, 12}, {11, 12}, {11, 13}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(results[i].ID1, expected[i][0]) << i;
        EXPECT_EQ(results[i].ID2, expected[i][1]) << i;
        const TSimAddress *first = results[i].Address1; // packed: read, never bind a reference
        // Address1 is the caller's own record, not a copy: the expected id minus 10 gives its
        // index in records.
        EXPECT_EQ(first, &records[expected[i][0] - 10]) << i;
    }
    // Records 10 and 11 are both Meier and match; 10 and 12 differ in last name and are rejected.
    EXPECT_EQ(results[0].Status, SIM_STATUS_MATCH);
    EXPECT_EQ(results[1].Status, SIM_STATUS_REJECTED);
    // The empty placeholder is added for a missing record.
    EXPECT_EQ(check.AddAddress(nullptr), SIM_PLACEHOLDER_ADDED);
}

TEST(SimilarityLibrary, ASecondInstanceCannotTakeOverTheEngine) {
    // The first instance uses threads and holds the engine; its similarity for Müller against
    // Mueller is kept to compare after the second instance is gone.
    TSimilarityCheck first(true, QStringLiteral(VETAK_SIM_LIBRARY));
    ASSERT_EQ(first.Init(TSimilarityCheck::DefaultThresholds(), 2), 0);
    TSimAddress a = Address(1, u"Müller"), b = Address(2, u"Mueller");
    const float before = first.Check(a, b)->similarity;
    {
        TSimilarityCheck second(false, QStringLiteral(VETAK_SIM_LIBRARY));
        TSimThresholdArr strict{};
        // The second instance's Init throws, and so does its Check; its destruction at the closing
        // brace must not reach the first engine either.
        EXPECT_THROW(second.Init(strict, 0), std::runtime_error);
        EXPECT_THROW(second.Check(a, b), std::runtime_error);
    }
    // Neither the second init nor its freeing reached the first one's engine.
    PSimResult after = first.Check(a, b);
    EXPECT_EQ(after->Status, SIM_STATUS_MATCH);
    EXPECT_FLOAT_EQ(after->similarity, before);
}

TEST(SimilarityLibrary, FieldwiseTransliterationAndNormalisation) {
    TSimilarityCheck check(false, QStringLiteral(VETAK_SIM_LIBRARY));
    // The company is written at byte 12 after Address, which leaves that field empty.
    TSimAddress in = Address(5, u"Müller", u"Große Straße");
    SetText(in, 12, u"Bäckerei Groß");
    TSimAddress out;
    EXPECT_TRUE(check.UnicodeAddress(in, out));
    // UnicodeAddress transliterates field by field: ä becomes ae, ß becomes ss, ü becomes ue, and
    // the id is not carried over.
    EXPECT_EQ(Text(out, 12, 255), u"Baeckerei Gross");
    EXPECT_EQ(Text(out, 922, 100), u"Mueller");
    EXPECT_EQ(out.ID, 0u);
    // NormalizeAddress also transliterates and additionally lower-cases, so Müller ends as
    // mueller.
    EXPECT_TRUE(check.NormalizeAddress(in, out));
    EXPECT_EQ(Text(out, 922, 100), u"mueller");
}
