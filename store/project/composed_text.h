#pragma once

#include <QString>
#include <QStringView>

// Letters written decomposed (a base letter and its combining marks of U+0300
// to U+036F, as Mac programs and copies out of PDF files write umlauts and
// accents) are the same letters written composed: keys, sort orders and
// comparisons take the composed form; stored values keep what was written.
// They are composed as the similarity library composes them, so that keys
// made here and the library's comparisons agree: only the letters of the
// Latin, Greek and Cyrillic blocks made of a base and one such mark, and a
// letter with more than 16 marks stays as written (no writing of a letter has
// so many; composing them all would cost time by the square of their number).

// The most marks a letter is composed with; one with more stays as written.
constexpr qsizetype cMostComposedMarks = 16;

// The one character of no class there (U+034F, a joiner) is no mark.
inline bool IsCombiningMark(char16_t aUnit) {
    return aUnit >= 0x0300 && aUnit <= 0x036F && aUnit != 0x034F;
}

// Whether aText holds such a mark, so that a letter in it may be decomposed.
bool HasCombiningMark(QStringView aText);

// Writes aText composed to aOut, which has room for aText.size() units;
// returns the length written, at most aText.size(). Linear in aText's length.
qsizetype ComposeInto(QStringView aText, char16_t *aOut);

// aText composed when it holds such a mark; else aText itself, shared, without a copy.
QString ComposedText(const QString &aText);
