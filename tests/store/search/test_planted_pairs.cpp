// What the benchmarks' recall and precision rest on: the generated list gives
// strangers nothing to share but what small name and street lists make
// coincide, the planted groups are the people copied, and the figures count
// pairs of marked addresses.

#include "project_test_support.h"

#include "../../../bench/common/planted_pairs.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using vetak::bench::GermanAddress;
using vetak::bench::GermanAddressGenerator;
using vetak::bench::PlantedGroups;

// A phone number or e-mail address shared by two people would let the exact
// passes join strangers and make the precision meaningless.
TEST(GeneratedAddressList, PhoneAndEMailBelongToOnePersonAndCopiesKeepThem) {
    GermanAddressGenerator generator(20240101, 10);
    std::unordered_map<std::string, std::int64_t> personOf;
    std::vector<GermanAddress> written(1);
    int keptByCopies = 0;
    for (int i = 0; i < 200000; ++i) {
        GermanAddress a = generator.Next();
        const std::int64_t person = a.duplicateOf != 0 ? a.duplicateOf : a.id;
        for (const std::string *value : {&a.phone, &a.email})
            if (!value->empty()) {
                const auto [at, added] = personOf.emplace(*value, person);
                ASSERT_EQ(at->second, person) << *value << " in row " << a.id;
            }
        if (a.duplicateOf != 0 && !a.email.empty() && written[std::size_t(a.duplicateOf)].duplicateOf == 0) {
            const GermanAddress &original = written[std::size_t(a.duplicateOf)];
            EXPECT_EQ(a.phone, original.phone) << "row " << a.id;
            EXPECT_EQ(a.email, original.email) << "row " << a.id;
            ++keptByCopies;
        }
        written.push_back(std::move(a));
    }
    EXPECT_GT(keptByCopies, 10000);
}

TEST(PlantedGroupsOfTheList, CopiesOfOnePersonAreOneGroup) {
    // Row 2 copies row 1; rows 3 and 4 copy the person of row 2 as generated
    // before it was changed into a copy, whom the list never holds.
    const std::pair<int, int> rows[] = {{1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 0}};
    PlantedGroups groups;
    for (const auto &[id, copyOf] : rows) {
        GermanAddress a;
        a.id = id;
        a.duplicateOf = copyOf;
        groups.Add(a);
    }
    EXPECT_EQ(groups.group, (std::vector<std::int64_t>{0, 1, 1, 2, 2, 5}));
}

class PlantedPairFigures : public ProjectFileTest {};

TEST_F(PlantedPairFigures, CountPairsOfMarkedAddressesAgainstThePlantedGroups) {
    // Planted: {1, 2, 3}, {4}, {5, 6}: four pairs.
    const std::vector<std::int64_t> planted{0, 1, 1, 1, 4, 5, 5};
    struct Case {
        const char *name;
        const char *marks; // head rows get 0, members their head
        double recall, precision;
    };
    const Case cases[] = {
        {"all found",
         "UPDATE TABLE01 SET _VT_DUBHEADID_ = CASE WHEN _VT_ID_ IN (1, 5) THEN 0 "
         "WHEN _VT_ID_ IN (2, 3) THEN 1 WHEN _VT_ID_ = 6 THEN 5 END",
         1.0, 1.0},
        // Found: 1-2, and 4-5, 4-6, 5-6 where a stranger joined a group.
        {"part found, a stranger joined",
         "UPDATE TABLE01 SET _VT_DUBHEADID_ = CASE WHEN _VT_ID_ IN (1, 4) THEN 0 WHEN _VT_ID_ = 2 THEN 1 "
         "WHEN _VT_ID_ IN (5, 6) THEN 4 END",
         0.5, 0.5},
        {"nothing found", "UPDATE TABLE01 SET _VT_DUBHEADID_ = NULL", 0.0, 1.0},
    };
    OpenProject();
    CloseProject();
    CreateTable01(ProjectFile());
    RunFileScript(ProjectFile(),
                  QStringLiteral("INSERT INTO TABLE01(_VT_ID_) VALUES (1), (2), (3), (4), (5), (6)"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunFileScript(ProjectFile(), QString::fromUtf8(c.marks));
        OpenProject();
        const vetak::bench::PairFigures figures = vetak::bench::ScoreMarks(fProject, planted);
        CloseProject();
        EXPECT_DOUBLE_EQ(figures.recall, c.recall);
        EXPECT_DOUBLE_EQ(figures.precision, c.precision);
    }
}

} // namespace
