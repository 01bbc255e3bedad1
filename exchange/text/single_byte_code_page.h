#pragma once

#include <QByteArray>
#include <QStringView>

#include <array>
#include <utility>

// A single-byte code page as the text files of this program use it: the DOS
// code pages 437 and 850 and Windows-1252 ("Windows"). Bytes below 128 are
// ASCII in all of them. Reading and writing go through the same table, so
// what is written reads back as it was.
class TSingleByteCodePage {
public:
    // The code page of that number, or nullptr for one the program does not know.
    static const TSingleByteCodePage *Find(int aCodePage);

    int Number() const { return fNumber; }
    char16_t ToUnicode(unsigned char aByte) const { return fToUnicode[aByte]; }
    // Decodes aCount bytes into aCount characters.
    void Decode(const char *aBytes, qsizetype aCount, char16_t *aChars) const;
    // The byte of a character; "?" for a character the code page lacks.
    char FromUnicode(char16_t aChar) const;
    QByteArray Encode(QStringView aText) const;

private:
    TSingleByteCodePage(int aNumber, const char16_t (&aHigh)[128]);

    int fNumber;
    std::array<char16_t, 256> fToUnicode{};
    // The upper half sorted by character, for writing.
    std::array<std::pair<char16_t, unsigned char>, 128> fFromUnicode{};
};
