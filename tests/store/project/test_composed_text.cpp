// The store composes decomposed letters as the similarity library does, so
// that its keys and sort orders agree with the library's comparisons.

#include "project/composed_text.h"

#include "normalisation/composition.h"

#include <QString>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::u16string Library(const std::u16string &aText) {
    std::u16string out(aText.size(), u'\0');
    out.resize(vetak::sim::compose(aText, out));
    return out;
}

std::u16string Store(const std::u16string &aText) {
    const QString composed = ComposedText(QString::fromStdU16String(aText));
    return composed.toStdU16String();
}

std::u16string Marks(char16_t aFirst, char16_t aSecond, int aCount) {
    std::u16string run;
    for (int i = 0; i < aCount; ++i)
        run += i % 2 == 0 ? aFirst : aSecond;
    return run;
}

std::string Hex(const std::u16string &aText) {
    std::string hex;
    for (const char16_t unit : aText)
        hex += QString::number(unit, 16).rightJustified(4, u'0').toStdString() + ' ';
    return hex;
}

TEST(ComposedText, ComposesShortRunsAndLeavesLongOnesAsWritten) {
    struct Case {
        std::u16string written;
        std::u16string composed;
    };
    const Case cases[] = {
        {u"Mu\u0308ller", u"Müller"},
        {u"Ha\u0323\u0302u", u"Hậu"},
        {u"Ha\u0302\u0323u", u"Hậu"},             // marks in either order
        {u"H\u00E2\u0323u", u"Hậu"},              // a composed base takes a further mark
        {u"И\u0306ошкар", u"Йошкар"},             // Cyrillic
        {u"\u03C9\u0313\u0342\u0345", u"\u1FA6"}, // Greek, three marks
        {u"x\u0301\u0323", u"x\u0323\u0301"},     // no such letter: marks in canonical order
        {u"\u0308Mu", u"\u0308Mu"},               // a mark with no letter stays a character
        {u"u\u034F\u0308", u"u\u034F\u0308"},     // a joiner is no mark
        {u"=\u0338", u"=\u0338"},                 // a sign of another block
        {u"a" + Marks(0x0323, 0x0301, 16), u"\u1EA1" + Marks(0x0323, 0x0323, 7) + Marks(0x0301, 0x0301, 8)},
        {u"a" + Marks(0x0323, 0x0301, 17) + u"u\u0308", u"a" + Marks(0x0323, 0x0301, 17) + u"ü"},
        {u"a" + Marks(0x0323, 0x0301, 65535), u"a" + Marks(0x0323, 0x0301, 65535)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Hex(c.written));
        EXPECT_EQ(Hex(Store(c.written)), Hex(c.composed));
        EXPECT_EQ(Hex(Library(c.written)), Hex(c.composed));
    }
}

// Every letter of the blocks the library composes, and letters of no block,
// each followed by runs of 0 to 40 marks drawn in any order, and texts of
// several such letters: the same result as the library's.
TEST(ComposedText, AgreesWithTheLibrary) {
    std::vector<char16_t> bases;
    for (char16_t c = u'A'; c <= u'z'; ++c)
        bases.push_back(c);
    for (const auto &[first, last] :
         {std::pair{0x00C0, 0x024F}, {0x0370, 0x03FF}, {0x0400, 0x04FF}, {0x1E00, 0x1EFF}, {0x1F00, 0x1FFF}})
        for (int c = first; c <= last; ++c)
            bases.push_back(char16_t(c));
    for (const char16_t other :
         {u'=', u'<', u'\u2260', u'\u212B', u'\u3042', u'\u05D0', char16_t(0xD835), char16_t(0xDC00)})
        bases.push_back(other);
    std::mt19937 random(71);
    const auto mark = [&random] { return char16_t(0x0300 + random() % 0x70); };
    const auto run = [&](std::size_t aLength) {
        std::u16string marks;
        for (std::size_t i = 0; i < aLength; ++i)
            marks += mark();
        return marks;
    };
    int compared = 0;
    for (const char16_t base : bases)
        for (std::size_t length = 0; length <= 40; ++length)
            for (const std::u16string &text : {base + run(length), base + run(length % 6)}) {
                ASSERT_EQ(Hex(Store(text)), Hex(Library(text))) << Hex(text);
                ++compared;
            }
    for (int i = 0; i < 20000; ++i) {
        std::u16string text = run(random() % 3);
        for (int letter = 0, letters = int(random() % 5); letter < letters; ++letter)
            text += bases[random() % bases.size()] + run(random() % 8 == 0 ? random() % 41 : random() % 4);
        ASSERT_EQ(Hex(Store(text)), Hex(Library(text))) << Hex(text);
        ++compared;
    }
    EXPECT_GT(compared, 80000);
}

} // namespace
