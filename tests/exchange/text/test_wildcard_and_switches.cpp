/*
 * Tests MatchWildcard, a case-sensitive glob with "*" and "?", against a table and against a plain
 * recursive matcher on random inputs. It also tests HasCommandLineSwitch against argument lists,
 * where the first entry is the program path and is skipped.
 */
#include "text/command_line_switch.h"
#include "text/wildcard.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct WildcardCase {
    const char *text;
    const char *pattern;
    bool result;
};

// The first group is the table of the matcher's documented behaviour; the rows
// marked "glob" are where a one-pass matcher without retry went wrong.
const WildcardCase kWildcardCases[] = {
    {"", "", true},
    {"", "*", true},
    {"", "**", true}, // glob: stars may all be empty
    {"abc", "ABC", false},
    {"abc", "a?c", true},
    {"ab", "ab?", false},
    {"abc", "*c", true},
    {"abc", "a*", true},
    {"ac", "a*c*", true},
    {"ab", "a**b", true}, // glob
    {"XZ", "X*Z", true},
    {"XZZ", "X*Z", true}, // glob
    {"AXAB", "*AB", true},
    {"ABAB", "*AB", true},  // glob
    {"axbyb", "a*b", true}, // glob
    {"abc", "*?c", true},   // glob: "?" after a star is still a wildcard
    {"a?c", "*?c", true},
    {"/SIMLOG", "*SIMLOG", true},
    {"SSIMLOG", "*SIMLOG", true}, // glob
    {"-SIMLOG=1", "*SIMLOG", false},
    {"-SIMLOG=1", "*SIMLOG=*", true},
    {"-SIMLOG=", "*SIMLOG=*", true},
    {"SIMLOGSIMLOG=1", "*SIMLOG=*", true}, // glob
    {"abc", "", false},
    {"", "?", false},
    {"abcd", "a*c?", true},
    {"abcde", "a*c?", false},
    {"mississippi", "m*iss*ppi", true},
    {"mississippi", "m*iss*ppx", false},
    {"Müller", "M?ller", true},
};

class WildcardTable : public testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardTable, Matches) {
    const WildcardCase &c = GetParam();
    // Both strings are read as UTF-8, so "ü" is one QChar and a single "?" covers it.
    EXPECT_EQ(MatchWildcard(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.result)
        << "text '" << c.text << "' pattern '" << c.pattern << "'";
}

INSTANTIATE_TEST_SUITE_P(Cases, WildcardTable, testing::ValuesIn(kWildcardCases));

// Plain recursive glob, slow but obviously right.
bool NaiveMatch(const QString &t, qsizetype s, const QString &p, qsizetype q) {
    if (q == p.size())
        return s == t.size();
    if (p[q] == u'*') {
        // k goes up to t.size() inclusive, so a star can also match nothing at the end of the
        // text.
        for (qsizetype k = s; k <= t.size(); ++k)
            if (NaiveMatch(t, k, p, q + 1))
                return true;
        return false;
    }
    // Text is used up while a non-star pattern character remains, so there is no match.
    if (s == t.size())
        return false;
    return (p[q] == u'?' || p[q] == t[s]) && NaiveMatch(t, s + 1, p, q + 1);
}

TEST(Wildcard, AgreesWithNaiveGlobOnRandomInputs) {
    // A fixed seed makes every run draw the same 20000 pairs, so a failure can be reproduced.
    std::mt19937 rng(20261212);
    // Two-letter alphabets make matches and near misses common; texts are up to 8 characters and
    // patterns up to 6.
    const QString textAlphabet = QStringLiteral("ab");
    const QString patternAlphabet = QStringLiteral("ab*?");
    auto draw = [&](const QString &alphabet, int maxLength) {
        QString result;
        const int length = std::uniform_int_distribution<int>(0, maxLength)(rng);
        for (int i = 0; i < length; ++i)
            result += alphabet[std::uniform_int_distribution<int>(0, int(alphabet.size()) - 1)(rng)];
        return result;
    };
    for (int i = 0; i < 20000; ++i) {
        const QString text = draw(textAlphabet, 8);
        const QString pattern = draw(patternAlphabet, 6);
        // ASSERT stops at the first disagreement and prints the text and pattern.
        ASSERT_EQ(MatchWildcard(text, pattern), NaiveMatch(text, 0, pattern, 0))
            << text.toStdString() << " / " << pattern.toStdString();
    }
}

struct SwitchCase {
    const char *name;
    QStringList arguments; // without the program path
    bool result;
};

// A name counts with no prefix or with "/", "-" or "--", in any case, and optionally followed by
// "=value". A ":" suffix or extra letters make it fail.
const SwitchCase kSwitchCases[] = {
    {"SIMLOG", {}, false},
    {"SIMLOG", {"/simlog"}, true},
    {"SIMLOG", {"-SIMLOG"}, true},
    {"SIMLOG", {"SIMLOG"}, true},
    {"SIMLOG", {"--SimLog"}, true},
    {"SIMLOG", {"/SimLog=1"}, true},
    {"SIMLOG", {"SIMLOGX"}, false},
    {"SIMLOG", {"/SIMLOG:1"}, false},
    {"SIMLOG", {"NOSIMLOGGING"}, false},
    {"SIMLOG", {"project.sdb", "-x", "/simlog"}, true}, // any position counts
    {"IDE", {"ide"}, true},
    {"ide", {"/IDE"}, true},
    {"IDE", {"/IDE=on"}, true},
    {"IDE", {"/SIMLOG"}, false},
};

class SwitchTable : public testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTable, Recognised) {
    const SwitchCase &c = GetParam();
    // The prefixed path takes index 0, which is never tested, so only the table's arguments can
    // match.
    QStringList arguments{QStringLiteral("/opt/vetak/VetakV2")};
    arguments += c.arguments;
    EXPECT_EQ(HasCommandLineSwitch(QString::fromUtf8(c.name), arguments), c.result)
        << c.name << " in " << c.arguments.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, SwitchTable, testing::ValuesIn(kSwitchCases));

TEST(CommandLineSwitch, ProgramPathIsNeverTested) {
    // "IDE" occurs here only in the program path, so the first call is false; an empty list is
    // false as well.
    EXPECT_FALSE(HasCommandLineSwitch(QStringLiteral("IDE"), {QStringLiteral("/usr/bin/IDE")}));
    EXPECT_FALSE(HasCommandLineSwitch(QStringLiteral("IDE"), {}));
}

TEST(CommandLineSwitch, WithoutApplicationNoSwitchIsSet) {
    // The overload without a list gives false when run in this test.
    EXPECT_FALSE(HasCommandLineSwitch(QStringLiteral("SIMLOG")));
}

} // namespace
