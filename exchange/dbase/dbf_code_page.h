#pragma once

#include <QString>

#include <array>

// The code page of a dBase table's text, named by the language-driver byte of
// its header. The three code pages of the text files use their own tables;
// every other one is read through iconv.
class TDbfCodePage {
public:
    // The code page a language-driver byte names; 0 for no driver (byte 0)
    // and for drivers whose code page is not known.
    static int FromLanguageDriver(unsigned char aByte);
    // The code page for tables without a known driver. Process-wide, as the
    // CHARSET of every open sets it for the opens after it; 1252 at start.
    static int DefaultCodePage();
    static void SetDefaultCodePage(int aCodePage);

    // Raises EADEError when the code page cannot be read here.
    explicit TDbfCodePage(int aCodePage);
    ~TDbfCodePage();
    TDbfCodePage(const TDbfCodePage &) = delete;
    TDbfCodePage &operator=(const TDbfCodePage &) = delete;

    int Number() const { return fNumber; }
    // Decodes aCount bytes into aOut (its buffer is reused).
    void Decode(const char *aBytes, qsizetype aCount, QString &aOut) const;

private:
    int fNumber;
    // Single-byte code pages: a character per byte.
    std::array<char16_t, 256> fTable{};
    // Multi-byte code pages (the East Asian ones) stay with iconv.
    void *fIconv = nullptr;
};
