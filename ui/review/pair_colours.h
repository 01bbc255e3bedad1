#pragma once

#include <QColor>
#include <QString>

// How the pair-details dialog colours one attribute row: the two value edits
// and the similarity edit, by equality of the texts and by a threshold.
struct TPairColours {
    QColor Values;     // both value edits
    QColor Similarity; // the similarity edit
    bool ReplaceText = false;
    QString SimilarityText; // when ReplaceText: the similarity edit's new text
};

inline const QColor cPairGreen{0xC0, 0xE0, 0xC0};
inline const QColor cPairOrange{0xFF, 0xC0, 0x00};

// aWindow is the edits' normal colour. A threshold of 99.99999 or more is the
// phone and e-mail rows' rule: equal texts or nothing.
TPairColours ColourPair(const QString &aHead, const QString &aMember, float aThreshold, float aSimilarity,
                        const QColor &aWindow);

// The similarity of an attribute as shown: two decimals, German comma.
QString FormatAttributeSimilarity(float aValue);
// The overall similarity: cut (not rounded) to two decimals.
QString FormatOverallSimilarity(float aValue);
