/*
 * Checks how a head and member pair is coloured and labelled for review, and how similarities are
 * written as text. ColourPair takes both texts, a threshold, a similarity and the window colour,
 * and returns a colour for the values, a colour for the similarity, and whether the similarity
 * text is replaced and by what. Each table row is traced on its own. Formatting writes the figures
 * with a decimal comma: attribute figures round, the overall figure is cut.
 */
#include "review/pair_colours.h"

#include <gtest/gtest.h>

namespace {

// Passed as the window colour, so a row expected to stay uncoloured compares equal to this value.
const QColor kWindow(Qt::white);

// Equal texts give green values whatever the similarity; otherwise a similarity at or above the
// threshold gives orange values and a green similarity (0.8 against 0.8 counts as reached), below
// it leaves the values plain; an empty side colours nothing.
TEST(PairColours, EqualityAndThresholdColourTheRow) {
    struct Case {
        const char *name;
        const char *head, *member;
        float threshold, similarity;
        QColor values, similarityColour;
        const char *text; // nullptr: the similarity text stays
    };
    const Case cases[] = {
        {"equal streets, whatever the similarity", "Hauptstr. 1", "Hauptstr. 1", 0.8f, 0.1f, cPairGreen,
         cPairOrange, nullptr},
        {"different, above the threshold", "Hauptstr.", "Hauptstraße", 0.8f, 0.85f, cPairOrange, cPairGreen,
         nullptr},
        {"different, below the threshold", "Hauptstr.", "Ringweg", 0.8f, 0.75f, kWindow, cPairOrange,
         nullptr},
        {"exactly the threshold", "Hauptstr.", "Hauptstrasse", 0.8f, 0.8f, cPairOrange, cPairGreen, nullptr},
        {"house numbers 12 and 12a at 0.3", "12", "12a", 0.25f, 0.3f, cPairOrange, cPairGreen, nullptr},
        {"one side empty", "", "Berlin", 0.8f, 0.0f, kWindow, kWindow, nullptr},
        {"equal phone numbers", "+49301234", "+49301234", 100.0f, 50.0f, cPairGreen, cPairGreen, "1,00"},
        {"different phone numbers", "+49301234", "+49301235", 100.0f, 50.0f, kWindow, kWindow, ""},
        {"missing e-mail", "", "", 100.0f, 50.0f, kWindow, kWindow, ""},
    };
    // Each case runs with its name traced, so a failure names the case that broke.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TPairColours colours = ColourPair(QString::fromUtf8(c.head), QString::fromUtf8(c.member),
                                                c.threshold, c.similarity, kWindow);
        EXPECT_EQ(colours.Values, c.values);
        EXPECT_EQ(colours.Similarity, c.similarityColour);
        // With threshold 100 and similarity 50, the text is replaced: "1,00" for equal values,
        // empty for different or missing ones.
        EXPECT_EQ(colours.ReplaceText, c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(colours.SimilarityText, QString::fromUtf8(c.text));
        }
    }
}

// Attribute figures round to two places (0.8523 gives 0,85); the overall figure is cut instead, so
// 0.999 shows 0,99 and never reaches 1,00 unless it is exactly 1.
TEST(PairColours, SimilaritiesShowTwoDecimalsTheOverallOneCut) {
    EXPECT_EQ(FormatAttributeSimilarity(0.8523f), QStringLiteral("0,85"));
    EXPECT_EQ(FormatAttributeSimilarity(1.0f), QStringLiteral("1,00"));
    EXPECT_EQ(FormatOverallSimilarity(0.8789f), QStringLiteral("0,87"));
    EXPECT_EQ(FormatOverallSimilarity(0.999f), QStringLiteral("0,99"));
    EXPECT_EQ(FormatOverallSimilarity(0.87f), QStringLiteral("0,87"));
    EXPECT_EQ(FormatOverallSimilarity(1.0f), QStringLiteral("1,00"));
}

} // namespace
