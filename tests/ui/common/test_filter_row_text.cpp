#include "common/filter_row_text.h"

#include <gtest/gtest.h>

namespace {

// A letter and its combining mark (as Mac programs and copies out of PDF files
// write umlauts and accents) is the same letter written composed, in the value
// and in the filter text, with every operator and wildcard.
TEST(FilterRowText, DecomposedLettersMatchTheComposedOnes) {
    struct Case {
        const char16_t *filter;
        const char16_t *value;
        bool accepted;
    };
    const Case cases[] = {
        {u"Mü", u"Mu\u0308ller", true},
        {u"mü", u"MU\u0308LLER", true},
        {u"Mu\u0308", u"Müller", true},
        {u"Mu", u"Mu\u0308ller", false}, // ü is no u
        {u"M?ller", u"Mu\u0308ller", true},
        {u"%tür%", u"O\u0308ztu\u0308rk", true},
        {u"*ürk", u"O\u0308ztu\u0308rk", true},
        {u"<>Müller", u"Mu\u0308ller", false},
        {u"<>Müller", u"Möller", true},
        {u"=Sören Öztürk", u"So\u0308ren O\u0308ztu\u0308rk", true},
        {u"Socié", u"Socie\u0301te\u0301 Ge\u0301ne\u0301rale", true},
        {u"Ha\u0302\u0323", u"Hậu", true}, // marks in either order
        {u"Й", u"И\u0306ошкар-Ола", true},
        {u"й", u"И\u0306ошкар-Ола", true},
        {u"Αθή", u"Αθη\u0301να", true},
        {u"Mü", u"\u0308Müller", false}, // a mark with no letter stays a character
        {u"が", u"か\u3099わ", true},    // marks of other scripts as Unicode composes them
        {u"か\u3099", u"がわ", true},
        {u"か", u"か\u3099わ", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.filter).toStdString() + " / " +
                     QString::fromUtf16(c.value).toStdString());
        EXPECT_EQ(TFilterRowText(QString::fromUtf16(c.filter)).Accepts(QString::fromUtf16(c.value)),
                  c.accepted);
    }
}

// A letter with more than 16 marks is no writing of a letter: value and
// filter keep it as written, and the filter still reads the rest of the value.
TEST(FilterRowText, LongRunsOfMarksStayAsWritten) {
    struct Case {
        int marks;
        const char16_t *filter;
        bool accepted;
    };
    const Case cases[] = {
        {16, u"\u1EA1", true}, // composed: ạ and the marks left over
        {16, u"A", false},     {17, u"A", true},         {17, u"\u1EA1", false},
        {65535, u"a", true},   {65535, u"%rnold", true}, {65535, u"<>a*", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.marks) + " / " + QString::fromUtf16(c.filter).toStdString());
        QString value = QStringLiteral("a");
        for (int i = 0; i < c.marks; ++i)
            value += QChar(i % 2 == 0 ? 0x0323 : 0x0301);
        value += QStringLiteral("rnold");
        EXPECT_EQ(TFilterRowText(QString::fromUtf16(c.filter)).Accepts(value), c.accepted);
    }
}

} // namespace
