#pragma once

#include <QString>
#include <QStringView>

// Letters written decomposed (a base letter and its combining marks of U+0300
// to U+036F, as Mac programs and copies out of PDF files write umlauts and
// accents) are the same letters written composed: keys, sort orders and
// comparisons take the composed form; stored values keep what was written.
// The marks are those the similarity library composes too.

inline bool IsCombiningMark(char16_t aUnit) {
    return aUnit >= 0x0300 && aUnit <= 0x036F;
}

// Whether aText holds such a mark, so that a letter in it may be decomposed.
bool HasCombiningMark(QStringView aText);

// aText composed (Unicode NFC) when it holds such a mark; else aText itself,
// shared, without a copy.
QString ComposedText(const QString &aText);
