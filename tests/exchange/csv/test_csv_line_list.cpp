// The line list of the reading notes: each line once, ranges where a place
// spans lines, "Zeile" for one line.
#include "csv/csv_line_list.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// places holds one (from, to) pair of lines per Add call, in order; text is what Text must return.
struct LineListCase {
    const char *name;
    std::vector<std::pair<int, int>> places; // from, to
    const char16_t *text;
};

class LineListText : public testing::TestWithParam<LineListCase> {};

TEST_P(LineListText, EachLineOnce) {
    const LineListCase &c = GetParam();
    TLineList list;
    for (const auto &[from, to] : c.places)
        list.Add(from, to);
    EXPECT_EQ(list.Text(), QString::fromUtf16(c.text));
    EXPECT_EQ(list.Count(), int(c.places.size())) << "every place is counted";
}

// A range merges with one that shares a line, so 2–3 and 3–4 give 2–4. It does not merge with one
// that only follows it, so 2–3 and 4 stay apart. After five entries the rest is cut to "…". A
// repeat or extension of the fifth entry, as 9 then 9–10, stays within that entry and adds no "…".
INSTANTIATE_TEST_SUITE_P(
    Places, LineListText,
    testing::Values(LineListCase{"one_line", {{2, 2}}, u"Zeile 2"},
                    // "Meier "Hans" GmbH";Bonn and "Meier "Hans" und "Eva" GmbH"
                    LineListCase{"two_in_one_line", {{2, 2}, {2, 2}}, u"Zeile 2"},
                    LineListCase{"four_in_one_line", {{2, 2}, {2, 2}, {2, 2}, {2, 2}}, u"Zeile 2"},
                    LineListCase{"one_value_over_two_lines", {{2, 3}}, u"Zeilen 2–3"},
                    LineListCase{"value_over_two_lines_told_thrice", {{2, 2}, {2, 3}, {2, 3}}, u"Zeilen 2–3"},
                    LineListCase{"ranges_sharing_a_line_merge", {{2, 3}, {3, 4}, {6, 6}}, u"Zeilen 2–4, 6"},
                    LineListCase{"neighbours_stay_apart", {{2, 3}, {4, 4}, {5, 5}}, u"Zeilen 2–3, 4, 5"},
                    LineListCase{"more_than_shown",
                                 {{1, 1}, {3, 3}, {5, 5}, {7, 7}, {9, 9}, {11, 11}},
                                 u"Zeilen 1, 3, 5, 7, 9, …"},
                    LineListCase{"repeats_of_the_last_shown_are_no_more",
                                 {{1, 1}, {3, 3}, {5, 5}, {7, 7}, {9, 9}, {9, 9}, {9, 10}},
                                 u"Zeilen 1, 3, 5, 7, 9–10"}),
    [](const testing::TestParamInfo<LineListCase> &i) { return std::string(i.param.name); });

} // namespace
