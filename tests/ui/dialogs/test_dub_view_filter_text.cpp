#include "dialogs/dub_view_filter_text.h"

#include <gtest/gtest.h>

namespace {

TEST(DubViewFilterText, OperatorsAndWildcardsOfTheFilterRow) {
    struct Case {
        const char *filter;
        const char *value;
        bool accepted;
    };
    const Case cases[] = {
        {"", "Berlin", true},
        {"  ", "Berlin", true},
        {"ber", "Berlin", true}, // begins with, any case of a-z
        {"ber", "Oberhausen", false},
        {"*lin", "Berlin", true}, // ends with
        {"*lin", "Linz", false},
        {"%berg%", "Am Bergweg", true}, // contains
        {"%berg%", "Rosenberg", true},
        {"%berg%", "Hauptstr.", false},
        {"<>Berlin", "berlin", false}, // hides the equal values in any case of a-z
        {"<>Berlin", "Bonn", true},
        {"!=Berlin", "BERLIN", false},
        {"!=Berlin", "Köln", true},
        {"<>*lin", "Berlin", false}, // hides the values ending with it
        {"<>*lin", "Bonn", true},
        {">m", "Nürnberg", true},
        {">m", "Berlin", false},
        {">=m", "Nürnberg", true}, // >= works like >
        {"<m", "Berlin", true},
        {"<m", "Nürnberg", false},
        {"MÜ", "MÜNCHEN", true}, // only a-z are folded: the Ü must be upper case
        {"MÜ", "München", false},
        {"mü", "München", true},      // ... and a lower-case ü matches a lower-case ü
        {"?erlin", "Berlin", true},   // a leading ? stays a wildcard
        {"= Berlin", "Berlin", true}, // = and blanks are dropped
        {"#x", "x", true},            // an unknown operator decides nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " / " + c.value);
        EXPECT_EQ(DubViewFilterAccepts(QString::fromUtf8(c.value), QString::fromUtf8(c.filter)), c.accepted);
    }
}

} // namespace
