// What the format registries take for a mask and what for a file name: only a
// text shaped as their masks is a mask; a "*" elsewhere belongs to the name.
#include "streams/format_mask.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatMask, OnlyARegistryShapedMaskIsAMask) {
    struct Case {
        const char *text;
        bool mask;
        const char *query; // the mask the registries look up
        bool exact = true;
    };
    const Case cases[] = {
        {"*.csv", true, "*.csv"},
        {"*.c", true, "*.c"},
        {"*.", true, "*."},
        {"*.tar.gz", true, "*.tar.gz"},
        {"\"*.dbf\"", false, "*.dbf"}, // the quotes go first
        {"", false, "*.txt", false},
        {"Kunden*.csv", false, "*.csv"},
        {"/home/anna/*.csv", false, "*.csv"},
        {"*.csv/liste.dbf", false, "*.dbf"},
        {"/home/a*b/liste", false, "*."},
        {"*.*", false, "*.*"},
        {"*", false, "*."},
        {"**.xls", false, "*.xls"},
        {"\"Kunden*.xls\"", false, "*.xls"},
        {"kunden.csv", false, "*.csv"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(IsFormatMask(text), c.mask);
        const TFormatQuery query = FormatQueryOf(text);
        EXPECT_EQ(query.Mask, QString::fromUtf8(c.query));
        EXPECT_EQ(query.ExactPass, c.exact);
    }
}

} // namespace
