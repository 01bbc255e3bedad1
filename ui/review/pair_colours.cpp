/*
 * Chooses the background colours of one attribute row in the pair-details dialog, and formats
 * similarity values with a German comma. Typical rows use a fuzzy threshold; the phone and e-mail
 * rows use an exact-match rule.
 */
#include "review/pair_colours.h"

#include <cmath>

TPairColours ColourPair(const QString &aHead, const QString &aMember, float aThreshold, float aSimilarity,
                        const QColor &aWindow) {
    TPairColours colours{aWindow, aWindow, false, QString()};
    const bool both = !aHead.isEmpty() && !aMember.isEmpty();
    // Fuzzy rule. With threshold 0.8 and both texts filled but different: similarity 0.85 paints
    // the values orange and the similarity green; similarity 0.5 leaves the values at aWindow and
    // paints the similarity orange.
    if (aThreshold < 99.99999f) {
        if (both && aHead == aMember)
            colours.Values = cPairGreen;
        else if (both && aSimilarity >= aThreshold && aSimilarity > 0)
            colours.Values = cPairOrange;
        if (aSimilarity >= aThreshold)
            colours.Similarity = cPairGreen;
        else if (aSimilarity > 0)
            colours.Similarity = cPairOrange;
        return colours;
    }
    // Exact rule. The similarity text is always replaced: it becomes "1,00" for equal non-empty
    // texts, and is emptied otherwise.
    colours.ReplaceText = true;
    if (both && aHead == aMember) {
        colours.Values = colours.Similarity = cPairGreen;
        colours.SimilarityText = QStringLiteral("1,00");
    }
    return colours;
}

QString FormatAttributeSimilarity(float aValue) {
    return QString::number(double(aValue), 'f', 2).replace(u'.', u',');
}

QString FormatOverallSimilarity(float aValue) {
    // A small allowance keeps 0.87f (86.99999... hundredths) at 0,87.
    const double hundredths = std::floor(double(aValue) * 100.0 + 1e-4);
    // Cutting, not rounding: 0.879 gives floor(87.9001) = 87, so "0,87".
    return QString::number(hundredths / 100.0, 'f', 2).replace(u'.', u',');
}
